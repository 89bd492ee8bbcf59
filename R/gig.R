# Generalised inverse Gaussian and scaled inverse chi-square variates.

univar_rgig_newapproach1 <- function(lambda, lambda0, omega, alpha) {
  .Call(`_Morvantiquelax_univar_rgig_newapproach1`, lambda, lambda0, omega, alpha)
}

rgig1 <- function(lambda, chi, psi) {
  .Call(`_Morvantiquelax_rgig1`, lambda, chi, psi)
}

rig2 <- function(n, numerator, df) {
  .Call(`_Morvantiquelax_rig2`, n, numerator, df)
}
