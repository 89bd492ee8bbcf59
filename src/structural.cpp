// One translation unit for the structural matrix tools.  Parsing the third-party
// headers costs far more than compiling our code, so the sources of a
// subsystem are compiled together; names private to one of them must not
// repeat in another.
#include "structural/orthogonal.cpp"
#include "structural/wz2003.cpp"
#include "structural/rgennorm.cpp"
