// What the typed functions of <Morvantiquelax.h> and the library exchange
// without R objects: the single draws, which take and return doubles, and the
// random-number scope.  Shared by the library and its clients' headers.
// Include it after Rcpp (it uses SEXP).
#ifndef MORVANTIQUELAX_NATIVE_H
#define MORVANTIQUELAX_NATIVE_H

#include <Morvantiquelax/cxx17.h>

#include <string>
#include <type_traits>

namespace Morvantiquelax {
namespace native {

// How a call into the library ended.
enum outcome : int {
  done = 0,
  failed = 1,       // an error; its message in failure::message
  interrupted = 2,  // a user interrupt
  long_jump = 3     // an R error or jump on the call's behalf; its token in failure::token
};

// What a call that did not end `done` leaves for its caller: the message
// (library-owned, valid until the calling thread's next call into the
// library) and the R unwind token, preserved (whoever resumes the jump
// releases it).
struct failure {
  const char* message = nullptr;
  SEXP token = nullptr;
};

// One single draw: args[0 .. n_args) are its parameters in order, the draw
// goes to *result.  A call with the wrong number of arguments fails.
using draw_function = int (*)(const double* args, int n_args, double* result, failure* f);

// Opens (open != 0) or closes one random-number scope; open == 2 opens a
// client's Morvantiquelax::RNGScope, which loads R's generator state from
// .Random.seed when it is the outermost scope.  When closing, f may be null:
// an R error while saving the state then jumps as R's own.
using scope_function = int (*)(int open, failure* f);

// The routines that have a single draw of their own: a double result and
// parameters that are all doubles read by value (or by const reference).
template <typename T>
inline constexpr bool read_double =
    std::is_same_v<std::remove_cv_t<std::remove_reference_t<T>>, double> &&
    (!std::is_reference_v<T> || std::is_const_v<std::remove_reference_t<T>>);
template <typename Result, typename... Params>
inline constexpr bool has_single_draw =
    std::is_same_v<Result, double> && sizeof...(Params) > 0 && (read_double<Params> && ...);

// The error of a call from a thread other than the one R runs on.
inline std::string other_thread_message(const char* function) {
  return std::string("Morvantiquelax::") + function +
         ": called from a thread other than R's main thread; call the library only from the "
         "thread that runs R (not inside OpenMP parallel regions or other threads)";
}

// The names of the C-callables: the single draw of routine `name`, and the
// random-number scope.
inline std::string draw_callable(const char* name) {
  return std::string("_Morvantiquelax_") + name + "_draw";
}
inline constexpr const char* scope_callable = "_Morvantiquelax_rng_scope";

}  // namespace native
}  // namespace Morvantiquelax

#endif
