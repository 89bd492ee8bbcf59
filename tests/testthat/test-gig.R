# Generalised inverse Gaussian and inverse-gamma samplers.

test_that("rgig1 draws from each region and fails on invalid input", {
  set.seed(1)
  expect_length(rgig1(0.7, 1, 1), 1)
  expect_true(rgig1(0, 0.25, 1) > 0)
  expect_true(rgig1(2, 0, 1) > 0)
  expect_error(rgig1(1, 1, 0), "do_rgig1 invalid input.", fixed = TRUE)
})
