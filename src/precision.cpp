// One translation unit for the banded precision sampler.  Parsing the third-party
// headers costs far more than compiling our code, so the sources of a
// subsystem are compiled together; names private to one of them must not
// repeat in another.
#include "precision/tridiagonal.cpp"
#include "precision/precision_sampler.cpp"
#include "precision/log_volatility.cpp"
#include "precision/dense_precision.cpp"
#include "precision/block_precision.cpp"
#include "precision/tvp_states.cpp"
