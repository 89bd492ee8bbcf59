// One translation unit for the exact HMC routines.  Parsing the third-party
// headers costs far more than compiling our code, so the sources of a
// subsystem are compiled together; names private to one of them must not
// repeat in another.
#include "tmvn/hmc_transforms.cpp"
#include "tmvn/hmc_trajectory.cpp"
#include "tmvn/hmc_driver.cpp"
