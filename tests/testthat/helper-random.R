# Independent versions of the library's random procedures, written from their
# definitions, for reproducing draws in the tests.

# Standard normal fill of n values: polar method, pairs from uniforms on
# (0, 32767), an odd last value from uniforms on (0, 1).
r_randn_fill <- function(n) {
  out <- numeric(n)
  k <- 1
  while (k + 1 <= n) {
    repeat {
      u1 <- runif(1, 0, 32767)
      u2 <- runif(1, 0, 32767)
      p <- (u1 + u1) * 3.051850947599719e-05 - 1
      q <- (u2 + u2) * 3.051850947599719e-05 - 1
      s <- p * p + q * q
      if (s < 1) break
    }
    f <- sqrt((log(s) * -2) / s)
    out[k] <- p * f
    out[k + 1] <- q * f
    k <- k + 2
  }
  if (k == n) {
    repeat {
      p <- 2 * runif(1) - 1
      q <- 2 * runif(1) - 1
      s <- p * p + q * q
      if (s < 1) break
    }
    out[k] <- p * sqrt((log(s) * -2) / s)
  }
  out
}

# Gamma and chi-square variates from a 64-bit Mersenne Twister seeded with
# floor(u * 2^32) for one uniform u.  The generator and the gamma law are the
# C++ standard library's own (std::mt19937_64, std::gamma_distribution), so
# these two are compiled once per test run; the library writes the same
# algorithm out and must agree with them value for value.
.cpp_random <- new.env()
cpp_random <- function() {
  if (is.null(.cpp_random$gamma_from_seed)) {
    Rcpp::sourceCpp(code = '
      #include <Rcpp.h>
      #include <random>
      // [[Rcpp::export]]
      Rcpp::NumericVector gamma_from_seed(Rcpp::NumericVector seed, double shape, double scale) {
        Rcpp::NumericVector out(seed.size());
        for (R_xlen_t i = 0; i < seed.size(); ++i) {
          std::mt19937_64 engine((std::mt19937_64::result_type) seed[i]);
          std::gamma_distribution<double> g(shape, scale);
          out[i] = g(engine);
        }
        return out;
      }
      // [[Rcpp::export]]
      Rcpp::NumericVector chi2_from_seed(double seed, int n, double df) {
        std::mt19937_64 engine((std::mt19937_64::result_type) seed);
        std::gamma_distribution<double> g(df / 2.0, 2.0);
        Rcpp::NumericVector out(n);
        for (int i = 0; i < n; ++i) out[i] = g(engine);
        return out;
      }', env = .cpp_random)
  }
  .cpp_random
}

# The integer seed behind one uniform.
r_seed <- function() floor(runif(1) * 2^32)

# One gamma draw: consumes exactly one uniform.
r_gamma_draw <- function(shape, scale) {
  cpp_random()$gamma_from_seed(r_seed(), shape, scale)
}

# Chi-square fill: one uniform when df > 0, none otherwise.
r_chi2_fill <- function(n, df) {
  if (!isTRUE(df > 0)) return(rep(NaN, n))
  cpp_random()$chi2_from_seed(r_seed(), n, df)
}

# Library sum: even and odd positions summed separately, then added.
r_library_sum <- function(x) {
  idx <- seq_along(x)
  even <- 0
  odd <- 0
  for (i in idx) if (i %% 2 == 1) even <- even + x[i] else odd <- odd + x[i]
  even + odd
}

# The state of R's stream, for checking how many uniforms a call consumed.
stream_state <- function() get(".Random.seed", envir = globalenv())

# A header of the library (`relative` to src/), compiled on its own into a
# small program with `main_code` (C++ source text after the #include) and
# run; returns the program's output lines, or NULL when there is no source
# tree or compiler.  `defines` are extra compiler arguments (macros selecting
# a compiled form, instruction-set flags).
standalone_program <- function(relative, main_code, defines = character(0)) {
  header <- normalizePath(file.path(test_path(), "..", "..", "src", relative), mustWork = FALSE)
  cxx <- strsplit(trimws(system2(file.path(R.home("bin"), "R"), c("CMD", "config", "CXX17"),
                                 stdout = TRUE, stderr = FALSE)), " +")[[1]]
  if (!file.exists(header) || length(cxx) == 0 || !nzchar(cxx[1])) return(NULL)
  dir <- tempfile("standalone")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  src <- file.path(dir, "check.cpp")
  writeLines(c(sprintf('#include "%s"', header), main_code), src)
  exe <- file.path(dir, "check")
  cxx <- cxx[cxx != "ccache"]
  status <- suppressWarnings(system2(cxx[1], c(cxx[-1], "-std=gnu++17", "-O2", defines, src, "-o", exe),
                                     stdout = FALSE, stderr = FALSE))
  if (!identical(status, 0L)) return(NULL)
  system2(exe, stdout = TRUE)
}

# The gamma engine's header, compiled on its own into a small program that
# compares its block form (32 generators advanced together), its one-generator
# form and std::gamma_distribution on std::mt19937_64 over many seeds and
# shapes.  `defines` selects a compiled form of the block steps: e.g. with
# MORVANTIQUELAX_CLONES_UP_TO=0 the x86-64 baseline (the form picked on
# processors without AVX2), with -1 the portable one. Returns the
# program's output line "mismatches: N of M", or NULL when there is no source
# tree or compiler.
gamma_engine_check <- function(defines = character(0)) {
  standalone_program(file.path("univariate", "gamma_engine.h"), '
#include <cstdio>
using namespace morvantiquelax::gamma_engine;
int main() {
  long bad = 0, total = 0;
  for (double shape : {0.2, 0.9, 1.0, 1.7, 30.0}) {
    const gamma_shape p(shape);
    for (word r = 0; r < 4000; ++r) {
      seed_block<32> block;
      for (int l = 0; l < 32; ++l) block.seeds[l] = r * 2654435761u + 40503u * l;
      block.run();
      double unit[32];
      unit_gamma_block(block, 32, p, unit);
      for (int l = 0; l < 32; ++l) {
        seed_block<1> one;
        one.seeds[0] = block.seeds[l];
        one.run();
        lazy_engine engine(one, 0);
        normal_cache cache;
        const double single = gamma_variate(engine, cache, p, 2.5);
        std::mt19937_64 reference(block.seeds[l]);
        std::gamma_distribution<double> g(shape, 2.5);
        const double want = g(reference);
        if (single != want || unit[l] * 2.5 != want) ++bad;
        ++total;
      }
    }
  }
  std::printf("mismatches: %ld of %ld\\n", bad, total);
}', defines)
}
