// One translation unit for the univariate samplers.  Parsing the third-party
// headers costs far more than compiling our code, so the sources of a
// subsystem are compiled together; names private to one of them must not
// repeat in another.
#include "univariate/truncated_normal.cpp"
#include "univariate/truncated_normal_density.cpp"
#include "univariate/random_fills.cpp"
#include "univariate/gig.cpp"
#include "univariate/inverse_gamma.cpp"
