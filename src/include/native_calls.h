// The library's side of the calls that <Morvantiquelax.h> makes without R
// objects (interface/native.cpp): single draws and the random-number scope.
#ifndef MORVANTIQUELAX_NATIVE_CALLS_H
#define MORVANTIQUELAX_NATIVE_CALLS_H

#include <Rcpp.h>
#include <R_ext/Rdynload.h>

#include <Morvantiquelax/native.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace morvantiquelax {

// One single draw for a client: draw(args) with n_args == arity, from R's
// thread only, in the client's random-number scope (or in one of its own);
// a failure is returned as an outcome with its message or token.
int single_draw(const char* name, int arity, double (*draw)(const double*), const double* args,
                int n_args, double* result, Morvantiquelax::native::failure* f);

// The scope's C-callable (Morvantiquelax::native::scope_function).
DL_FUNC rng_scope_callable();

template <typename Fn>
struct double_function;
template <typename... Params>
struct double_function<double (*)(Params...)> {
  static constexpr int arity = sizeof...(Params);
  template <std::size_t... I>
  static double call(double (*fn)(Params...), const double* args, std::index_sequence<I...>) {
    return fn(args[I]...);
  }
};

// The C-callable of the single draw of Row::fn, a routine whose parameters
// and result are doubles, for the client function Morvantiquelax::<Row::label>.
template <typename Row>
int single_draw_of(const double* args, int n_args, double* result,
                   Morvantiquelax::native::failure* f) {
  using function = double_function<std::remove_const_t<decltype(Row::fn)>>;
  return single_draw(
      Row::label, function::arity,
      [](const double* a) {
        return function::call(Row::fn, a, std::make_index_sequence<function::arity>());
      },
      args, n_args, result, f);
}

}  // namespace morvantiquelax

#endif
