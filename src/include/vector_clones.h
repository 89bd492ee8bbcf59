// Vector code compiled for several instruction sets.
//
// A function marked MORVANTIQUELAX_VECTOR_CLONES is compiled, on x86-64
// GNU/Linux with GCC 12 or later, for AVX-512 (x86-64-v4), AVX2 and the
// baseline, and the loader picks the best the processor runs; elsewhere it
// is compiled once.  Pure preprocessor, so that the headers that use it can
// be compiled on their own.
//
// MORVANTIQUELAX_CLONES_UP_TO is the highest form built: 2 AVX-512, 1 AVX2,
// 0 the x86-64 baseline, -1 the portable C++ that other processors (ARM,
// POWER, ...) run.  A build never sets it; it is lowered only to time or test
// the forms that other processors pick on one machine, e.g. by building with
// the compiler flag -DMORVANTIQUELAX_CLONES_UP_TO=1 (the AVX2 forms where the
// processor has AVX-512).  MORVANTIQUELAX_X86_CLONES is defined where forms
// for several x86-64 instruction sets are built.
#ifndef MORVANTIQUELAX_VECTOR_CLONES_H
#define MORVANTIQUELAX_VECTOR_CLONES_H

#if !defined(MORVANTIQUELAX_CLONES_UP_TO)
#define MORVANTIQUELAX_CLONES_UP_TO 2
#endif

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12 && defined(__x86_64__) && \
    defined(__linux__) && defined(__GLIBC__) && MORVANTIQUELAX_CLONES_UP_TO >= 0
#define MORVANTIQUELAX_X86_CLONES 1
#endif

#if defined(MORVANTIQUELAX_X86_CLONES) && MORVANTIQUELAX_CLONES_UP_TO >= 2
#define MORVANTIQUELAX_VECTOR_CLONES \
  __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#elif defined(MORVANTIQUELAX_X86_CLONES) && MORVANTIQUELAX_CLONES_UP_TO == 1
#define MORVANTIQUELAX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MORVANTIQUELAX_VECTOR_CLONES
#endif

#endif
