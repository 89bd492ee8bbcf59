// Vector code compiled for several instruction sets.
//
// A function marked MORVANTIQUELAX_VECTOR_CLONES is compiled, on x86-64
// GNU/Linux with GCC 12 or later, for AVX-512 (x86-64-v4), AVX2 and the
// baseline, and the loader picks the best the processor runs; elsewhere it
// is compiled once.  Pure preprocessor, so that the headers that use it can
// be compiled on their own.
#ifndef MORVANTIQUELAX_VECTOR_CLONES_H
#define MORVANTIQUELAX_VECTOR_CLONES_H

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12 && defined(__x86_64__) && \
    defined(__linux__) && defined(__GLIBC__)
#define MORVANTIQUELAX_VECTOR_CLONES \
  __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define MORVANTIQUELAX_VECTOR_CLONES
#endif

#endif
