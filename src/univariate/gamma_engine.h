// Gamma variates from a 64-bit Mersenne Twister seeded with one integer.
//
// The generator is std::mt19937_64 (fully defined by the C++ standard, seeding
// included).  The variate is Marsaglia and Tsang's method exactly as the GNU
// C++ library's std::gamma_distribution<double> runs it, together with that
// library's std::normal_distribution<double> (polar method, second value kept
// for the next call) and std::generate_canonical<double, 53> (one 64-bit
// output divided by 2^64).  Written out here, the values no longer depend on
// the C++ library the package is built with.
//
// A fresh generator is seeded for every variate (or every fill), and almost
// all the cost of a variate is the seeding recurrence: word i of the state is
//   w[i] = 6364136223846793005 * (w[i-1] ^ (w[i-1] >> 62)) + i,
// and output k < 156 of the first twist depends only on words k, k + 1 and
// k + 156.  A gamma variate needs three or four outputs, so only words up to
// about 160 are ever computed; the recurrences of several seeds are advanced
// together (they are independent), which lets the processor overlap them.
// Past the stored words the real engine takes over at the same position, so
// every output is the engine's own.
//
// Pure C++: no R or Armadillo types, so that this file can also be compiled on
// its own against the C++ library for comparison.
#ifndef MORVANTIQUELAX_GAMMA_ENGINE_H
#define MORVANTIQUELAX_GAMMA_ENGINE_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include "../include/vector_clones.h"

#if defined(MORVANTIQUELAX_X86_CLONES)
#include <immintrin.h>
#endif

namespace morvantiquelax {
namespace gamma_engine {

using word = std::uint64_t;

constexpr int middle = 156;         // the engine's middle distance
constexpr int low_words = 34;       // seed words 0 .. 33 are kept
constexpr int eager_outputs = 5;    // words 156 .. 160 are computed up front
constexpr int replayed_outputs = low_words - 1;  // outputs 0 .. 32 come from the seed words

inline word seed_step(word previous, word index) {
  return 6364136223846793005ULL * (previous ^ (previous >> 62)) + index;
}

// Output k (k < 156) of the first twist, tempered, from seed words k, k + 1
// and k + 156.
inline word first_twist_output(word wk, word wk1, word wkm) {
  constexpr word upper = ~word(0) << 31, lower = ~upper;
  const word y = (wk & upper) | (wk1 & lower);
  word z = wkm ^ (y >> 1) ^ ((y & 1) ? 0xb5026f5aa96619e9ULL : 0);
  z ^= (z >> 29) & 0x5555555555555555ULL;
  z ^= (z << 17) & 0x71d67fffeda60000ULL;
  z ^= (z << 37) & 0xfff7eee000000000ULL;
  z ^= z >> 43;
  return z;
}

// The vector forms (GCC's vector extension) are GCC's; other compilers take
// scalar loops.
#if defined(__GNUC__) && !defined(__clang__)
#define MORVANTIQUELAX_SEED_VECTORS 1
typedef word word8 __attribute__((vector_size(64)));
#endif

// Thirty-two seeding recurrences advanced together: the seeds in, words
// 0 .. low_words - 1 of each (low[i][lane]), words 156 .. 156 + eager_outputs
// - 1 (high[.][lane]) and the last of those (last[lane]) out.  Every variate
// needs the 160 steps up to word 160 (output k reads word k + 156); the steps
// of one seed form a chain, each waiting on the multiply before it, so the
// work is done across seeds, as many chains in flight as the registers hold,
// and its speed is the throughput of the 64-bit multiply:
//   - AVX-512 (x86-64-v4) multiplies eight 64-bit words in one instruction;
//   - AVX2 and SSE2 have no 64-bit lane multiply; with the multiplier's
//     halves as constants, a * m mod 2^64 is lo(a) lo(m) + ((hi(a) lo(m) +
//     lo(a) hi(m)) << 32), 32-bit multiplies of four (two) lanes, about ten
//     instructions a step, eight chains in flight;
//   - elsewhere the scalar multiply, sixteen chains interleaved.
// On x86-64 GNU/Linux with GCC 12 or later the three x86 forms are built and
// the one the processor runs is picked at the first call; elsewhere the
// portable form alone.
constexpr word seed_multiplier = 6364136223846793005ULL;

// The walk of every form, from the form's own MORVANTIQUELAX_SEED_LOAD (the
// seeds into its registers), _STEP(index) and _STORE(words out).
#define MORVANTIQUELAX_SEED_WALK()                                                           \
  do {                                                                                       \
    MORVANTIQUELAX_SEED_LOAD;                                                                \
    MORVANTIQUELAX_SEED_STORE(low[0]);                                                       \
    for (int i = 1; i < low_words; ++i) {                                                    \
      MORVANTIQUELAX_SEED_STEP(static_cast<word>(i));                                        \
      MORVANTIQUELAX_SEED_STORE(low[i]);                                                     \
    }                                                                                        \
    for (int i = low_words; i < middle; ++i) MORVANTIQUELAX_SEED_STEP(static_cast<word>(i)); \
    for (int i = 0; i < eager_outputs; ++i) {                                                \
      MORVANTIQUELAX_SEED_STEP(static_cast<word>(middle + i));                               \
      MORVANTIQUELAX_SEED_STORE(high[i]);                                                    \
    }                                                                                        \
    MORVANTIQUELAX_SEED_STORE(last);                                                         \
  } while (0)

// The portable form: scalar steps, sixteen chains at a time.
static inline void seed_run_32_scalar(const word* seeds, word (*low)[32], word (*high)[32],
                                      word* last) {
  constexpr int chains = 16;
  for (int g = 0; g < 32; g += chains) {
    word x[chains];
#define MORVANTIQUELAX_SEED_LOAD \
  for (int c = 0; c < chains; ++c) x[c] = seeds[g + c]
#define MORVANTIQUELAX_SEED_STEP(index) \
  for (int c = 0; c < chains; ++c) x[c] = seed_step(x[c], index)
#define MORVANTIQUELAX_SEED_STORE(out) \
  for (int c = 0; c < chains; ++c) (out)[g + c] = x[c]
    MORVANTIQUELAX_SEED_WALK();
#undef MORVANTIQUELAX_SEED_LOAD
#undef MORVANTIQUELAX_SEED_STEP
#undef MORVANTIQUELAX_SEED_STORE
  }
}

#if defined(MORVANTIQUELAX_X86_CLONES)
// The x86 forms.  Each function carries its own instruction set (the
// intrinsics of a set may only appear in a function built for it).
#if MORVANTIQUELAX_CLONES_UP_TO >= 2
__attribute__((target("arch=x86-64-v4"))) static void seed_run_32_v4(
    const word* seeds, word (*low)[32], word (*high)[32], word* last) {
  // Four named vectors, so that they stay in registers across the steps.
  word8 x0, x1, x2, x3;
#define MORVANTIQUELAX_SEED_LOAD    \
  std::memcpy(&x0, seeds, 64);      \
  std::memcpy(&x1, seeds + 8, 64);  \
  std::memcpy(&x2, seeds + 16, 64); \
  std::memcpy(&x3, seeds + 24, 64)
#define MORVANTIQUELAX_SEED_STEP(index)                 \
  do {                                                  \
    x0 = (x0 ^ (x0 >> 62)) * seed_multiplier + (index); \
    x1 = (x1 ^ (x1 >> 62)) * seed_multiplier + (index); \
    x2 = (x2 ^ (x2 >> 62)) * seed_multiplier + (index); \
    x3 = (x3 ^ (x3 >> 62)) * seed_multiplier + (index); \
  } while (0)
#define MORVANTIQUELAX_SEED_STORE(out) \
  do {                                 \
    std::memcpy((out), &x0, 64);       \
    std::memcpy((out) + 8, &x1, 64);   \
    std::memcpy((out) + 16, &x2, 64);  \
    std::memcpy((out) + 24, &x3, 64);  \
  } while (0)
  MORVANTIQUELAX_SEED_WALK();
#undef MORVANTIQUELAX_SEED_LOAD
#undef MORVANTIQUELAX_SEED_STEP
#undef MORVANTIQUELAX_SEED_STORE
}
#endif

#if MORVANTIQUELAX_CLONES_UP_TO >= 1
__attribute__((target("avx2"))) static void seed_run_32_avx2(const word* seeds, word (*low)[32],
                                                             word (*high)[32], word* last) {
  // The cross terms lo(a) hi(m) and hi(a) lo(m) of a lane, mod 2^32, come
  // from one 32-bit multiply of a by m with its halves swapped; their sum
  // moved to the upper half is (p << 32) + (p & upper half).  Two multiplies
  // a step instead of three: fewer where the processor has one vector
  // multiplier.
  constexpr int vectors = 8;  // 32 lanes, four to a vector
  const __m256i m_low = _mm256_set1_epi64x(static_cast<long long>(seed_multiplier & 0xffffffffULL));
  const __m256i m_swapped = _mm256_set1_epi64x(
      static_cast<long long>((seed_multiplier << 32) | (seed_multiplier >> 32)));
  const __m256i upper_half = _mm256_set1_epi64x(static_cast<long long>(0xffffffff00000000ULL));
  __m256i x[vectors];
#define MORVANTIQUELAX_SEED_LOAD                                                \
  for (int v = 0; v < vectors; ++v) {                                           \
    x[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(seeds + 4 * v)); \
  }
#define MORVANTIQUELAX_SEED_STEP(index)                                                    \
  do {                                                                                     \
    const __m256i add = _mm256_set1_epi64x(static_cast<long long>(index));                 \
    for (int v = 0; v < vectors; ++v) {                                                    \
      const __m256i t = _mm256_xor_si256(x[v], _mm256_srli_epi64(x[v], 62));               \
      const __m256i cross = _mm256_mullo_epi32(t, m_swapped);                              \
      x[v] = _mm256_add_epi64(                                                             \
          _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(t, m_low), add),              \
                           _mm256_slli_epi64(cross, 32)),                                  \
          _mm256_and_si256(cross, upper_half));                                            \
    }                                                                                      \
  } while (0)
#define MORVANTIQUELAX_SEED_STORE(out)                                    \
  for (int v = 0; v < vectors; ++v) {                                     \
    _mm256_storeu_si256(reinterpret_cast<__m256i*>((out) + 4 * v), x[v]); \
  }
  MORVANTIQUELAX_SEED_WALK();
#undef MORVANTIQUELAX_SEED_LOAD
#undef MORVANTIQUELAX_SEED_STEP
#undef MORVANTIQUELAX_SEED_STORE
}
#endif

// The baseline (SSE2, no 32-bit multiply of four lanes): the three
// multiplies, two lanes to a vector, all 32 lanes in flight (quicker than two
// passes of sixteen that would fit the sixteen registers).
static void seed_run_32_sse2(const word* seeds, word (*low)[32], word (*high)[32], word* last) {
  constexpr int vectors = 16;
  const __m128i m_low = _mm_set1_epi64x(static_cast<long long>(seed_multiplier & 0xffffffffULL));
  const __m128i m_high = _mm_set1_epi64x(static_cast<long long>(seed_multiplier >> 32));
  for (int g = 0; g < 32; g += 2 * vectors) {
    __m128i x[vectors];
#define MORVANTIQUELAX_SEED_LOAD                                                    \
  for (int v = 0; v < vectors; ++v) {                                               \
    x[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(seeds + g + 2 * v));    \
  }
#define MORVANTIQUELAX_SEED_STEP(index)                                                    \
  do {                                                                                     \
    const __m128i add = _mm_set1_epi64x(static_cast<long long>(index));                    \
    for (int v = 0; v < vectors; ++v) {                                                    \
      const __m128i t = _mm_xor_si128(x[v], _mm_srli_epi64(x[v], 62));                     \
      const __m128i cross = _mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(t, 32), m_low),     \
                                          _mm_mul_epu32(t, m_high));                       \
      x[v] = _mm_add_epi64(_mm_add_epi64(_mm_mul_epu32(t, m_low), _mm_slli_epi64(cross, 32)), \
                           add);                                                           \
    }                                                                                      \
  } while (0)
#define MORVANTIQUELAX_SEED_STORE(out)                                       \
  for (int v = 0; v < vectors; ++v) {                                        \
    _mm_storeu_si128(reinterpret_cast<__m128i*>((out) + g + 2 * v), x[v]);  \
  }
    MORVANTIQUELAX_SEED_WALK();
#undef MORVANTIQUELAX_SEED_LOAD
#undef MORVANTIQUELAX_SEED_STEP
#undef MORVANTIQUELAX_SEED_STORE
  }
}

// The form the processor runs: 2 AVX-512, 1 AVX2, 0 the baseline (never
// above MORVANTIQUELAX_CLONES_UP_TO).
inline int seed_form() {
  static const int form = [] {
#if MORVANTIQUELAX_CLONES_UP_TO >= 2
    if (__builtin_cpu_supports("x86-64-v4")) return 2;
#endif
#if MORVANTIQUELAX_CLONES_UP_TO >= 1
    if (__builtin_cpu_supports("avx2")) return 1;
#endif
    return 0;
  }();
  return form;
}
#endif

static void seed_run_32(const word* seeds, word (*low)[32], word (*high)[32], word* last) {
#if defined(MORVANTIQUELAX_X86_CLONES)
  switch (seed_form()) {
#if MORVANTIQUELAX_CLONES_UP_TO >= 2
    case 2:
      seed_run_32_v4(seeds, low, high, last);
      return;
#endif
#if MORVANTIQUELAX_CLONES_UP_TO >= 1
    case 1:
      seed_run_32_avx2(seeds, low, high, last);
      return;
#endif
    default:
      seed_run_32_sse2(seeds, low, high, last);
      return;
  }
#else
  seed_run_32_scalar(seeds, low, high, last);
#endif
}
#undef MORVANTIQUELAX_SEED_WALK

#if defined(MORVANTIQUELAX_SEED_VECTORS)

typedef double double8 __attribute__((vector_size(64)));

// Outputs 0 .. eager_outputs - 1 of 32 generators from their seed words, as
// uniforms on [0, 1) (see canonical below), eight lanes to a vector.  The
// conversion of a vector of 64-bit words to doubles rounds to nearest, as the
// scalar one does (one instruction with AVX-512).
MORVANTIQUELAX_VECTOR_CLONES
static void first_canonicals_32_vector(const word (*low)[32], const word (*high)[32],
                                       double (*c)[32]) {
  constexpr word upper = ~word(0) << 31, lower = ~upper;
  for (int k = 0; k < eager_outputs; ++k) {
    for (int g = 0; g < 32; g += 8) {
      word8 wk, wk1, wm;
      std::memcpy(&wk, low[k] + g, 64);
      std::memcpy(&wk1, low[k + 1] + g, 64);
      std::memcpy(&wm, high[k] + g, 64);
      const word8 y = (wk & upper) | (wk1 & lower);
      word8 z = wm ^ (y >> 1) ^ ((-(y & 1)) & 0xb5026f5aa96619e9ULL);
      z ^= (z >> 29) & 0x5555555555555555ULL;
      z ^= (z << 17) & 0x71d67fffeda60000ULL;
      z ^= (z << 37) & 0xfff7eee000000000ULL;
      z ^= z >> 43;
      double8 d = __builtin_convertvector(z, double8) / 18446744073709551616.0;
      d = d >= 1.0 ? 0x1.fffffffffffffp-1 : d;
      std::memcpy(c[k] + g, &d, 64);
    }
  }
}

#if defined(MORVANTIQUELAX_X86_CLONES)
// The same outputs where the processor has no conversion of 64-bit integer
// lanes to doubles (AVX2, SSE2): the halves hi and lo of a word are put in
// the mantissas of 2^84 + hi 2^32 and 2^52 + lo, and
//   (2^52 + lo) + ((2^84 + hi 2^32) - (2^84 + 2^52)) = hi 2^32 + lo
// has exact terms, so that its one rounding is the scalar conversion's.
// P is the intrinsics' prefix (_mm256, _mm), T and TD their integer and
// double vector types, S their width in bits, W their lanes.
#define MORVANTIQUELAX_CANONICALS_EMULATED(P, T, TD, S, W)                                      \
  do {                                                                                          \
    const T upper = P##_set1_epi64x(static_cast<long long>(~word(0) << 31));                    \
    const T lower = P##_set1_epi64x(static_cast<long long>(~(~word(0) << 31)));                 \
    const T one = P##_set1_epi64x(1);                                                           \
    const T mag = P##_set1_epi64x(static_cast<long long>(0xb5026f5aa96619e9ULL));               \
    const T t1 = P##_set1_epi64x(0x5555555555555555LL);                                         \
    const T t2 = P##_set1_epi64x(0x71d67fffeda60000LL);                                         \
    const T t3 = P##_set1_epi64x(static_cast<long long>(0xfff7eee000000000ULL));                \
    const T low32 = P##_set1_epi64x(0xffffffffLL);                                              \
    const T exp84 = P##_set1_epi64x(0x4530000000000000LL);                                      \
    const T exp52 = P##_set1_epi64x(0x4330000000000000LL);                                      \
    const TD offset = P##_set1_pd(19342813118337666422669312.0); /* 2^84 + 2^52 */              \
    const TD scale = P##_set1_pd(0x1p-64), below_one = P##_set1_pd(0x1.fffffffffffffp-1);       \
    for (int k = 0; k < eager_outputs; ++k) {                                                   \
      for (int g = 0; g < 32; g += W) {                                                         \
        const T wk = P##_loadu_si##S(reinterpret_cast<const T*>(low[k] + g));                   \
        const T wk1 = P##_loadu_si##S(reinterpret_cast<const T*>(low[k + 1] + g));              \
        const T wm = P##_loadu_si##S(reinterpret_cast<const T*>(high[k] + g));                  \
        const T y = P##_or_si##S(P##_and_si##S(wk, upper), P##_and_si##S(wk1, lower));          \
        const T odd =                                                                           \
            P##_and_si##S(P##_sub_epi64(P##_setzero_si##S(), P##_and_si##S(y, one)), mag);      \
        T z = P##_xor_si##S(wm, P##_xor_si##S(P##_srli_epi64(y, 1), odd));                      \
        z = P##_xor_si##S(z, P##_and_si##S(P##_srli_epi64(z, 29), t1));                         \
        z = P##_xor_si##S(z, P##_and_si##S(P##_slli_epi64(z, 17), t2));                         \
        z = P##_xor_si##S(z, P##_and_si##S(P##_slli_epi64(z, 37), t3));                         \
        z = P##_xor_si##S(z, P##_srli_epi64(z, 43));                                            \
        const TD hi =                                                                           \
            P##_sub_pd(P##_castsi##S##_pd(P##_or_si##S(P##_srli_epi64(z, 32), exp84)), offset); \
        const TD lo = P##_castsi##S##_pd(P##_or_si##S(P##_and_si##S(z, low32), exp52));         \
        P##_storeu_pd(c[k] + g, P##_min_pd(P##_mul_pd(P##_add_pd(lo, hi), scale), below_one));  \
      }                                                                                         \
    }                                                                                           \
  } while (0)

#if MORVANTIQUELAX_CLONES_UP_TO >= 1
__attribute__((target("avx2"))) static void first_canonicals_32_avx2(const word (*low)[32],
                                                                     const word (*high)[32],
                                                                     double (*c)[32]) {
  MORVANTIQUELAX_CANONICALS_EMULATED(_mm256, __m256i, __m256d, 256, 4);
}
#endif

static void first_canonicals_32_sse2(const word (*low)[32], const word (*high)[32],
                                     double (*c)[32]) {
  MORVANTIQUELAX_CANONICALS_EMULATED(_mm, __m128i, __m128d, 128, 2);
}
#undef MORVANTIQUELAX_CANONICALS_EMULATED
#endif

// Outputs 0 .. eager_outputs - 1 of the 32 generators of a block, in the form
// the processor runs.
static void first_canonicals_32(const word (*low)[32], const word (*high)[32], double (*c)[32]) {
#if defined(MORVANTIQUELAX_X86_CLONES)
  switch (seed_form()) {
    case 2:
      break;
#if MORVANTIQUELAX_CLONES_UP_TO >= 1
    case 1:
      first_canonicals_32_avx2(low, high, c);
      return;
#endif
    default:
      first_canonicals_32_sse2(low, high, c);
      return;
  }
#endif
  first_canonicals_32_vector(low, high, c);
}
#endif

// The seed words of Lanes generators, advanced side by side.  Lane l keeps
// words 0 .. low_words - 1 in low[.][l], words 156 .. 156 + eager_outputs - 1
// in high[.][l], and the last of those in last[l].
template <int Lanes>
struct seed_block {
  word low[low_words][Lanes];
  word high[eager_outputs][Lanes];
  word last[Lanes];
  word seeds[Lanes];

  void run() {
    if constexpr (Lanes == 32) {
      seed_run_32(seeds, low, high, last);
      return;
    }
    word x[Lanes];
    for (int l = 0; l < Lanes; ++l) low[0][l] = x[l] = seeds[l];
    for (int i = 1; i < low_words; ++i) {
      for (int l = 0; l < Lanes; ++l) low[i][l] = x[l] = seed_step(x[l], static_cast<word>(i));
    }
    for (int i = low_words; i < middle; ++i) {
      for (int l = 0; l < Lanes; ++l) x[l] = seed_step(x[l], static_cast<word>(i));
    }
    for (int i = 0; i < eager_outputs; ++i) {
      for (int l = 0; l < Lanes; ++l) {
        high[i][l] = x[l] = seed_step(x[l], static_cast<word>(middle + i));
      }
    }
    for (int l = 0; l < Lanes; ++l) last[l] = x[l];
  }
};

// The output sequence of std::mt19937_64 seeded with `seed`, read from one
// lane of a seed_block: the first outputs from the stored words, the next
// ones by continuing the recurrence, and from output replayed_outputs on from
// a real engine advanced to that point.
class lazy_engine {
 public:
  using result_type = word;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return ~word(0); }

  template <int Lanes>
  lazy_engine(const seed_block<Lanes>& block, int lane)
      : low_(&block.low[0][lane]),
        high_(&block.high[0][lane]),
        stride_(Lanes),
        x_(block.last[lane]),
        seed_(block.seeds[lane]) {}

  result_type operator()() {
    const int k = next_++;
    if (k < eager_outputs) {
      return first_twist_output(low_[k * stride_], low_[(k + 1) * stride_], high_[k * stride_]);
    }
    if (k < replayed_outputs) {
      x_ = seed_step(x_, static_cast<word>(middle + k));
      return first_twist_output(low_[k * stride_], low_[(k + 1) * stride_], x_);
    }
    if (!full_) {
      full_.reset(new std::mt19937_64(seed_));
      full_->discard(static_cast<unsigned long long>(k));
    }
    return (*full_)();
  }

 private:
  const word* low_;
  const word* high_;
  int stride_;
  word x_;  // the last seed word computed past the stored ones
  word seed_;
  int next_ = 0;
  std::unique_ptr<std::mt19937_64> full_;
};

// The floating-point steps below are evaluated as written: no multiply-add
// is fused (compilers may otherwise do so where the processor has such an
// instruction, e.g. under -march=native), so the values do not depend on the
// compiler's flags.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
#endif

// The 64-bit output is converted to the nearest double in two exact halves
// (one rounding, as the direct conversion), which avoids the data-dependent
// branch of an unsigned conversion on processors without one.
inline double to_double(word x) {
  return static_cast<double>(static_cast<std::int64_t>(x >> 32)) * 4294967296.0 +
         static_cast<double>(static_cast<std::int64_t>(x & 0xffffffffULL));
}

// A uniform on [0, 1) from one 64-bit output (generate_canonical<double, 53>).
template <class Engine>
inline double canonical(Engine& engine) {
  const double r = to_double(engine()) / 18446744073709551616.0;
  return r >= 1.0 ? std::nextafter(1.0, 0.0) : r;
}

// Standard normal by the polar method; of each pair the second value is
// returned first and the other kept for the next call.
struct normal_cache {
  double saved = 0.0;
  bool available = false;
};

template <class Engine>
inline double standard_normal(Engine& engine, normal_cache& cache) {
  if (cache.available) {
    cache.available = false;
    return cache.saved;
  }
  double x, y, r2;
  do {
    x = 2.0 * canonical(engine) - 1.0;
    y = 2.0 * canonical(engine) - 1.0;
    r2 = x * x + y * y;
  } while (r2 > 1.0 || r2 == 0.0);
  const double mult = std::sqrt(-2.0 * std::log(r2) / r2);
  cache.saved = x * mult;
  cache.available = true;
  return y * mult;
}

// Constants of a shape alpha > 0 (checked by the caller).  A shape below one
// is drawn as shape + 1 times a power of one more uniform.
struct gamma_shape {
  double alpha, malpha, a1, a2;
  explicit gamma_shape(double shape)
      : alpha(shape),
        malpha(shape < 1.0 ? shape + 1.0 : shape),
        a1(malpha - 1.0 / 3.0),
        a2(1.0 / std::sqrt(9.0 * a1)) {}
};

// The steps of the method: returns v, the variate being a1 * v for a shape of
// one or more, and u^(1 / alpha) * a1 * v with the uniform u stored in
// *extra for a shape below one.
template <class Engine>
inline double gamma_steps(Engine& engine, normal_cache& cache, const gamma_shape& p,
                          double* extra) {
  double u, v, n;
  do {
    do {
      n = standard_normal(engine, cache);
      v = 1.0 + p.a2 * n;
    } while (v <= 0.0);
    v = v * v * v;
    u = canonical(engine);
  } while (u > 1.0 - 0.0331 * n * n * n * n &&
           std::log(u) > (0.5 * n * n + p.a1 * (1.0 - v + std::log(v))));
  if (p.alpha != p.malpha) {
    do {
      u = canonical(engine);
    } while (u == 0.0);
    *extra = u;
  }
  return v;
}

// One variate with the given shape and scale beta > 0.
template <class Engine>
inline double gamma_variate(Engine& engine, normal_cache& cache, const gamma_shape& p,
                            double beta) {
  double u = 0.0;
  const double v = gamma_steps(engine, cache, p, &u);
  if (p.alpha == p.malpha) return p.a1 * v * beta;
  return std::pow(u, 1.0 / p.alpha) * p.a1 * v * beta;
}

// The logarithm of the same variate, with the scale given as log_beta: for
// variates or scales beyond the range of doubles.
template <class Engine>
inline double log_gamma_variate(Engine& engine, normal_cache& cache, const gamma_shape& p,
                                double log_beta) {
  double u = 0.0;
  const double v = gamma_steps(engine, cache, p, &u);
  const double log_unit = std::log(p.a1) + std::log(v) + log_beta;
  if (p.alpha == p.malpha) return log_unit;
  return std::log(u) / p.alpha + log_unit;
}

// The variates of shape p.alpha >= 1 and scale 1 (a1 * v in the method
// above) of lanes 0 .. count - 1 of a block.  In most lanes the normal comes
// from the first or second pair of uniforms and the first candidate is
// accepted; for those the steps are formed here without branching on the
// data, so that the work of different lanes overlaps.  Every other lane runs
// the method from the start.  A variate with scale beta is then unit * beta,
// the value the method returns.
template <int Lanes>
inline void unit_gamma_block(const seed_block<Lanes>& block, int count, const gamma_shape& p,
                             double* unit) {
  constexpr double below_one = 0x1.fffffffffffffp-1;  // nextafter(1, 0)
  // Pass by pass over the lanes: each pass is a run of independent
  // operations (logarithms, divisions, square roots), which the processor
  // pipelines, where one lane at a time would wait on each result.
  double y[Lanes], r2[Lanes], u[Lanes], mult[Lanes];
  bool pair_found[Lanes];
  double canonicals[eager_outputs][Lanes];
#if defined(MORVANTIQUELAX_SEED_VECTORS)
  if constexpr (Lanes == 32) {
    first_canonicals_32(block.low, block.high, canonicals);
  } else
#endif
  {
    for (int k = 0; k < eager_outputs; ++k) {
      for (int l = 0; l < count; ++l) {
        const word o = first_twist_output(block.low[k][l], block.low[k + 1][l], block.high[k][l]);
        const double r = to_double(o) / 18446744073709551616.0;
        canonicals[k][l] = r >= 1.0 ? below_one : r;
      }
    }
  }
  for (int l = 0; l < count; ++l) {
    double c[eager_outputs];
    for (int k = 0; k < eager_outputs; ++k) c[k] = canonicals[k][l];
    const double xa = 2.0 * c[0] - 1.0, ya = 2.0 * c[1] - 1.0;
    const double ra = xa * xa + ya * ya;
    const double xb = 2.0 * c[2] - 1.0, yb = 2.0 * c[3] - 1.0;
    const double rb = xb * xb + yb * yb;
    const bool first_pair = !(ra > 1.0 || ra == 0.0);
    const bool second_pair = !(rb > 1.0 || rb == 0.0);
    y[l] = first_pair ? ya : yb;
    r2[l] = first_pair ? ra : rb;
    u[l] = first_pair ? c[2] : c[4];
    pair_found[l] = first_pair || second_pair;
  }
  for (int l = 0; l < count; ++l) mult[l] = std::log(r2[l]);
  for (int l = 0; l < count; ++l) mult[l] = -2.0 * mult[l] / r2[l];
  for (int l = 0; l < count; ++l) mult[l] = pair_found[l] ? std::sqrt(mult[l]) : 0.0;
  for (int l = 0; l < count; ++l) {
    const double n = y[l] * mult[l];
    double v = 1.0 + p.a2 * n;
    bool accepted = pair_found[l] && v > 0.0 && p.alpha == p.malpha;
    v = v * v * v;
    if (accepted && u[l] > 1.0 - 0.0331 * n * n * n * n &&
        std::log(u[l]) > (0.5 * n * n + p.a1 * (1.0 - v + std::log(v)))) {
      accepted = false;
    }
    if (accepted) {
      unit[l] = p.a1 * v;
    } else {  // the method from the start
      lazy_engine engine(block, l);
      normal_cache cache;
      unit[l] = gamma_variate(engine, cache, p, 1.0);
    }
  }
}

#if defined(__clang__)
#pragma STDC FP_CONTRACT ON
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

// The integer seed taken from a uniform u on (0, 1): floor(u * 2^32).  For
// R's default generator this is exactly the 32-bit word behind u.
inline word seed_from_uniform(double u) {
  double s = std::floor(u * 4294967296.0);
  if (!(s >= 0.0)) s = 0.0;
  if (s > 4294967295.0) s = 4294967295.0;
  return static_cast<word>(s);
}

}  // namespace gamma_engine
}  // namespace morvantiquelax

#endif
