// Preprocessor helpers that turn one row of the routine table
// (Morvantiquelax/routines.h) into a declaration, a signature string, a
// parameter list or an argument list.
//
// A row's parameters are written as (type, name) pairs; a routine has at most
// sixteen of them.
#ifndef MORVANTIQUELAX_PREPROCESSOR_H
#define MORVANTIQUELAX_PREPROCESSOR_H

#define MORVANTIQUELAX_PP_CAT(a, b) MORVANTIQUELAX_PP_CAT_(a, b)
#define MORVANTIQUELAX_PP_CAT_(a, b) a##b
#define MORVANTIQUELAX_PP_STR(...) MORVANTIQUELAX_PP_STR_(__VA_ARGS__)
#define MORVANTIQUELAX_PP_STR_(...) #__VA_ARGS__

// Number of arguments, 1 to 16.
#define MORVANTIQUELAX_PP_COUNT(...) \
  MORVANTIQUELAX_PP_COUNT_(__VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define MORVANTIQUELAX_PP_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, \
                                 a15, a16, n, ...)                                            \
  n

// MORVANTIQUELAX_PP_MAP(m, sep, x1, ..., xk) gives m(x1) sep() m(x2) ... sep() m(xk).
#define MORVANTIQUELAX_PP_MAP(m, sep, ...) \
  MORVANTIQUELAX_PP_CAT(MORVANTIQUELAX_PP_MAP_, MORVANTIQUELAX_PP_COUNT(__VA_ARGS__))(m, sep, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_1(m, s, x) m(x)
#define MORVANTIQUELAX_PP_MAP_2(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_1(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_3(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_2(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_4(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_3(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_5(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_4(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_6(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_5(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_7(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_6(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_8(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_7(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_9(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_8(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_10(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_9(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_11(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_10(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_12(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_11(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_13(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_12(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_14(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_13(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_15(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_14(m, s, __VA_ARGS__)
#define MORVANTIQUELAX_PP_MAP_16(m, s, x, ...) m(x) s() MORVANTIQUELAX_PP_MAP_15(m, s, __VA_ARGS__)

#define MORVANTIQUELAX_PP_COMMA() ,
#define MORVANTIQUELAX_PP_STRING_COMMA() ","

// Parts of a (type, name) pair.
#define MORVANTIQUELAX_PP_TYPE_(type, name) type
#define MORVANTIQUELAX_PP_NAME_(type, name) name
#define MORVANTIQUELAX_PP_TYPE(pair) MORVANTIQUELAX_PP_TYPE_ pair
#define MORVANTIQUELAX_PP_NAME(pair) MORVANTIQUELAX_PP_NAME_ pair
#define MORVANTIQUELAX_PP_TYPE_STRING(pair) MORVANTIQUELAX_PP_STR(MORVANTIQUELAX_PP_TYPE(pair))
#define MORVANTIQUELAX_PP_PARAMETER(pair) MORVANTIQUELAX_PP_TYPE_ pair MORVANTIQUELAX_PP_NAME_ pair

// From the pairs of one row:
//   "type1,type2"             the parameter types as the signature string writes them
//   type1 name1, type2 name2  a parameter list
//   type1, type2              the parameter types
//   name1, name2              the argument list
#define MORVANTIQUELAX_PP_TYPE_STRINGS(...) \
  MORVANTIQUELAX_PP_MAP(MORVANTIQUELAX_PP_TYPE_STRING, MORVANTIQUELAX_PP_STRING_COMMA, __VA_ARGS__)
#define MORVANTIQUELAX_PP_PARAMETERS(...) \
  MORVANTIQUELAX_PP_MAP(MORVANTIQUELAX_PP_PARAMETER, MORVANTIQUELAX_PP_COMMA, __VA_ARGS__)
#define MORVANTIQUELAX_PP_TYPES(...) \
  MORVANTIQUELAX_PP_MAP(MORVANTIQUELAX_PP_TYPE, MORVANTIQUELAX_PP_COMMA, __VA_ARGS__)
#define MORVANTIQUELAX_PP_NAMES(...) \
  MORVANTIQUELAX_PP_MAP(MORVANTIQUELAX_PP_NAME, MORVANTIQUELAX_PP_COMMA, __VA_ARGS__)

// The signature string of a routine, e.g. "double(*rgig1)(double,double,double)":
// the exact text under which the library's validator knows it.
#define MORVANTIQUELAX_SIGNATURE(name, result, ...) \
  MORVANTIQUELAX_PP_STR(result) "(*" #name ")(" MORVANTIQUELAX_PP_TYPE_STRINGS(__VA_ARGS__) ")"

// The native declaration of a routine.
#define MORVANTIQUELAX_DECLARE(name, result, ...) result name(MORVANTIQUELAX_PP_PARAMETERS(__VA_ARGS__));

// Family filter: after `#define MORVANTIQUELAX_WANT_<family> MORVANTIQUELAX_PP_PROBE`,
// MORVANTIQUELAX_PP_WANTED(<family>) gives 1; for any other family it gives 0.
#define MORVANTIQUELAX_PP_PROBE ~, 1,
#define MORVANTIQUELAX_PP_SECOND(...) MORVANTIQUELAX_PP_SECOND_(__VA_ARGS__, 0, )
#define MORVANTIQUELAX_PP_SECOND_(a, b, ...) b
#define MORVANTIQUELAX_PP_WANTED(family) \
  MORVANTIQUELAX_PP_SECOND(MORVANTIQUELAX_PP_CAT(MORVANTIQUELAX_WANT_, family))
// After `#define MORVANTIQUELAX_DEFINED_<family> MORVANTIQUELAX_PP_PROBE`,
// MORVANTIQUELAX_PP_DEFINED(<family>) gives 1; for any other family it gives 0.
#define MORVANTIQUELAX_PP_DEFINED(family) \
  MORVANTIQUELAX_PP_SECOND(MORVANTIQUELAX_PP_CAT(MORVANTIQUELAX_DEFINED_, family))
#define MORVANTIQUELAX_PP_NOT(condition) MORVANTIQUELAX_PP_CAT(MORVANTIQUELAX_PP_NOT_, condition)
#define MORVANTIQUELAX_PP_NOT_0 1
#define MORVANTIQUELAX_PP_NOT_1 0
#define MORVANTIQUELAX_PP_IF(condition, ...) MORVANTIQUELAX_PP_CAT(MORVANTIQUELAX_PP_IF_, condition)(__VA_ARGS__)
#define MORVANTIQUELAX_PP_IF_0(...)
#define MORVANTIQUELAX_PP_IF_1(...) __VA_ARGS__

#endif
