test_that("every routine gives its pinned values", {
  pinned <- dget(test_path("fixtures", "pinned-values.R"))
  cases <- pinned_cases()
  # every registered routine has at least one case
  registered <- names(getDLLRegisteredRoutines("Morvantiquelax")$.Call)
  registered <- sub("^_Morvantiquelax_", "", setdiff(registered, c("_Morvantiquelax_RcppExport_registerCCallable",
                                                               r_function_entries)))
  expect_setequal(unique(vapply(cases, `[[`, "", "name")), registered)
  for (case in cases) {
    label <- pinned_label(case)
    want <- pinned[[label]]
    expect_false(is.null(want), label = paste(label, "is pinned"))
    got <- run_pinned(case)
    if (case$linalg) {
      expect_equal(got, want, tolerance = 1e-12, label = label)
    } else {
      expect_identical(got, want, label = label)
    }
  }
})
