// Single draws of the routines that draw vectors: for each, a form that takes
// doubles and returns one double, for loops of single draws in C++.
//
//   MORVANTIQUELAX_SINGLE_DRAW(family, name, (type, parameter), ...)
//
// The form draws exactly what the routine draws for a vector of one element,
// with the same checks and messages.  (Routines whose parameters and result
// are all doubles, rgig1 for one, are their own single draw.)  The library
// implements each as morvantiquelax::<name>_single; <Morvantiquelax.h> gives it
// to clients as the overload Morvantiquelax::<name>(double, ...).  No include
// guard: define MORVANTIQUELAX_SINGLE_DRAW, include the file, undefine the
// macro.

#ifndef MORVANTIQUELAX_SINGLE_DRAW
#error "define MORVANTIQUELAX_SINGLE_DRAW(family, name, ...) before including this table"
#endif

// rtnormcpp(mean, sd, lower, upper) for one element: one draw of N(mean, sd^2)
// restricted to [lower, upper].
MORVANTIQUELAX_SINGLE_DRAW(univariate, rtnormcpp, (double, mean), (double, sd), (double, lower),
                           (double, upper))

// rig2(1, numerator, df): one draw numerator / X, X ~ chi-square(df).
MORVANTIQUELAX_SINGLE_DRAW(univariate, rig2, (double, numerator), (double, df))
