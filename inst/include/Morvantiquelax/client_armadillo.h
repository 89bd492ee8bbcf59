// Armadillo arrays as arguments and results of the typed client functions
// (Morvantiquelax/client.h): copied into R double vectors, matrices and
// arrays, small ones into R objects kept from call to call, and written back
// into the caller's array where the routine writes in place.
#ifndef MORVANTIQUELAX_CLIENT_ARMADILLO_H
#define MORVANTIQUELAX_CLIENT_ARMADILLO_H

#include <Morvantiquelax/armadillo.h>
#include <Morvantiquelax/client.h>

namespace Morvantiquelax {
namespace detail {

inline bool same_dims(SEXP old, std::initializer_list<arma::uword> dims) {
  SEXP dim = Rf_getAttrib(old, R_DimSymbol);
  if (TYPEOF(dim) != INTSXP || XLENGTH(dim) != static_cast<R_xlen_t>(dims.size())) return false;
  const int* d = INTEGER(dim);
  for (arma::uword n : dims) {
    if (static_cast<arma::uword>(*d++) != n) return false;
  }
  return true;
}

// A vector, matrix or cube: the R object has its elements in the same order.
template <typename Array>
struct array_converter : through_rcpp<Array> {
  static bool keep(const Array& x) { return x.n_elem <= reusable_size; }
  static constexpr bool written_in_place = true;
  static void write_back(Array& x, SEXP written) {
    const R_xlen_t n = std::min<R_xlen_t>(Rf_xlength(written), static_cast<R_xlen_t>(x.n_elem));
    if (n > 0) std::copy(REAL(written), REAL(written) + n, x.memptr());
  }

 protected:
  static SEXP filled(SEXP out, const Array& x) {
    if (x.n_elem > 0) std::copy(x.memptr(), x.memptr() + x.n_elem, REAL(out));
    return out;
  }
  // `old` holds as many doubles as x and has the dimensions `dims` (none for
  // a vector): x is copied into it.
  static bool refill_into(SEXP old, const Array& x, std::initializer_list<arma::uword> dims) {
    if (x.n_elem > reusable_size || TYPEOF(old) != REALSXP ||
        XLENGTH(old) != static_cast<R_xlen_t>(x.n_elem)) {
      return false;
    }
    if (dims.size() == 0 ? ATTRIB(old) != R_NilValue : !same_dims(old, dims)) return false;
    filled(old, x);
    return true;
  }
};

template <>
struct converter<arma::vec> : array_converter<arma::vec> {
  static SEXP to_r(const arma::vec& x) {
    return filled(Rf_allocVector(REALSXP, static_cast<R_xlen_t>(x.n_elem)), x);
  }
  static bool refill(SEXP old, const arma::vec& x) { return refill_into(old, x, {}); }
  static arma::vec from_r(SEXP x) {
    return arma::vec(REAL(x), static_cast<arma::uword>(Rf_xlength(x)));
  }
};

template <>
struct converter<arma::mat> : array_converter<arma::mat> {
  static SEXP to_r(const arma::mat& x) {
    return filled(Rf_allocMatrix(REALSXP, static_cast<int>(x.n_rows), static_cast<int>(x.n_cols)),
                  x);
  }
  static bool refill(SEXP old, const arma::mat& x) {
    return refill_into(old, x, {x.n_rows, x.n_cols});
  }
};

template <>
struct converter<arma::cube> : array_converter<arma::cube> {
  static SEXP to_r(const arma::cube& x) {
    return filled(Rf_alloc3DArray(REALSXP, static_cast<int>(x.n_rows), static_cast<int>(x.n_cols),
                                  static_cast<int>(x.n_slices)),
                  x);
  }
  static bool refill(SEXP old, const arma::cube& x) {
    return refill_into(old, x, {x.n_rows, x.n_cols, x.n_slices});
  }
};

// A list of matrices.
template <>
struct converter<arma::field<arma::mat>> : through_rcpp<arma::field<arma::mat>> {
  static SEXP to_r(const arma::field<arma::mat>& x) {
    SEXP out = PROTECT(Rf_allocVector(VECSXP, static_cast<R_xlen_t>(x.n_elem)));
    for (arma::uword i = 0; i < x.n_elem; ++i) SET_VECTOR_ELT(out, i, converter<arma::mat>::to_r(x(i)));
    UNPROTECT(1);
    return out;
  }
};

}  // namespace detail
}  // namespace Morvantiquelax

#endif
