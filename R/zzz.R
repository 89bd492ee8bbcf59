.onLoad <- function(libname, pkgname) {
  # Publish the C-callables for the native code of other packages.
  .Call(`_Morvantiquelax_RcppExport_registerCCallable`)
  invisible(NULL)
}
