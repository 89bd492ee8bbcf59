// What a routine may ask of R while it runs, and how.
//
// A routine runs inside the unwind protection of the interface
// (interface/registration.cpp).  An R error or jump raised by R code that a
// routine calls directly would long-jump straight to the interface, past the
// routine's C++ frames: their objects (Armadillo matrices, standard-library
// containers, Rcpp objects) would never be destroyed and their memory would
// be lost for good, 80 MB per failed call for a routine with two vectors of
// five million entries.  R refuses an allocation with such an error whenever
// its heap is capped (mem.maxVSize) or memory runs out.
//
// So a routine reaches R only through the doors below.  Each runs its R call
// under a protection of its own and turns an R error or jump into a C++
// exception, Rcpp::LongjumpException, at the point of the call; the
// routine's objects are destroyed as the exception propagates, and the
// interface then lets R carry on with its error (or interrupt, or jump)
// unchanged.
//
//   * R objects for its results: result_list (below) for a named list;
//     morvantiquelax::result_matrix / result_vector (result_storage.h) for a
//     matrix or vector result, which the interface converts itself.  Never
//     Rcpp::List::create, Rcpp::wrap, Rcpp::NumericVector and the like inside
//     a routine.
//   * A look for a user interrupt: check_interrupt(), in every loop whose
//     length the caller controls, once per few milliseconds of work at most
//     (not Rcpp::checkUserInterrupt, see below).
//   * Any other call of R that can raise an R error (R's multinomial draw
//     with bad probabilities, say): unwind_protected(...).
//
// A routine that returns a named list builds it from its C++ values at the
// end, in one step:
//
//   Rcpp::List update(const arma::vec& x, ...) {
//     arma::vec h = ...;  double h0 = ...;  std::vector<int> indicators = ...;
//     using morvantiquelax::list_element;
//     return morvantiquelax::result_list(
//         {{"h", h}, {"h0", h0},
//          list_element::integers("indicators", indicators.data(), indicators.size())});
//   }
//
// or, for large elements, makes the list first and computes straight into
// its memory, which spares a copy (and the C++ object that would hold it):
//
//     morvantiquelax::result_list out(
//         {list_element::matrix("chol_diag", n, 1), list_element::matrix("chol_offdiag", n, 1)});
//     double* l = out.doubles(0);  // ... write every one of the n values ...
//     return out;
//
// Either way every R allocation happens inside the constructor of
// result_list, under protection: if R refuses one, the constructor throws and
// nothing of the routine is lost.  (The one allocation left outside is the
// cons cell with which Rcpp registers the finished list; R runs out of those
// only under a cap the user set with mem.maxNSize.)
//
// Include this header after the routines header of the family
// (routines/<family>.h), which brings Rcpp with Armadillo or with Eigen.
#ifndef MORVANTIQUELAX_R_BOUNDARY_H
#define MORVANTIQUELAX_R_BOUNDARY_H

#ifndef Rcpp_hpp
#error "include the routines header of the family (routines/<family>.h) before r_boundary.h"
#endif

#include "r_calls.h"

#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace morvantiquelax {

// ---- calls of R -----------------------------------------------------------------

// Runs fn(data) under R's unwind protection and returns its value.  An R
// error or jump inside it arrives here as Rcpp::LongjumpException.  fn itself
// must own no C++ object with a destructor while it calls R.  (r_calls.h has
// the form that keeps its continuation token in a slot of the caller's, for
// calls made very often or inside another protection.)
SEXP unwind_protected(SEXP (*fn)(void*), void* data);

// The same for a callable f() that returns SEXP or nothing.
template <class F>
SEXP unwind_protected(F&& f) {
  using Fn = std::remove_reference_t<F>;
  return unwind_protected(
      [](void* data) -> SEXP {
        Fn& g = *static_cast<Fn*>(data);
        if constexpr (std::is_void_v<decltype(g())>) {
          g();
          return R_NilValue;
        } else {
          return g();
        }
      },
      const_cast<void*>(static_cast<const void*>(&f)));
}

// Looks for a user interrupt.  R's event processing and time limits
// (setTimeLimit) come first, under unwind protection: the time limit's R error
// reaches R as that error, which tryCatch(error = ) catches.  Then a pending
// interrupt ends the routine with Rcpp::internal::InterruptedException, which
// the interface hands to R as R's interrupt.  (Rcpp::checkUserInterrupt runs
// both under R_ToplevelExec, which turns the time limit's error into an
// interrupt that no error handler sees.)  Draws nothing.
void check_interrupt();

// Elements between two looks for an interrupt in the element-wise loops of
// for_blocks: a few milliseconds of work at most.
constexpr std::size_t poll_block = std::size_t(1) << 16;

// Calls block(begin, end) for consecutive blocks [begin, end) of at most
// poll_block indices covering [first, last), in increasing order (or, with
// descending, from the top block down), looking for an interrupt before every
// block but the first.  The loop over the elements of a block stays the
// caller's, as tight as before.
template <class Block>
void for_blocks(std::size_t first, std::size_t last, Block&& block, bool descending = false) {
  if (first >= last) return;
  const std::size_t count = (last - first - 1) / poll_block + 1;
  for (std::size_t b = 0; b < count; ++b) {
    if (b > 0) check_interrupt();
    const std::size_t k = descending ? count - 1 - b : b;
    const std::size_t begin = first + k * poll_block;
    block(begin, last - begin > poll_block ? begin + poll_block : last);
  }
}

// ---- named lists of results -------------------------------------------------------

// One element of a result list: its name (a string literal, or one that
// outlives the list's construction) and its values.
class list_element {
 public:
  // Copies of C++ values, taken when the list is made.
  // A double, or an integer, of length 1.
  list_element(const char* name, double value)
      : name_(name), type_(REALSXP), kind_(kind::scalar), length_(1.0) {
    scalar_.real = value;
  }
  list_element(const char* name, int value)
      : name_(name), type_(INTSXP), kind_(kind::scalar), length_(1.0) {
    scalar_.integer = value;
  }
  // An Armadillo matrix, column or row vector of doubles or ints: an R matrix
  // of its dimensions (a column vector of n elements as n x 1), as the
  // interface returns such results.  A column of more than 2^31 - 1 elements
  // becomes a plain vector.
  template <class A, std::enable_if_t<std::is_same_v<decltype(std::declval<const A&>().memptr()),
                                                     const typename A::elem_type*>,
                                      int> = 0>
  list_element(const char* name, const A& x)
      : list_element(name, x.memptr(), static_cast<double>(x.n_rows),
                     static_cast<double>(x.n_cols)) {}
  // An Eigen vector of doubles or ints: a plain vector; an Eigen matrix: an R
  // matrix of its dimensions.
  template <class E, std::enable_if_t<std::is_same_v<decltype(std::declval<const E&>().data()),
                                                     const typename E::Scalar*>,
                                      int> = 0>
  list_element(const char* name, const E& x)
      : list_element(name, x.data(), static_cast<double>(x.rows()),
                     E::ColsAtCompileTime == 1 ? -1.0 : static_cast<double>(x.cols())) {}

  // n doubles or ints from `values`, as a plain vector.
  static list_element doubles(const char* name, const double* values, std::size_t n) {
    return list_element(name, values, static_cast<double>(n), -1.0);
  }
  static list_element integers(const char* name, const int* values, std::size_t n) {
    return list_element(name, values, static_cast<double>(n), -1.0);
  }
  // An n_rows x n_cols double or integer matrix from `values` (column-major).
  static list_element matrix(const char* name, const double* values, std::size_t n_rows,
                             std::size_t n_cols) {
    return list_element(name, values, static_cast<double>(n_rows), static_cast<double>(n_cols));
  }
  static list_element matrix(const char* name, const int* values, std::size_t n_rows,
                             std::size_t n_cols) {
    return list_element(name, values, static_cast<double>(n_rows), static_cast<double>(n_cols));
  }

  // Space that the routine fills itself once the list is made
  // (result_list::doubles, result_list::integers): every value of it, for
  // R does not initialise it.
  static list_element doubles(const char* name, std::size_t n) {
    return list_element(name, static_cast<const double*>(nullptr), static_cast<double>(n), -1.0);
  }
  static list_element integers(const char* name, std::size_t n) {
    return list_element(name, static_cast<const int*>(nullptr), static_cast<double>(n), -1.0);
  }
  static list_element matrix(const char* name, std::size_t n_rows, std::size_t n_cols) {
    return list_element(name, static_cast<const double*>(nullptr), static_cast<double>(n_rows),
                        static_cast<double>(n_cols));
  }

 private:
  friend class result_list;

  enum class kind { scalar, copy, space };

  // n_cols < 0: a plain vector of n_rows elements.
  template <class T>
  list_element(const char* name, const T* values, double n_rows, double n_cols)
      : name_(name),
        type_(std::is_same_v<T, double> ? REALSXP : INTSXP),
        kind_(values != nullptr ? kind::copy : kind::space),
        source_(values) {
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, int>,
                  "a result list holds doubles and ints only");
    shape(n_rows, n_cols);
  }
  // Sets the length and, for a matrix that R can hold as one, the dimensions.
  void shape(double n_rows, double n_cols);

  const char* name_;
  SEXPTYPE type_;
  kind kind_;
  const void* source_ = nullptr;  // the values of a copy
  double length_ = 0.0;           // number of elements
  int n_rows_ = 0, n_cols_ = 0;   // R dimensions, when matrix_
  bool matrix_ = false;
  union {
    double real;
    int integer;
  } scalar_{};
};

// A named list of doubles and ints, made in one protected step; see the top
// of this file.  Elements are numbered from 0 in the order given.
class result_list {
 public:
  result_list(std::initializer_list<list_element> elements);

  // The memory of element k, for a routine that writes its values itself.
  double* doubles(std::size_t k) const { return REAL(VECTOR_ELT(list_, static_cast<R_xlen_t>(k))); }
  int* integers(std::size_t k) const {
    return INTEGER(VECTOR_ELT(list_, static_cast<R_xlen_t>(k)));
  }

  operator Rcpp::List() const { return list_; }

 private:
  static SEXP make(std::initializer_list<list_element> elements);
  static SEXP allocate(void* elements);

  Rcpp::List list_;
};

}  // namespace morvantiquelax

#endif
