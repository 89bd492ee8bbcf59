# The native routine behind an R function, called directly: for tests of the
# routine's own contract (writes into its arguments, its own failure messages),
# which the R functions hide behind copies and up-front argument checks.
native <- function(name) {
  routine <- get(paste0("_Morvantiquelax_", name), envir = asNamespace("Morvantiquelax"))
  function(...) .Call(routine, ...)
}
