library(testthat)
library(Morvantiquelax)

test_check("Morvantiquelax")
