// The doors through which a routine reaches R (r_boundary.h): the interrupt
// check and named result lists.  unwind_protected itself lives with the
// interface's own unwind protection, in registration.cpp.
#include <Morvantiquelax/armadillo.h>

#include "r_boundary.h"

#include <R_ext/libextern.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

// R's interrupt flags, as R's own headers declare them (R_ext/GraphicsDevice.h).
extern "C" {
LibExtern Rboolean R_interrupts_suspended;
LibExtern int R_interrupts_pending;
}

namespace morvantiquelax {

void check_interrupt() {
  // As R_CheckUserInterrupt: nothing while R has interrupts suspended.
  if (R_interrupts_suspended) return;
  // Time limits and GUI events; an R error raised here (the time limit) goes
  // on as that error.  Where the platform's event processing hands an
  // interrupt to R itself (Windows), that goes on as R's interrupt.
  unwind_protected([] { R_ProcessEvents(); });
  // A pending interrupt is taken the way the routines have always taken it.
  if (R_interrupts_pending) Rcpp::checkUserInterrupt();
}

void list_element::shape(double n_rows, double n_cols) {
  const double int_max = static_cast<double>(INT_MAX);
  length_ = n_cols < 0.0 ? n_rows : n_rows * n_cols;
  if (n_cols < 0.0 || (n_cols == 1.0 && n_rows > int_max)) return;  // a plain vector
  if (n_rows > int_max || n_cols > int_max) {
    throw std::length_error("array dimensions cannot exceed INT_MAX");
  }
  matrix_ = true;
  n_rows_ = static_cast<int>(n_rows);
  n_cols_ = static_cast<int>(n_cols);
}

// The list, its names and every element (with its dimensions): all the R
// memory of the list, allocated under unwind protection.
SEXP result_list::allocate(void* data) {
  const auto& elements = *static_cast<const std::initializer_list<list_element>*>(data);
  const R_xlen_t count = static_cast<R_xlen_t>(elements.size());
  SEXP list = PROTECT(Rf_allocVector(VECSXP, count));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, count));
  R_xlen_t k = 0;
  for (const list_element& e : elements) {
    SET_STRING_ELT(names, k, Rf_mkChar(e.name_));
    SET_VECTOR_ELT(list, k, e.matrix_ ? Rf_allocMatrix(e.type_, e.n_rows_, e.n_cols_)
                                      : Rf_allocVector(e.type_, static_cast<R_xlen_t>(e.length_)));
    ++k;
  }
  Rf_setAttrib(list, R_NamesSymbol, names);
  UNPROTECT(2);
  return list;
}

// Allocates, then copies the values given; no R allocation after the first
// step, so nothing can be collected before the list is registered.
SEXP result_list::make(std::initializer_list<list_element> elements) {
  SEXP list = unwind_protected(&allocate, &elements);
  R_xlen_t k = 0;
  for (const list_element& e : elements) {
    SEXP value = VECTOR_ELT(list, k++);
    const std::size_t n = static_cast<std::size_t>(e.length_);
    if (e.kind_ == list_element::kind::scalar) {
      if (e.type_ == REALSXP) {
        REAL(value)[0] = e.scalar_.real;
      } else {
        INTEGER(value)[0] = e.scalar_.integer;
      }
    } else if (e.kind_ == list_element::kind::copy && n > 0) {
      void* to = e.type_ == REALSXP ? static_cast<void*>(REAL(value)) : INTEGER(value);
      std::memcpy(to, e.source_, n * (e.type_ == REALSXP ? sizeof(double) : sizeof(int)));
    }
  }
  return list;
}

result_list::result_list(std::initializer_list<list_element> elements) : list_(make(elements)) {}

}  // namespace morvantiquelax
