# Generalised inverse Gaussian and scaled inverse chi-square variates.

univar_rgig_newapproach1 <- function(lambda, lambda0, omega, alpha) {
  .Call(`_Morvantiquelax_univar_rgig_newapproach1`, lambda, lambda0, omega, alpha)
}

rgig1 <- function(lambda, chi, psi) {
  .Call(`_Morvantiquelax_rgig1`, lambda, chi, psi)
}

rig2 <- function(n, numerator, df) {
  .check_count(n, "n")
  .check_numbers(numerator, "numerator", len = 1L, finite = TRUE, lower = 0)
  .check_numbers(df, "df", len = 1L, finite = TRUE, lower = 0, strict = TRUE)
  .Call(`_Morvantiquelax_rig2_vector`, n, numerator, df)
}
