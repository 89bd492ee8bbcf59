// Morvantiquelax's headers need C++17.  A client package compiled under an
// older standard stops here, at the first include, with one message that says
// what to change (instead of some 25 errors from deep inside the headers).
#ifndef MORVANTIQUELAX_CXX17_H
#define MORVANTIQUELAX_CXX17_H

#if !defined(__cplusplus) || __cplusplus < 201703L
#error "Morvantiquelax's headers need C++17: add the line CXX_STD = CXX17 to src/Makevars (and src/Makevars.win) of your package"
// A missing include is a fatal error: the compiler stops here.
#include <(compilation stopped: see the error above)>
#endif

#endif
