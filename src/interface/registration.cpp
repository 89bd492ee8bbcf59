// The boundary between R and the routines.
//
// Every row of the routine table (Morvantiquelax/routines.h) gets, from the
// templates below:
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

#include <R_ext/Rdynload.h>

#include <cmath>
#include <cstddef>
#include <exception>
#include <optional>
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

const char* const cube_message =
    "Error converting object to arma::Cube<T>:\nInput array must have exactly 3 dimensions.\n";

// An unsigned count (arma::uword) taken from an R number: truncated toward
// zero; NA, negative numbers and numbers beyond the unsigned range are
// refused with a message naming the parameter.
arma::uword as_count(SEXP x, const char* name) {
  const double value = Rcpp::as<double>(x);
  if (!(value >= 0.0 && value < 4294967296.0)) {
    throw Rcpp::exception(
        (std::string(name) + " must be a single number between 0 and 4294967295").c_str(), false);
  }
  return static_cast<arma::uword>(value);
}

// One converted argument, kept in the guarded body's own frame so that it is
// released on every path, also when an R error interrupts a later conversion.
// Reference parameters keep Rcpp's input parameter (a view over the R object,
// or a converted copy); by-value parameters keep the value.
template <typename Param>
class Slot {
  using input = typename Rcpp::traits::input_parameter<Param>::type;
  using value_type = std::remove_cv_t<Param>;
  static constexpr bool by_reference = std::is_reference_v<Param>;
  using held = std::conditional_t<by_reference, input, value_type>;
  using bare = std::remove_cv_t<std::remove_reference_t<Param>>;

 public:
  void convert(SEXP x, const char* name) {
    if constexpr (std::is_same_v<bare, arma::cube>) {
      // Without a dim attribute the attribute's own conversion would fail
      // first, with a message about NULL.
      if (Rf_getAttrib(x, R_DimSymbol) == R_NilValue) throw Rcpp::exception(cube_message, false);
    }
    if constexpr (std::is_same_v<bare, arma::uword> && !by_reference) {
      slot_.emplace(as_count(x, name));
    } else if constexpr (by_reference) {
      slot_.emplace(x);
    } else {
      // Rcpp converts by-value parameters lazily, when they are read; read
      // now, so that conversions happen in argument order.
      slot_.emplace([x]() -> value_type {
        input next(x);
        return next;
      }());
    }
  }

  decltype(auto) get() {
    if constexpr (by_reference) {
      return static_cast<held&>(*slot_);
    } else {
      return static_cast<held&&>(*slot_);
    }
  }

 private:
  std::optional<held> slot_;
};

template <typename Row>
using row_signature = signature_of<std::remove_const_t<decltype(Row::fn)>>;

template <typename Row, typename Seq = std::make_index_sequence<row_signature<Row>::arity>>
struct Routine;

template <typename Row, std::size_t... I>
struct Routine<Row, std::index_sequence<I...>> {
  using sig = row_signature<Row>;
  using Result = typename sig::result;
  static constexpr int arity = sizeof...(I);

  template <std::size_t K>
  using param_t = std::tuple_element_t<K, typename sig::args>;

  // Everything a call owns lives here, in the guarded body's frame.
  struct Call {
    const SEXP* args;
    std::tuple<Slot<param_t<I>>...> slots;
    std::conditional_t<std::is_void_v<Result>, int, std::optional<Result>> result;
    std::exception_ptr failure;
  };

  // Converts the arguments, calls the routine, converts its result.  Runs
  // under R's unwind protection: an R error or jump (during a coercion, an R
  // method called by a conversion, an allocation, or R code the routine
  // calls) unwinds to the guarded body as Rcpp::LongjumpException.  C++
  // exceptions must not cross R's frames, so they are caught here and
  // rethrown by the guarded body.
  static SEXP convert_and_call(void* data) {
    Call& call = *static_cast<Call*>(data);
    try {
      (std::get<I>(call.slots).convert(call.args[I], Row::parameters[I]), ...);
      if constexpr (std::is_void_v<Result>) {
        Row::fn(std::get<I>(call.slots).get()...);
        return R_NilValue;
      } else {
        call.result.emplace(Row::fn(std::get<I>(call.slots).get()...));
        return Rcpp::wrap(*call.result);
      }
    } catch (...) {
      call.failure = std::current_exception();
      return R_NilValue;
    }
  }

  // Guarded body; also the routine's C-callable.
  static SEXP body(sexp_t<I>... a) {
    BEGIN_RCPP
    const SEXP args[] = {a..., R_NilValue};
    Call call{args, {}, {}, nullptr};
    SEXP out = Rcpp::unwindProtect(&convert_and_call, &call);
    if (call.failure) std::rethrow_exception(call.failure);
    return out;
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

// One row type per routine: the routine, its parameter names and its
// signature string, all from the routine table.
#define MORVANTIQUELAX_NAME_STRING(pair) MORVANTIQUELAX_PP_STR(MORVANTIQUELAX_PP_NAME(pair))
#define MORVANTIQUELAX_ROUTINE(family, name, result, ...)                                          \
  struct name##_row {                                                                            \
    static constexpr result (*fn)(MORVANTIQUELAX_PP_TYPES(__VA_ARGS__)) = &::name;              \
    static constexpr const char* parameters[] = {                                                \
        MORVANTIQUELAX_PP_MAP(MORVANTIQUELAX_NAME_STRING, MORVANTIQUELAX_PP_COMMA, __VA_ARGS__)}; \
    static constexpr const char* signature = MORVANTIQUELAX_SIGNATURE(name, result, __VA_ARGS__); \
  };
#include <Morvantiquelax/routines.h>
#undef MORVANTIQUELAX_ROUTINE
#undef MORVANTIQUELAX_NAME_STRING

// R keeps every native function as DL_FUNC; the cast goes through the
// generic function type void (*)(void).
template <typename Fn>
DL_FUNC native(Fn fn) {
  return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)(void)>(fn));
}

int validate_signature(const char* signature) {
  static const std::set<std::string> signatures = {
#define MORVANTIQUELAX_ROUTINE(family, name, ...) name##_row::signature,
#include <Morvantiquelax/routines.h>
#undef MORVANTIQUELAX_ROUTINE
  };
  return signatures.find(signature) != signatures.end();
}

}  // namespace

extern "C" SEXP _Morvantiquelax_RcppExport_registerCCallable() {
#define MORVANTIQUELAX_ROUTINE(family, name, ...)                   \
  R_RegisterCCallable("Morvantiquelax", "_Morvantiquelax_" #name, \
                      native(&Routine<name##_row>::body));
#include <Morvantiquelax/routines.h>
#undef MORVANTIQUELAX_ROUTINE
  R_RegisterCCallable("Morvantiquelax", "_Morvantiquelax_RcppExport_validate",
                      native(&validate_signature));
  return R_NilValue;
}

static const R_CallMethodDef call_entries[] = {
#define MORVANTIQUELAX_ROUTINE(family, name, ...) \
  {"_Morvantiquelax_" #name, native(&Routine<name##_row>::entry), Routine<name##_row>::arity},
#include <Morvantiquelax/routines.h>
#undef MORVANTIQUELAX_ROUTINE
    {"_Morvantiquelax_RcppExport_registerCCallable",
     native(&_Morvantiquelax_RcppExport_registerCCallable), 0},
    {NULL, NULL, 0}};

// Called from R_init_Morvantiquelax (init.cpp) when R loads the library.
void morvantiquelax_register_routines(DllInfo* dll) {
  R_registerRoutines(dll, NULL, call_entries, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
}
