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
#include "all_finite.h"
#include "morvantiquelax.h"
#include "native_calls.h"
#include "r_calls.h"
#include "r_thread.h"
#include "r_boundary.h"
#include "result_storage.h"
#include "sizes.h"

#include <R_ext/Rdynload.h>
#ifdef _OPENMP
#include <omp.h>
#endif

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <initializer_list>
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

// An int taken from an R number: a double (or the real part of a complex) is
// truncated toward zero, NA and NaN give NA (the most negative int); numbers
// whose truncation does not fit an int are refused with a message naming the
// parameter, not turned into NA with R's coercion warning.
int as_int(SEXP x, const char* name) {
  if (XLENGTH(x) == 1 && (TYPEOF(x) == REALSXP || TYPEOF(x) == CPLXSXP)) {
    const double value = TYPEOF(x) == REALSXP ? REAL(x)[0] : COMPLEX(x)[0].r;
    if (std::isnan(value)) return NA_INTEGER;
    if (!(value > -2147483648.0 && value < 2147483648.0)) {
      char text[32];
      if (std::isinf(value)) {
        std::snprintf(text, sizeof text, "%s", value > 0 ? "Inf" : "-Inf");
      } else {
        std::snprintf(text, sizeof text, "%.15g", value);
      }
      throw Rcpp::exception((std::string(name) +
                             " must be a number from -2147483647 to 2147483647 (an R integer), not " +
                             text).c_str(), false);
    }
    return static_cast<int>(value);
  }
  return Rcpp::as<int>(x);
}

// An array that a routine writes into is laid over the R object's memory.
// That memory must be ordinary: an ALTREP object (a compact sequence, a
// memory-mapped vector, a wrapper with metadata) may be read-only, and its
// metadata (a compact sequence's values, "sorted") would not follow the
// writes.  Refused before the routine runs, with a message naming the
// parameter, once the object has the shape the parameter needs (a shape
// that does not fit keeps its own message).  Other storage modes are
// coerced into a new object anyway.
void require_writable(SEXP x, const char* name, int dims) {
  if (TYPEOF(x) != REALSXP || !ALTREP(x)) return;
  if (dims > 1 && Rf_length(Rf_getAttrib(x, R_DimSymbol)) != dims) return;
  const char* kind = dims == 1 ? "vector" : dims == 2 ? "matrix" : "array";
  throw Rcpp::exception((std::string(name) + " must be an ordinary double " + kind +
                         ", which the routine writes into, not an ALTREP object (a compact "
                         "sequence or a memory-mapped vector, say)").c_str(), false);
}

// An R object whose dim attribute does not describe its length (a length-4
// vector with dim 2000 x 2000, as unserialize or attributes<- on a crafted
// object can make) would have its dimensions read past its end.  Refused,
// naming the parameter, before anything of it is read.  A list (of matrices
// for a field) has each of its elements checked.
void require_consistent_dims(SEXP x, const char* name) {
  if (TYPEOF(x) == VECSXP) {
    for (R_xlen_t i = 0, n = XLENGTH(x); i < n; ++i) {
      require_consistent_dims(VECTOR_ELT(x, i), name);
    }
    return;
  }
  SEXP dim = Rf_getAttrib(x, R_DimSymbol);
  if (dim == R_NilValue || !Rf_isVector(x)) return;
  // R keeps dimensions as integers (dim<- coerces them); others are damage.
  double product = 1.0;
  bool valid = TYPEOF(dim) == INTSXP;
  for (R_xlen_t i = 0, n = valid ? XLENGTH(dim) : 0; i < n; ++i) {
    const int d = INTEGER(dim)[i];
    if (d == NA_INTEGER || d < 0) valid = false;
    product *= d;
  }
  if (valid && product == static_cast<double>(XLENGTH(x))) return;
  std::string dims;
  for (R_xlen_t i = 0, n = XLENGTH(dim); i < n && i < 8; ++i) {
    char d[32];
    std::snprintf(d, sizeof d, "%.0f", TYPEOF(dim) == INTSXP ? static_cast<double>(INTEGER(dim)[i])
                                                             : TYPEOF(dim) == REALSXP ? REAL(dim)[i]
                                                                                      : NA_REAL);
    dims += (i > 0 ? " x " : "") + std::string(d);
  }
  char length[32];
  std::snprintf(length, sizeof length, "%.0f", static_cast<double>(XLENGTH(x)));
  throw Rcpp::exception((std::string(name) + " must have as many elements as its dimensions give, "
                         "not dimensions " + dims + " with " + length +
                         " elements (a damaged object)").c_str(),
                        false);
}

// One converted argument, kept in the guarded body's own frame so that it is
// released on every path, also when an R error interrupts a later conversion.
//
// Scalars are read into a value.  Vector and matrix references to a double R
// object are Armadillo objects laid over the R object's memory, as
// RcppArmadillo lays them, without registering the R object anywhere (it is
// an argument of the call, protected by the caller).  Every other parameter
// goes through Rcpp's own input parameter, which also gives the conversion
// error messages.
template <typename Param>
class Slot {
  using bare = std::remove_cv_t<std::remove_reference_t<Param>>;
  using input = typename Rcpp::traits::input_parameter<Param>::type;
  static constexpr bool by_reference = std::is_reference_v<Param>;
  static constexpr bool scalar = std::is_same_v<bare, double> || std::is_same_v<bare, int> ||
                                 std::is_same_v<bare, bool> || std::is_same_v<bare, arma::uword>;
  static constexpr bool array_view =
      by_reference && (std::is_same_v<bare, arma::vec> || std::is_same_v<bare, arma::mat>);
  static constexpr bool written_in_place =
      by_reference && !std::is_const_v<std::remove_reference_t<Param>> &&
      (std::is_same_v<bare, arma::vec> || std::is_same_v<bare, arma::mat> ||
       std::is_same_v<bare, arma::cube>);

 public:
  void convert(SEXP x, const char* name) {
    if constexpr (!scalar) require_consistent_dims(x, name);
    if constexpr (written_in_place) {
      require_writable(x, name,
                       std::is_same_v<bare, arma::vec> ? 1 : std::is_same_v<bare, arma::mat> ? 2 : 3);
    }
    if constexpr (std::is_same_v<bare, arma::cube>) {
      // Without a dim attribute the attribute's own conversion would fail
      // first, with a message about NULL.
      if (Rf_getAttrib(x, R_DimSymbol) == R_NilValue) throw Rcpp::exception(cube_message, false);
    }
    if constexpr (std::is_same_v<bare, arma::uword>) {
      value_.emplace(as_count(x, name));
    } else if constexpr (std::is_same_v<bare, int>) {
      value_.emplace(TYPEOF(x) == INTSXP && XLENGTH(x) == 1 ? INTEGER(x)[0] : as_int(x, name));
    } else if constexpr (scalar) {
      value_.emplace(as_scalar(x));
    } else if constexpr (array_view) {
      if (TYPEOF(x) == REALSXP && XLENGTH(x) <= R_xlen_t(0xFFFFFFFF)) {
        if constexpr (std::is_same_v<bare, arma::vec>) {
          value_.emplace(REAL(x), static_cast<arma::uword>(XLENGTH(x)), false);
          return;
        } else {
          if (Rf_isMatrix(x)) {
            const int* dim = INTEGER(Rf_getAttrib(x, R_DimSymbol));
            value_.emplace(REAL(x), static_cast<arma::uword>(dim[0]),
                           static_cast<arma::uword>(dim[1]), false);
            return;
          }
        }
      }
      input_.emplace(x);
    } else if constexpr (by_reference) {
      input_.emplace(x);
    } else {
      // Rcpp converts by-value parameters lazily, when they are read; read
      // now, so that conversions happen in argument order.
      value_.emplace([x]() -> bare {
        input next(x);
        return next;
      }());
    }
  }

  decltype(auto) get() {
    if constexpr (scalar) {
      if constexpr (by_reference) {
        return static_cast<bare&>(*value_);
      } else {
        return static_cast<bare>(*value_);
      }
    } else if constexpr (array_view) {
      if (value_) return static_cast<Param>(*value_);
      return static_cast<Param>(*input_);
    } else if constexpr (by_reference) {
      return static_cast<Param>(*input_);
    } else {
      return static_cast<bare&&>(*value_);
    }
  }

 private:
  static bare as_scalar(SEXP x) {
    if constexpr (std::is_same_v<bare, double>) {
      if (TYPEOF(x) == REALSXP && XLENGTH(x) == 1) return REAL(x)[0];
    } else if constexpr (std::is_same_v<bare, int>) {
      if (TYPEOF(x) == INTSXP && XLENGTH(x) == 1) return INTEGER(x)[0];
    } else {
      if (TYPEOF(x) == LGLSXP && XLENGTH(x) == 1) return LOGICAL(x)[0] != 0;
    }
    return Rcpp::as<bare>(x);
  }

  std::optional<bare> value_;
  std::optional<input> input_;
};

// The R matrix offered to the routine of the running call as the storage of
// its result (result_storage.h).  Only the thread that runs the call sees the
// offer.  The matrix is kept at `index` of R's protection stack from the
// moment it is handed out until the call has converted its result.
struct result_offer {
  PROTECT_INDEX index;
  SEXP object = R_NilValue;  // the matrix handed out, if any
  bool open = false;         // not handed out yet
  bool vector = false;       // the routine's result is a vector (else a matrix)
};
thread_local result_offer* current_offer = nullptr;

// Makes `offer` the running call's offer for the lifetime of this object;
// the previous one (of a call that this one runs inside) comes back after it.
class offer_scope {
 public:
  explicit offer_scope(result_offer* offer) : previous_(current_offer) { current_offer = offer; }
  ~offer_scope() { current_offer = previous_; }
  offer_scope(const offer_scope&) = delete;
  offer_scope& operator=(const offer_scope&) = delete;

 private:
  result_offer* previous_;
};

// Whether a matrix or vector result lies in the R matrix it was offered,
// with that matrix's dimensions (a vector as n x 1).
template <typename Result>
bool lies_in_offer(const Result& result, const result_offer& offer) {
  return offer.object != R_NilValue && result.memptr() == REAL(offer.object) &&
         result.n_rows == static_cast<arma::uword>(Rf_nrows(offer.object)) &&
         result.n_cols == static_cast<arma::uword>(Rf_ncols(offer.object));
}

// A result as an R object.  A vector becomes an n x 1 matrix.  A result
// that lies in its offered R matrix is that matrix.
template <typename Result>
SEXP result_to_r(const Result& result, const result_offer& offer) {
  if constexpr (std::is_same_v<Result, double>) {
    return Rf_ScalarReal(result);
  } else if constexpr (std::is_same_v<Result, arma::vec>) {
    if (lies_in_offer(result, offer)) return offer.object;
    if (result.n_elem > 0x7FFFFFFFu) return Rcpp::wrap(result);
    SEXP out = Rf_allocMatrix(REALSXP, static_cast<int>(result.n_elem), 1);
    std::copy(result.memptr(), result.memptr() + result.n_elem, REAL(out));
    return out;
  } else if constexpr (std::is_same_v<Result, arma::mat>) {
    if (lies_in_offer(result, offer)) return offer.object;
    if (result.n_rows > 0x7FFFFFFFu || result.n_cols > 0x7FFFFFFFu) return Rcpp::wrap(result);
    SEXP out = Rf_allocMatrix(REALSXP, static_cast<int>(result.n_rows),
                              static_cast<int>(result.n_cols));
    std::copy(result.memptr(), result.memptr() + result.n_elem, REAL(out));
    return out;
  } else {
    return Rcpp::wrap(result);
  }
}

// R's unwind protection around a call's conversions and routine.  The
// continuation token is kept from one call to the next; only a call that R
// actually unwinds hands its token on (to Rcpp, which releases it when it
// resumes the jump), and the next call makes a new one.  This spares every
// call the two allocations of a fresh token.
SEXP kept_token = nullptr;

// The same for the calls of R that a routine makes under a protection of its
// own (the allocation of an offered result, the doors of r_boundary.h), which
// run inside a call's protection and whose failure the call catches as a C++
// exception: the call's protection then ends normally and writes its result
// into its own token, so the inner call's jump must be held in another one.
SEXP kept_allocation_token = nullptr;

void ensure_token(SEXP& kept) {
  if (kept == nullptr) {
    SEXP token = R_MakeUnwindCont();
    R_PreserveObject(token);
    kept = token;
  }
}

struct jump_target {
  std::jmp_buf buffer;
};

void jump_back(void* data, Rboolean jump) {
  if (jump) std::longjmp(static_cast<jump_target*>(data)->buffer, 1);
}

SEXP unwind_protect(SEXP (*fn)(void*), void* data, SEXP& kept = kept_token) {
  ensure_token(kept);
  SEXP token = kept;
  jump_target target;
  if (setjmp(target.buffer)) {
    // The token holds R's jump and must stay preserved until Rcpp resumes it.
    // A call nested in this one may already have handed it on.
    if (token == kept) {
      kept = nullptr;
    } else {
      R_PreserveObject(token);
    }
    throw Rcpp::LongjumpException(token);
  }
  return R_UnwindProtect(fn, data, jump_back, &target, token);
}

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

  // A matrix or vector result can be written straight into an R matrix.
  static constexpr bool offers_storage =
      std::is_same_v<Result, arma::mat> || std::is_same_v<Result, arma::vec>;

  // Everything a call owns lives here, in the guarded body's frame.
  struct Call {
    const SEXP* args;
    std::tuple<Slot<param_t<I>>...> slots;
    std::conditional_t<std::is_void_v<Result>, int, std::optional<Result>> result;
    std::exception_ptr failure;
    result_offer offer;
  };

  // Converts the arguments, calls the routine, converts its result.  Runs
  // under R's unwind protection: an R error or jump (during a coercion, an R
  // method called by a conversion, an allocation, or R code the routine
  // calls) unwinds to the guarded body as Rcpp::LongjumpException.  C++
  // exceptions must not cross R's frames, so they are caught here and
  // rethrown by the guarded body.
  //
  // A routine with a matrix or vector result is offered an R matrix for it
  // while it runs.  An R jump restores R's protection stack by itself; the
  // other paths release the offer's place on it here.
  static SEXP convert_and_call(void* data) {
    Call& call = *static_cast<Call*>(data);
    // Made here, where an R error unwinds no C++ object, not in the routine.
    ensure_token(kept_allocation_token);
    if constexpr (offers_storage) PROTECT_WITH_INDEX(R_NilValue, &call.offer.index);
    try {
      (std::get<I>(call.slots).convert(call.args[I], Row::parameters[I]), ...);
      if constexpr (std::is_void_v<Result>) {
        Row::fn(std::get<I>(call.slots).get()...);
        return R_NilValue;
      } else if constexpr (std::is_same_v<Result, Rcpp::List>) {
        // The routine's list itself, not a copy, whose registration with
        // Rcpp would allocate again; nothing allocates before R has it.
        return static_cast<SEXP>(Row::fn(std::get<I>(call.slots).get()...));
      } else {
        call.offer.open = offers_storage;
        call.offer.vector = std::is_same_v<Result, arma::vec>;
        call.result.emplace(Row::fn(std::get<I>(call.slots).get()...));
        call.offer.open = false;
        SEXP out = result_to_r(*call.result, call.offer);
        if constexpr (offers_storage) UNPROTECT(1);
        return out;
      }
    } catch (...) {
      call.offer.open = false;
      if constexpr (offers_storage) UNPROTECT(1);
      call.failure = std::current_exception();
      return R_NilValue;
    }
  }

  // What the guarded body returns to a call from a thread other than R's:
  // a try-error made beforehand (when the C-callables are registered), since
  // nothing of R may be touched there.
  static inline SEXP other_thread_error = nullptr;

  // Guarded body; also the routine's C-callable.
  static SEXP body(sexp_t<I>... a) {
    if (!morvantiquelax::on_r_thread()) return other_thread_error;
    BEGIN_RCPP
    const SEXP args[] = {a..., R_NilValue};
    Call call{args, {}, {}, nullptr, {}};
    const offer_scope scope(&call.offer);
    SEXP out = unwind_protect(&convert_and_call, &call);
    if (call.failure) std::rethrow_exception(call.failure);
    return out;
    END_RCPP_RETURN_ERROR
  }

  // .Call entry point.  Opening the random-number scope gives R's generator
  // a state (.Random.seed) when it has none yet; a call that is refused
  // leaves no trace, so that state is removed again when the call fails
  // with an error and the generator had no state before it.
  static SEXP entry(sexp_t<I>... a) {
    SEXP result;
    const bool seeded = R_existsVarInFrame(R_GlobalEnv, R_SeedsSymbol);
    {
      Rcpp::RNGScope rng_scope;  // generator state saved back on every path
      result = PROTECT(body(a...));
    }
    if (!seeded && Rf_inherits(result, "try-error") &&
        R_existsVarInFrame(R_GlobalEnv, R_SeedsSymbol)) {
      R_removeVarFromFrame(R_SeedsSymbol, R_GlobalEnv);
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

  // .Call entry point for an R function that returns a vector result as a
  // plain vector.  Dropping the n x 1 matrix's dimensions in R would copy the
  // draws: byte-compiled R code treats a .Call result held in a variable as
  // possibly shared.  Here the result is not yet visible to R.
  static SEXP entry_vector(sexp_t<I>... a) {
    SEXP result = PROTECT(entry(a...));
    Rf_setAttrib(result, R_DimSymbol, R_NilValue);
    UNPROTECT(1);
    return result;
  }
};

// One row type per routine: the routine, its parameter names and its
// signature string, all from the routine table.
#define MORVANTIQUELAX_NAME_STRING(pair) MORVANTIQUELAX_PP_STR(MORVANTIQUELAX_PP_NAME(pair))
#define MORVANTIQUELAX_ROUTINE(family, name, result, ...)                                          \
  struct name##_row {                                                                            \
    static constexpr const char* label = #name;                                                  \
    static constexpr result (*fn)(MORVANTIQUELAX_PP_TYPES(__VA_ARGS__)) = &::name;              \
    static constexpr bool single_draw =                                                          \
        Morvantiquelax::native::has_single_draw<result, MORVANTIQUELAX_PP_TYPES(__VA_ARGS__)>;  \
    static constexpr const char* parameters[] = {                                                \
        MORVANTIQUELAX_PP_MAP(MORVANTIQUELAX_NAME_STRING, MORVANTIQUELAX_PP_COMMA, __VA_ARGS__)}; \
    static constexpr const char* signature = MORVANTIQUELAX_SIGNATURE(name, result, __VA_ARGS__); \
  };
#include <Morvantiquelax/routines.h>
#undef MORVANTIQUELAX_ROUTINE
#undef MORVANTIQUELAX_NAME_STRING

// The single draws of vector routines (Morvantiquelax/single_draws.h).
#define MORVANTIQUELAX_SINGLE_DRAW(family, name, ...)                                       \
  struct name##_single_row {                                                               \
    static constexpr const char* label = #name;                                            \
    static constexpr double (*fn)(MORVANTIQUELAX_PP_TYPES(__VA_ARGS__)) =                  \
        &morvantiquelax::name##_single;                                                    \
  };
#include <Morvantiquelax/single_draws.h>
#undef MORVANTIQUELAX_SINGLE_DRAW

// The R function rtnormcpp's checks and draws in one step, for plain double
// arguments (none of the four with a class): when `mean` is not empty and
// all finite, `sd` is a single finite number above 0, the bounds have length
// 1 or the length of `mean`, the same length as each other, and every lower
// bound lies below its upper bound (which NaN does not), the draws of the
// entry point, as a plain vector.  For any other arguments it returns NULL
// before drawing anything, and the R function runs its own checks, with
// their messages, and then the entry point.
bool plain_double(SEXP x) { return TYPEOF(x) == REALSXP && !OBJECT(x); }

bool all_finite(SEXP x) {
  return morvantiquelax::all_finite(REAL(x), static_cast<std::size_t>(XLENGTH(x)));
}

// Every lower[k] < upper[k], for bounds of equal length (false for NaN).
bool bounds_ordered(SEXP lower, SEXP upper) {
  const double* lo = REAL(lower);
  const double* up = REAL(upper);
  bool ordered = true;
  for (R_xlen_t k = 0, m = XLENGTH(lower); k < m; ++k) ordered &= lo[k] < up[k];
  return ordered;
}

SEXP rtnormcpp_checked(SEXP mean, SEXP sd, SEXP lower, SEXP upper) {
  if (!(plain_double(mean) && plain_double(sd) && plain_double(lower) && plain_double(upper))) {
    return R_NilValue;
  }
  const R_xlen_t n = XLENGTH(mean), m = XLENGTH(lower);
  if (!(n > 0 && XLENGTH(sd) == 1 && std::isfinite(REAL(sd)[0]) && REAL(sd)[0] > 0.0 &&
        (m == 1 || m == n) && XLENGTH(upper) == m && all_finite(mean) &&
        bounds_ordered(lower, upper))) {
    return R_NilValue;
  }
  return Routine<rtnormcpp_row>::entry_vector(mean, sd, lower, upper);
}

// The R function rtmvnorm's test of its covariance (and rtmvnorm_hmc's, of
// the symmetrised covariance): the code of
// morvantiquelax::gibbs_covariance_status for a square double matrix, -1 for
// anything else or when the test itself fails, and 4, before any work, for a
// covariance whose Cholesky factorisation is above the limit of sizes.h (the
// routines refuse it then, with their message).
SEXP rtmvnorm_covariance_status(SEXP covariance) {
  if (TYPEOF(covariance) != REALSXP || !Rf_isMatrix(covariance)) return Rf_ScalarInteger(-1);
  const int* dim = INTEGER(Rf_getAttrib(covariance, R_DimSymbol));
  if (dim[0] != dim[1] ||
      static_cast<double>(dim[0]) * dim[1] != static_cast<double>(XLENGTH(covariance))) {
    return Rf_ScalarInteger(-1);
  }
  const double order = dim[0];
  if (order * order * order / 3.0 > morvantiquelax::max_uninterruptible_flops) {
    return Rf_ScalarInteger(4);
  }
  int status = -1;
  try {
    const arma::mat S(REAL(covariance), static_cast<arma::uword>(dim[0]),
                      static_cast<arma::uword>(dim[1]), false, true);
    status = morvantiquelax::gibbs_covariance_status(S);
  } catch (...) {
    status = -1;
  }
  return Rf_ScalarInteger(status);
}

// The R functions dtnorm and ptnorm, after their checks: double vectors of
// length 1 or n, the flags as logicals; a double vector of length n.  Other
// arguments (these entries are registered, so reachable by .Call) are an R
// error, before anything is allocated.
R_xlen_t tnorm_length(SEXP n, std::initializer_list<SEXP> args) {
  const double count = Rf_length(n) == 1 ? Rf_asReal(n) : -1.0;
  bool ok = count >= 0.0 && count <= static_cast<double>(R_XLEN_T_MAX) &&
            count == std::floor(count);
  const R_xlen_t m = ok ? static_cast<R_xlen_t>(count) : 0;
  for (SEXP a : args) ok = ok && TYPEOF(a) == REALSXP && (XLENGTH(a) == 1 || XLENGTH(a) == m);
  if (!ok) Rf_error("dtnorm, ptnorm: double vectors of length 1 or n expected");
  return m;
}

morvantiquelax::tnorm_arguments tnorm_arguments_of(SEXP x, SEXP mean, SEXP sd, SEXP lower,
                                                   SEXP upper) {
  return {REAL(x),    REAL(mean),    REAL(sd),    REAL(lower),    REAL(upper),
          XLENGTH(x), XLENGTH(mean), XLENGTH(sd), XLENGTH(lower), XLENGTH(upper)};
}

SEXP dtnorm_values(SEXP x, SEXP mean, SEXP sd, SEXP lower, SEXP upper, SEXP n, SEXP log_density) {
  const R_xlen_t m = tnorm_length(n, {x, mean, sd, lower, upper});
  SEXP out = PROTECT(Rf_allocVector(REALSXP, m));
  morvantiquelax::dtnorm_fill(tnorm_arguments_of(x, mean, sd, lower, upper),
                              Rf_asLogical(log_density) == 1, REAL(out), m);
  UNPROTECT(1);
  return out;
}

SEXP ptnorm_values(SEXP q, SEXP mean, SEXP sd, SEXP lower, SEXP upper, SEXP n, SEXP lower_tail,
                   SEXP log_p) {
  const R_xlen_t m = tnorm_length(n, {q, mean, sd, lower, upper});
  SEXP out = PROTECT(Rf_allocVector(REALSXP, m));
  morvantiquelax::ptnorm_fill(tnorm_arguments_of(q, mean, sd, lower, upper),
                              Rf_asLogical(lower_tail) == 1, Rf_asLogical(log_p) == 1, REAL(out),
                              m);
  UNPROTECT(1);
  return out;
}

// The R function rgig1's checks and draws in one step, for plain double
// arguments: n a single whole number from 0 to INT_MAX, lambda, chi and psi
// non-empty, finite, chi and psi non-negative, and no recycled triple with
// chi = psi = 0 or with psi = 0 and lambda >= 0.  For any other arguments it
// returns NULL before drawing anything, and the R function runs its own
// checks, with their messages.
SEXP rgig_n_checked(SEXP n, SEXP lambda, SEXP chi, SEXP psi) {
  if (!((TYPEOF(n) == REALSXP || TYPEOF(n) == INTSXP) && !OBJECT(n) && XLENGTH(n) == 1 &&
        plain_double(lambda) && plain_double(chi) && plain_double(psi) && XLENGTH(lambda) > 0 &&
        XLENGTH(chi) > 0 && XLENGTH(psi) > 0 && all_finite(lambda) && all_finite(chi) &&
        all_finite(psi))) {
    return R_NilValue;
  }
  const double count = TYPEOF(n) == REALSXP ? REAL(n)[0]
                       : INTEGER(n)[0] == NA_INTEGER ? -1.0 : INTEGER(n)[0];
  if (!(count >= 0.0 && count <= 2147483647.0 && count == std::floor(count))) return R_NilValue;
  const double *l = REAL(lambda), *c = REAL(chi), *p = REAL(psi);
  const R_xlen_t nl = XLENGTH(lambda), nc = XLENGTH(chi), np = XLENGTH(psi);
  for (R_xlen_t k = 0; k < nc; ++k) if (c[k] < 0.0) return R_NilValue;
  for (R_xlen_t k = 0; k < np; ++k) if (p[k] < 0.0) return R_NilValue;
  const R_xlen_t m = static_cast<R_xlen_t>(count);
  const bool recycled = nl > 1 || nc > 1 || np > 1;
  for (R_xlen_t i = 0; i < (recycled ? m : std::min<R_xlen_t>(m, 1)); ++i) {
    const double li = l[i % nl], ci = c[i % nc], pi = p[i % np];
    if (pi == 0.0 && (ci == 0.0 || li >= 0.0)) return R_NilValue;
  }
  // One draw: the routine rgig1 itself, whose draw it is.
  if (m == 1 && !recycled) return Routine<rgig1_row>::entry(lambda, chi, psi);
  SEXP count_int = PROTECT(Rf_ScalarInteger(static_cast<int>(count)));
  SEXP out = Routine<rgig_n_row>::entry_vector(count_int, lambda, chi, psi);
  UNPROTECT(1);
  return out;
}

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

namespace {

// Results smaller than this many elements are copied: the copy costs less
// than the bookkeeping of an offer.
constexpr double smallest_offered = 4096.0;

struct matrix_size {
  int n_rows, n_cols;
};

SEXP allocate_matrix(void* data) {
  const matrix_size& size = *static_cast<const matrix_size*>(data);
  return Rf_allocMatrix(REALSXP, size.n_rows, size.n_cols);
}

// The offered R matrix, n_rows x n_cols, when the running call has an open
// offer for a result of this kind (vector or matrix), outside any OpenMP
// parallel region, and the size is one R can hold and worth the offer;
// otherwise NULL.  A failing allocation (R's error) arrives as a C++
// exception, so that the routine's own objects are released on the way out.
double* take_offer(arma::uword n_rows, arma::uword n_cols, bool vector) {
  result_offer* offer = current_offer;
  const double size = static_cast<double>(n_rows) * static_cast<double>(n_cols);
  if (offer == nullptr || !offer->open || offer->vector != vector || size < smallest_offered ||
      n_rows > 0x7FFFFFFFu || n_cols > 0x7FFFFFFFu || size > static_cast<double>(R_XLEN_T_MAX)) {
    return nullptr;
  }
#ifdef _OPENMP
  if (omp_in_parallel()) return nullptr;
#endif
  offer->open = false;
  matrix_size dims{static_cast<int>(n_rows), static_cast<int>(n_cols)};
  SEXP object = unwind_protect(&allocate_matrix, &dims, kept_allocation_token);
  REPROTECT(object, offer->index);
  offer->object = object;
  return REAL(object);
}

}  // namespace

SEXP morvantiquelax::unwind_protected(SEXP (*fn)(void*), void* data, SEXP& kept) {
  return unwind_protect(fn, data, kept);
}

SEXP morvantiquelax::unwind_protected(SEXP (*fn)(void*), void* data) {
  return unwind_protect(fn, data, kept_allocation_token);
}

// Laid over the R matrix's memory, not owning it (and not bound to it: a
// change of size gives the matrix memory of its own).
arma::mat morvantiquelax::result_matrix(arma::uword n_rows, arma::uword n_cols) {
  if (double* memory = take_offer(n_rows, n_cols, false)) {
    return arma::mat(memory, n_rows, n_cols, false, false);
  }
  return arma::mat(n_rows, n_cols, arma::fill::none);
}

arma::vec morvantiquelax::result_vector(arma::uword n_elem) {
  if (double* memory = take_offer(n_elem, 1, true)) return arma::vec(memory, n_elem, false, false);
  return arma::vec(n_elem, arma::fill::none);
}

namespace {

template <typename Row>
void register_guarded_body(const char* callable) {
  using routine = Routine<Row>;
  if (routine::other_thread_error == nullptr) {
    SEXP error = string_to_try_error(
        Morvantiquelax::native::other_thread_message(Row::label));
    R_PreserveObject(error);
    routine::other_thread_error = error;
  }
  R_RegisterCCallable("Morvantiquelax", callable, native(&routine::body));
}

// The C-callable of a single draw (interface/native.cpp), for a routine whose
// parameters and result are doubles or for a vector routine's single draw.
template <typename Row>
void register_single_draw() {
  R_RegisterCCallable("Morvantiquelax", Morvantiquelax::native::draw_callable(Row::label).c_str(),
                      native(&morvantiquelax::single_draw_of<Row>));
}

}  // namespace

extern "C" SEXP _Morvantiquelax_RcppExport_registerCCallable() {
#define MORVANTIQUELAX_ROUTINE(family, name, ...) \
  register_guarded_body<name##_row>("_Morvantiquelax_" #name);
#include <Morvantiquelax/routines.h>
#undef MORVANTIQUELAX_ROUTINE
  R_RegisterCCallable("Morvantiquelax", "_Morvantiquelax_RcppExport_validate",
                      native(&validate_signature));
  // For the typed functions of <Morvantiquelax.h>: single draws and the
  // random-number scope.
#define MORVANTIQUELAX_ROUTINE(family, name, ...) \
  if constexpr (name##_row::single_draw) register_single_draw<name##_row>();
#include <Morvantiquelax/routines.h>
#undef MORVANTIQUELAX_ROUTINE
#define MORVANTIQUELAX_SINGLE_DRAW(family, name, ...) register_single_draw<name##_single_row>();
#include <Morvantiquelax/single_draws.h>
#undef MORVANTIQUELAX_SINGLE_DRAW
  R_RegisterCCallable("Morvantiquelax", Morvantiquelax::native::scope_callable,
                      morvantiquelax::rng_scope_callable());
  return R_NilValue;
}

static const R_CallMethodDef call_entries[] = {
#define MORVANTIQUELAX_ROUTINE(family, name, ...) \
  {"_Morvantiquelax_" #name, native(&Routine<name##_row>::entry), Routine<name##_row>::arity},
#include <Morvantiquelax/routines.h>
#undef MORVANTIQUELAX_ROUTINE
    {"_Morvantiquelax_RcppExport_registerCCallable",
     native(&_Morvantiquelax_RcppExport_registerCCallable), 0},
    // For the R functions: plain-vector results, rtnormcpp's and rgig1's
    // checks and draws in one step, rtmvnorm's test of its covariance, and
    // the values of dtnorm and ptnorm.
#define MORVANTIQUELAX_VECTOR_ENTRY(name)                                                    \
  {"_Morvantiquelax_" #name "_vector", native(&Routine<name##_row>::entry_vector), \
   Routine<name##_row>::arity},
    MORVANTIQUELAX_VECTOR_ENTRY(rtnormcpp)
    MORVANTIQUELAX_VECTOR_ENTRY(rig2)
    MORVANTIQUELAX_VECTOR_ENTRY(rgig_n)
    MORVANTIQUELAX_VECTOR_ENTRY(rmvnorm1_precision_sampler)
    MORVANTIQUELAX_VECTOR_ENTRY(rmvnorm_precision)
    MORVANTIQUELAX_VECTOR_ENTRY(rmvnorm_block_precision)
    MORVANTIQUELAX_VECTOR_ENTRY(rtnormcpp_sds)
#undef MORVANTIQUELAX_VECTOR_ENTRY
    {"_Morvantiquelax_rtnormcpp_checked", native(&rtnormcpp_checked), 4},
    {"_Morvantiquelax_rgig_n_checked", native(&rgig_n_checked), 4},
    {"_Morvantiquelax_rtmvnorm_covariance_status", native(&rtmvnorm_covariance_status), 1},
    {"_Morvantiquelax_dtnorm_values", native(&dtnorm_values), 7},
    {"_Morvantiquelax_ptnorm_values", native(&ptnorm_values), 8},
    {NULL, NULL, 0}};

// Called from R_init_Morvantiquelax (init.cpp) when R loads the library.
void morvantiquelax_register_routines(DllInfo* dll) {
  R_registerRoutines(dll, NULL, call_entries, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
}
