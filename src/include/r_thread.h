// The thread that runs R.  R's random-number generator, its allocator and its
// interrupt check may be used only there; every call that arrives from
// another thread is refused before it touches R.
#ifndef MORVANTIQUELAX_R_THREAD_H
#define MORVANTIQUELAX_R_THREAD_H

#include <thread>

namespace morvantiquelax {

// Set once, by R_init_Morvantiquelax, on the thread that loads the library.
extern std::thread::id r_thread;

inline void record_r_thread() { r_thread = std::this_thread::get_id(); }

// Whether the calling thread is R's: one comparison of thread ids.
inline bool on_r_thread() { return std::this_thread::get_id() == r_thread; }

}  // namespace morvantiquelax

#endif
