// The boundary between R and the routines.
//
// Every row of the routine table (routines.h) gets, from the templates below:
//   * a guarded body: converts the R arguments (left to right), calls the
//     routine, converts its result, and turns any C++ exception, user
//     interrupt or R long jump into a condition object instead of letting it
//     escape;
//   * an entry point: opens the random-number scope around the guarded body
//     and turns the condition object into an R error, interrupt or resumed
//     long jump;
//   * a .Call registration row, a C-callable (the guarded body) and a
//     signature string for the validator.
#include "morvantiquelax.h"
#include "routines.h"

#include <R_ext/Rdynload.h>

#include <cstddef>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

template <std::size_t>
using sexp_t = SEXP;

template <typename Fn>
struct signature_of;
template <typename Result, typename... Args>
struct signature_of<Result (*)(Args...)> {
  using result = Result;
  using args = std::tuple<Args...>;
  static constexpr std::size_t arity = sizeof...(Args);
};

// Converts argument k, keeps the converted object alive in this frame, and
// recurses; the routine is called once all arguments are converted.  This
// fixes the conversion order to the argument order, so a bad argument is
// reported by the first failing conversion.
//
// Rcpp's input parameters for reference types convert when constructed, but
// those for by-value types (double, int, bool, arma::uword, const arma::vec)
// convert only when the routine is called, in whatever order the compiler
// evaluates the call's arguments.  Such parameters are therefore converted
// here into a local value, which is moved into the call.
template <auto Fn>
struct Invoke {
  using sig = signature_of<decltype(Fn)>;

  template <std::size_t I>
  using param_t = std::tuple_element_t<I, typename sig::args>;

  template <typename Param, typename Converted>
  static decltype(auto) pass(Converted& converted) {
    if constexpr (std::is_reference_v<Param>) {
      return static_cast<Converted&>(converted);
    } else {
      return static_cast<Converted&&>(converted);
    }
  }

  template <std::size_t... I, typename... Converted>
  static SEXP call(std::index_sequence<I...>, Converted&... done) {
    using Result = typename sig::result;
    if constexpr (std::is_void_v<Result>) {
      Fn(pass<param_t<I>>(done)...);
      return R_NilValue;
    } else {
      return Rcpp::wrap(Fn(pass<param_t<I>>(done)...));
    }
  }

  template <typename... Converted>
  static SEXP run(const SEXP* args, Converted&... done) {
    constexpr std::size_t k = sizeof...(Converted);
    if constexpr (k == sig::arity) {
      return call(std::index_sequence_for<Converted...>{}, done...);
    } else {
      using Arg = param_t<k>;
      typename Rcpp::traits::input_parameter<Arg>::type next(args[k]);
      if constexpr (std::is_reference_v<Arg>) {
        return run(args, done..., next);
      } else {
        std::remove_cv_t<Arg> value = next;
        return run(args, done..., value);
      }
    }
  }
};

template <auto Fn, typename Seq = std::make_index_sequence<signature_of<decltype(Fn)>::arity>>
struct Routine;

template <auto Fn, std::size_t... I>
struct Routine<Fn, std::index_sequence<I...>> {
  static constexpr int arity = sizeof...(I);

  // Guarded body; also the routine's C-callable.
  static SEXP body(sexp_t<I>... a) {
    BEGIN_RCPP
    const SEXP args[] = {a..., R_NilValue};
    return Invoke<Fn>::run(args);
    END_RCPP_RETURN_ERROR
  }

  // .Call entry point.
  static SEXP entry(sexp_t<I>... a) {
    SEXP result;
    {
      Rcpp::RNGScope rng_scope;  // generator state saved back on every path
      result = PROTECT(body(a...));
    }
    if (Rf_inherits(result, "interrupted-error")) {
      UNPROTECT(1);
      Rf_onintr();
    }
    if (Rcpp::internal::isLongjumpSentinel(result)) {
      Rcpp::internal::resumeJump(result);
    }
    if (Rf_inherits(result, "try-error")) {
      SEXP message = Rf_asChar(result);
      UNPROTECT(1);
      Rf_error("%s", CHAR(message));
    }
    UNPROTECT(1);
    return result;
  }
};

#define MORVANTIQUELAX_CHECK_ARITY(name, nargs, signature) \
  static_assert(Routine<&name>::arity == nargs, "argument count of " #name " in the routine table");
MORVANTIQUELAX_ROUTINES(MORVANTIQUELAX_CHECK_ARITY)
#undef MORVANTIQUELAX_CHECK_ARITY

int validate_signature(const char* signature) {
  static std::set<std::string> signatures;
  if (signatures.empty()) {
#define MORVANTIQUELAX_SIGNATURE(name, nargs, signature) signatures.insert(signature);
    MORVANTIQUELAX_ROUTINES(MORVANTIQUELAX_SIGNATURE)
#undef MORVANTIQUELAX_SIGNATURE
  }
  return signatures.find(signature) != signatures.end();
}

}  // namespace

extern "C" SEXP _Morvantiquelax_RcppExport_registerCCallable() {
#define MORVANTIQUELAX_CCALLABLE(name, nargs, signature) \
  R_RegisterCCallable("Morvantiquelax", "_Morvantiquelax_" #name, (DL_FUNC)&Routine<&name>::body);
  MORVANTIQUELAX_ROUTINES(MORVANTIQUELAX_CCALLABLE)
#undef MORVANTIQUELAX_CCALLABLE
  R_RegisterCCallable("Morvantiquelax", "_Morvantiquelax_RcppExport_validate",
                      (DL_FUNC)&validate_signature);
  return R_NilValue;
}

static const R_CallMethodDef call_entries[] = {
#define MORVANTIQUELAX_CALL_ENTRY(name, nargs, signature) \
  {"_Morvantiquelax_" #name, (DL_FUNC)&Routine<&name>::entry, nargs},
    MORVANTIQUELAX_ROUTINES(MORVANTIQUELAX_CALL_ENTRY)
#undef MORVANTIQUELAX_CALL_ENTRY
    {"_Morvantiquelax_RcppExport_registerCCallable",
     (DL_FUNC)&_Morvantiquelax_RcppExport_registerCCallable, 0},
    {NULL, NULL, 0}};

// Called from R_init_Morvantiquelax (init.cpp) when R loads the library.
void morvantiquelax_register_routines(DllInfo* dll) {
  R_registerRoutines(dll, NULL, call_entries, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
}
