test_that("the registered entry points are exactly the routine table", {
  routines <- getDLLRegisteredRoutines("Morvantiquelax")$.Call
  expect_length(routines, 32)
  expect_equal(names(routines)[c(1, 18, 31, 32)],
               c("_Morvantiquelax_orthogonal_complement_matrix_QK", "_Morvantiquelax_rtnormcpp",
                 "_Morvantiquelax_sample_variances_normal_gamma",
                 "_Morvantiquelax_RcppExport_registerCCallable"))
  expect_equal(routines[["_Morvantiquelax_rtmvnorm"]]$numParameters, 7)
})
