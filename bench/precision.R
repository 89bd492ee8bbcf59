# Time per draw of x ~ N(P^-1 b, P^-1) for a precision P given in three forms,
# as an MCMC step needs it: the precision changes between draws, so every
# method factorises anew.
#
# 1. Tridiagonal P (diagonal d, constant off-diagonal c):
#   linear  : rmvnorm1_precision_sampler(b, d, c)
#   sparse  : Matrix::bandSparse precision, Matrix::Cholesky, two solves
#   dense   : dense matrix, chol(), forwardsolve / backsolve (n <= 4000)
# 2. Dense P, k = 200 and 1000: rmvnorm_precision(b, P) against the best
#    plain-R route, R <- chol(P) and backsolve / forwardsolve (same BLAS and
#    LAPACK, whichever R uses; printed below).
# 3. Block-tridiagonal P (T periods of k x k blocks), T = 500, k = 10 and
#    T = 2000, k = 3: rmvnorm_block_precision(b, D, S) against the sparse
#    Matrix route (assembly of the dsCMatrix from the blocks, then
#    Matrix::Cholesky(P, LDL = FALSE) and its solves with the permutation),
#    and against the arithmetic floor: rnorm(k T) plus T dense k x k
#    Cholesky factorisations in C++ (a small kernel compiled here with Rcpp,
#    hand-written and LAPACK's dpotrf per block; the faster counts).
#    Then the memory of one draw with T = 10^5, k = 5 (peak resident memory
#    of a child R process, before and during the call).
#
# Run from the repository root after the tests have built ./lib:
#   Rscript bench/precision.R
# BENCH_GOALS_ONLY=1 skips the tridiagonal size table at the end;
# BENCH_SECTIONS=dense,block,memory (any of them) runs only those sections of
# 2 and 3 (and the tridiagonal goal row only when it includes "tridiagonal").
.libPaths(c("lib", .libPaths()))
source("tools/deps.R")  # quiet installs of what is missing, outside ./lib
install_missing("Matrix")
suppressPackageStartupMessages({
  library(Morvantiquelax)
  library(Matrix)
})

sparse_draw <- function(b, d, c) {
  n <- length(d)
  Q <- bandSparse(n, k = 0:1, diagonals = list(d, rep(c, n - 1)), symmetric = TRUE)
  L <- Cholesky(Q, perm = FALSE, LDL = FALSE)          # Q = L L'
  y <- solve(L, b, system = "L")                       # L y = b
  as.vector(solve(L, y + rnorm(n), system = "Lt"))     # L' x = y + e
}

dense_draw <- function(b, d, c) {
  n <- length(d)
  Q <- diag(d, n)
  Q[cbind(2:n, 1:(n - 1))] <- c
  Q[cbind(1:(n - 1), 2:n)] <- c
  R <- chol(Q)                                         # Q = R'R, R = L'
  backsolve(R, forwardsolve(R, b, upper.tri = TRUE, transpose = TRUE) + rnorm(n))
}

source("bench/timing.R")  # per_call(): CPU seconds per call

# The three methods agree on the same normal values (checked once, small n).
local({
  n <- 50; d <- runif(n, 2.5, 4); c <- -1; b <- rnorm(n)
  set.seed(1); e_draw <- sparse_draw(b, d, c)
  set.seed(1); f_draw <- dense_draw(b, d, c)
  stopifnot(isTRUE(all.equal(e_draw, f_draw)))
  # the library's own normal values differ from rnorm's, so compare moments instead
  Q <- diag(d); Q[abs(row(Q) - col(Q)) == 1] <- c
  draws <- replicate(4000, c(rmvnorm1_precision_sampler(b, d, c)))
  stopifnot(max(abs(rowMeans(draws) - solve(Q, b))) < 0.1)
})

sections <- strsplit(Sys.getenv("BENCH_SECTIONS", "tridiagonal,dense,block,memory"), ",")[[1]]
source("bench/cpu.R")
cat(cpu_description(), "\n")
cat(sprintf("%s; BLAS: %s; LAPACK: %s\n", R.version.string, extSoftVersion()[["BLAS"]],
            La_library()))
cat("load average at start:", readLines("/proc/loadavg", warn = FALSE), "\n\n")

# The goal row: one draw at T = 10^6 against rnorm(T), the floor for T
# normal values; best of seven interleaved runs.
if ("tridiagonal" %in% sections) local({
  T <- 1e6
  d <- runif(T, 2.5, 4)
  b <- rnorm(T)
  t_lin <- t_rnorm <- Inf
  for (r in 1:7) {
    t_lin <- min(t_lin, system.time(for (i in 1:5) rmvnorm1_precision_sampler(b, d, -1))[["elapsed"]] / 5)
    t_rnorm <- min(t_rnorm, system.time(for (i in 1:5) rnorm(T))[["elapsed"]] / 5)
  }
  cat(sprintf("rmvnorm1_precision_sampler, T = 1e6: %.1f ms; rnorm(T): %.1f ms; ratio %.2f (goal <= 2)\n\n",
              1e3 * t_lin, 1e3 * t_rnorm, t_lin / t_rnorm))
})
# ---- dense and block-tridiagonal precisions ------------------------------------------

# CPU seconds per call of each function in `fs`, measured side by side:
# `rounds` rounds, each timing every function in turn for at least `min_time`
# seconds.  Returns a rounds x length(fs) matrix.
side_by_side <- function(fs, rounds = 7, min_time = 0.4) {
  reps <- vapply(fs, function(f) {
    t <- per_call(f, min_time = 0.1)
    max(1, ceiling(min_time / t))
  }, 0)
  out <- matrix(NA_real_, rounds, length(fs), dimnames = list(NULL, names(fs)))
  for (r in seq_len(rounds)) {
    for (j in seq_along(fs)) {
      f <- fs[[j]]
      st <- system.time(for (i in seq_len(reps[j])) f())
      out[r, j] <- (st[["user.self"]] + st[["sys.self"]]) / reps[j]
    }
  }
  out
}

# "median (min to max)" of per-round ratios a / b.
ratio_text <- function(a, b) {
  r <- a / b
  sprintf("%.2f (%.2f to %.2f)", median(r), min(r), max(r))
}
ms <- function(t) sprintf("%.3g ms", 1e3 * median(t))

# Compiled here, for the floors: T Cholesky factorisations of k x k blocks
# (copies of the slices of D; lapack = FALSE: a left-looking loop that keeps
# four entries of a column in registers, the library's own scheme; TRUE:
# LAPACK's dpotrf per block), and LAPACK's dpotrf of a copy of a dense
# matrix, from its lower or its upper triangle.
if (any(c("dense", "block") %in% sections)) {
  Sys.setenv(PKG_LIBS = "$(LAPACK_LIBS) $(BLAS_LIBS) $(FLIBS)")
  floors <- new.env()
  Rcpp::sourceCpp(env = floors, code = '
    #include <Rcpp.h>
    #include <R_ext/Lapack.h>
    #include <cmath>
    #include <vector>
    // [[Rcpp::export]]
    double cholesky_blocks(Rcpp::NumericVector D, int k, int T, bool lapack) {
      std::vector<double> a(static_cast<size_t>(k) * k);
      double check = 0.0;
      for (int t = 0; t < T; ++t) {
        const double* d = D.begin() + static_cast<size_t>(t) * k * k;
        for (int i = 0; i < k * k; ++i) a[i] = d[i];
        if (lapack) {
          int info = 0;
          F77_CALL(dpotrf)("L", &k, a.data(), &k, &info FCONE);
        } else {
          for (int j = 0; j < k; ++j) {
            double* lj = a.data() + j * k;
            int i = j;
            for (; i + 4 <= k; i += 4) {
              double a0 = lj[i], a1 = lj[i + 1], a2 = lj[i + 2], a3 = lj[i + 3];
              for (int m = 0; m < j; ++m) {
                const double l = a[j + m * k];
                const double* lm = a.data() + m * k + i;
                a0 -= lm[0] * l; a1 -= lm[1] * l; a2 -= lm[2] * l; a3 -= lm[3] * l;
              }
              lj[i] = a0; lj[i + 1] = a1; lj[i + 2] = a2; lj[i + 3] = a3;
            }
            for (; i < k; ++i) {
              double s = lj[i];
              for (int m = 0; m < j; ++m) s -= a[i + m * k] * a[j + m * k];
              lj[i] = s;
            }
            const double s = std::sqrt(lj[j]), inverse = 1.0 / s;
            lj[j] = s;
            for (int r = j + 1; r < k; ++r) lj[r] *= inverse;
          }
        }
        check += a[k * k - 1];
      }
      return check;
    }
    // [[Rcpp::export]]
    double potrf_copy(Rcpp::NumericMatrix P, std::string uplo) {
      const int k = P.nrow();
      std::vector<double> a(P.begin(), P.end());
      int info = 0;
      F77_CALL(dpotrf)(uplo.c_str(), &k, a.data(), &k, &info FCONE);
      return a[0] + info;
    }')
  floor_kernel <- floors$cholesky_blocks
}

if ("dense" %in% sections) local({
  cat("Dense precision: rmvnorm_precision(b, P) against R <- chol(P) and triangular solves\n")
  # plain-R routes: the mean part and the draw, by backsolve or forwardsolve
  r_backsolve <- function(b, P) {
    R <- chol(P)                                        # P = R'R
    backsolve(R, backsolve(R, b, transpose = TRUE) + rnorm(length(b)))
  }
  r_forwardsolve <- function(b, P) {
    R <- chol(P)
    backsolve(R, forwardsolve(R, b, upper.tri = TRUE, transpose = TRUE) + rnorm(length(b)))
  }
  for (k in c(200, 1000)) {
    set.seed(k)
    X <- matrix(rnorm(2 * k * k), 2 * k)
    P <- crossprod(X) / k + diag(k)
    b <- rnorm(k)
    # the three give the same law; with R's normals the two R routes agree
    set.seed(1); a1 <- r_backsolve(b, P)
    set.seed(1); a2 <- r_forwardsolve(b, P)
    stopifnot(isTRUE(all.equal(a1, a2)))
    t <- side_by_side(list(library = function() rmvnorm_precision(b, P),
                           backsolve = function() r_backsolve(b, P),
                           forwardsolve = function() r_forwardsolve(b, P),
                           chol = function() chol(P),
                           dpotrf_L = function() floors$potrf_copy(P, "L"),
                           dpotrf_U = function() floors$potrf_copy(P, "U")),
                      rounds = if (k == 1000) 7 else 9)
    best <- pmin(t[, "backsolve"], t[, "forwardsolve"])
    cat(sprintf("  k = %4d: library %s, best R route %s (backsolve %s, forwardsolve %s);\n",
                k, ms(t[, "library"]), ms(best), ms(t[, "backsolve"]), ms(t[, "forwardsolve"])))
    cat(sprintf("            ratio library / best R route %s (goal <= 0.7); of the best times %.2f\n",
                ratio_text(t[, "library"], best), min(t[, "library"]) / min(best)))
    cat(sprintf(paste0("            of which: chol(P) alone %s; LAPACK dpotrf of a copy in C++, ",
                       "lower triangle (the library's) %s, upper (R's chol) %s, ratio %s\n"),
                ms(t[, "chol"]), ms(t[, "dpotrf_L"]), ms(t[, "dpotrf_U"]),
                ratio_text(t[, "dpotrf_L"], t[, "dpotrf_U"])))
    # The floor of the method: the factorisation (dpotrf of a copy, k^3 / 3
    # multiply-adds) and two triangular solves (k^2 each, under 1 % of it at
    # these k, left out).
    cat(sprintf("            floor (dpotrf of the lower triangle) %s; ratio library / floor %s\n",
                ms(t[, "dpotrf_L"]), ratio_text(t[, "library"], t[, "dpotrf_L"])))
  }
  cat("\n")
})

if (any(c("block", "memory") %in% sections)) {
  # A block-tridiagonal precision of a TVP regression's states: diagonal
  # blocks X_t X_t' + 2 I (k x k), blocks -I below the diagonal.
  block_case <- function(T, k, seed = 1) {
    set.seed(seed)
    D <- array(0, c(k, k, T))
    for (t in seq_len(T)) {
      x <- rnorm(k)
      D[, , t] <- tcrossprod(x) + diag(2, k)
    }
    D[, , T] <- D[, , T] - diag(1, k)  # the last state has one neighbour
    S <- array(-diag(k), c(k, k, T - 1))
    list(b = rnorm(k * T), D = D, S = S)
  }
}

if ("block" %in% sections) local({
  cat("Block-tridiagonal precision: rmvnorm_block_precision(b, D, S)\n")
  # The Matrix route: assembly of the sparse symmetric precision from the
  # blocks (upper triangle; the index pattern is computed once, the values
  # are read on every draw), sparse Cholesky with its fill-reducing
  # permutation, then the solves with the permutation.
  matrix_pattern <- function(k, T) {
    up <- which(upper.tri(diag(k), diag = TRUE), arr.ind = TRUE)
    per <- (seq_len(T) - 1) * k
    di <- rep(up[, 1], T) + rep(per, each = nrow(up))
    dj <- rep(up[, 2], T) + rep(per, each = nrow(up))
    dpos <- rep(up[, 1] + (up[, 2] - 1) * k, T) + rep((seq_len(T) - 1) * k * k, each = nrow(up))
    full <- as.matrix(expand.grid(r = seq_len(k), c = seq_len(k)))
    per1 <- (seq_len(T - 1) - 1) * k
    # P[t, t + 1] = S_t', entry (c, r) of S_t at row r, column c of the block
    si <- rep(full[, "c"], T - 1) + rep(per1, each = k * k)
    sj <- rep(full[, "r"], T - 1) + rep(per1 + k, each = k * k)
    spos <- rep(full[, "r"] + (full[, "c"] - 1) * k, T - 1) + rep((seq_len(T - 1) - 1) * k * k, each = k * k)
    list(i = c(di, si), j = c(dj, sj), dpos = dpos, spos = spos, n = k * T)
  }
  assemble <- function(pat, D, S) {
    Matrix::sparseMatrix(i = pat$i, j = pat$j, x = c(D[pat$dpos], S[pat$spos]),
                         dims = c(pat$n, pat$n), symmetric = TRUE)
  }
  matrix_route <- function(pat, b, D, S, e = rnorm(length(b))) {
    P <- assemble(pat, D, S)
    L <- Cholesky(P, LDL = FALSE)                      # P = Pm' L L' Pm
    y <- solve(L, solve(L, b, system = "P"), system = "L")
    as.vector(solve(L, solve(L, y + e, system = "Lt"), system = "Pt"))
  }
  # The same with the symbolic analysis kept from one draw to the next
  # (Matrix's update()), for information.
  matrix_update_route <- function(pat, L0, b, D, S) {
    L <- update(L0, assemble(pat, D, S))
    y <- solve(L, solve(L, b, system = "P"), system = "L")
    as.vector(solve(L, solve(L, y + rnorm(length(b)), system = "Lt"), system = "Pt"))
  }
  for (case in list(c(T = 500, k = 10), c(T = 2000, k = 3))) {
    T <- case[["T"]]; k <- case[["k"]]
    bc <- block_case(T, k)
    pat <- matrix_pattern(k, T)
    P <- assemble(pat, bc$D, bc$S)
    # the Matrix route is a draw of the same law: with e = 0 both give the mean
    mu <- as.vector(solve(P, bc$b))
    stopifnot(isTRUE(all.equal(matrix_route(pat, bc$b, bc$D, bc$S, e = 0), mu)))
    set.seed(3); x <- rmvnorm_block_precision(bc$b, bc$D, bc$S)
    stopifnot(length(x) == k * T)
    L0 <- Cholesky(P, LDL = FALSE)
    t <- side_by_side(list(
      library = function() rmvnorm_block_precision(bc$b, bc$D, bc$S),
      matrix = function() matrix_route(pat, bc$b, bc$D, bc$S),
      matrix_update = function() matrix_update_route(pat, L0, bc$b, bc$D, bc$S),
      rnorm = function() rnorm(k * T),
      chol_loop = function() floor_kernel(bc$D, k, T, FALSE),
      chol_lapack = function() floor_kernel(bc$D, k, T, TRUE)))
    floor_t <- t[, "rnorm"] + pmin(t[, "chol_loop"], t[, "chol_lapack"])
    cat(sprintf("  T = %d, k = %d: library %s; Matrix route %s (with update() %s)\n",
                T, k, ms(t[, "library"]), ms(t[, "matrix"]), ms(t[, "matrix_update"])))
    cat(sprintf("    ratio library / Matrix route %s (goal <= 0.2); / Matrix with update() %s\n",
                ratio_text(t[, "library"], t[, "matrix"]),
                ratio_text(t[, "library"], t[, "matrix_update"])))
    cat(sprintf("    floor: rnorm(k T) %s + T factorisations %s (loop %s, dpotrf %s)\n",
                ms(t[, "rnorm"]), ms(pmin(t[, "chol_loop"], t[, "chol_lapack"])),
                ms(t[, "chol_loop"]), ms(t[, "chol_lapack"])))
    cat(sprintf("    ratio library / floor %s (goal <= 3)\n", ratio_text(t[, "library"], floor_t)))
  }
  cat("\n")
})

if ("memory" %in% sections) local({
  # In a child R process: peak resident memory (VmHWM) after the arguments
  # are made, and after one draw; a dense kT x kT matrix would take
  # (kT)^2 * 8 bytes.
  T <- 1e5; k <- 5
  code <- sprintf('
    .libPaths(c("lib", .libPaths())); suppressMessages(library(Morvantiquelax))
    hwm <- function() as.numeric(sub("[^0-9]*([0-9]+).*", "\\\\1",
                                     grep("VmHWM", readLines("/proc/self/status"), value = TRUE))) / 1024
    T <- %d; k <- %d
    set.seed(1)
    D <- array(diag(2.5, k), c(k, k, T)); S <- array(-diag(k), c(k, k, T - 1)); b <- rnorm(k * T)
    invisible(gc()); before <- hwm()
    cpu <- function(t) t[["user.self"]] + t[["sys.self"]]
    first <- cpu(system.time(x <- rmvnorm_block_precision(b, D, S)))
    after <- hwm()
    again <- min(replicate(5, cpu(system.time(rmvnorm_block_precision(b, D, S)))))
    cat(sprintf("%%.1f %%.1f %%.3f %%.3f %%d\\n", before, after, first, again, length(x)))', T, k)
  out <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)), stdout = TRUE)
  v <- as.numeric(strsplit(tail(out, 1), " ")[[1]])
  cat(sprintf(paste0("Memory, T = %d, k = %d (%d values): peak resident memory %.1f MB with the ",
                     "arguments (%.1f MB of blocks), %.1f MB after the draw (+%.1f MB);\n",
                     "  CPU time of the first draw %.3f s, of later draws %.3f s (best of 5); ",
                     "rnorm(k T) %.3f s;\n  a dense kT x kT precision would take %.0f GB\n\n"),
              T, k, v[5], v[1], (2 * T - 1) * k * k * 8 / 2^20, v[2], v[2] - v[1], v[3], v[4],
              min(replicate(5, system.time(rnorm(k * T))[["user.self"]])), (k * T)^2 * 8 / 2^30))
})
cat("load average at end:", readLines("/proc/loadavg", warn = FALSE), "\n\n")
if (identical(Sys.getenv("BENCH_GOALS_ONLY"), "1") || !("tridiagonal" %in% sections)) {
  quit(save = "no")
}

sizes <- c(1e3, 4e3, 1e4, 1e5, 1e6)
dense_max <- 4000
set.seed(2024)
rows <- lapply(sizes, function(n) {
  d <- runif(n, 2.5, 4)
  c <- -1
  b <- rnorm(n)
  t_lin <- per_call(function() rmvnorm1_precision_sampler(b, d, c), min_time = 0.5)
  t_sp <- per_call(function() sparse_draw(b, d, c), min_time = 0.5)
  t_de <- if (n <= dense_max) per_call(function() dense_draw(b, d, c), min_time = 0.2) else NA
  data.frame(n = n, linear_ms = 1e3 * t_lin, sparse_ms = 1e3 * t_sp, dense_ms = 1e3 * t_de,
             sparse_over_linear = t_sp / t_lin, dense_over_linear = t_de / t_lin,
             linear_ns_per_elem = 1e9 * t_lin / n)
})
tab <- do.call(rbind, rows)

cat("CPU time per draw (ms) and ratios to rmvnorm1_precision_sampler\n")
print(format(tab, digits = 3), row.names = FALSE)

slope <- function(t) unname(coef(lm(log(t) ~ log(tab$n)))[2])
cat(sprintf("\nlog-log slope of time against n: linear %.2f, sparse %.2f",
            slope(tab$linear_ms), slope(tab$sparse_ms)))
dn <- !is.na(tab$dense_ms)
if (sum(dn) >= 2) {
  cat(sprintf(", dense %.2f (n <= %d)",
              unname(coef(lm(log(tab$dense_ms[dn]) ~ log(tab$n[dn])))[2]), dense_max))
}
cat("\n(1 = linear cost; 3 = cubic)\n")
