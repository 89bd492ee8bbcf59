# Independent R versions of the structural matrix tools, for reproducing
# their results in the tests.

# Complete orthogonal factor of an unpivoted Householder QR, with LAPACK's
# reflector convention: column j is mapped to beta e_j with
# beta = -sign(alpha) * norm (sign(0) taken as +), and a column that is already
# zero below the diagonal is left alone (identity reflector).
r_householder_q <- function(x) {
  m <- nrow(x)
  Q <- diag(m)
  if (m == 0) return(Q)
  for (j in seq_len(min(m - 1, ncol(x)))) {
    alpha <- x[j, j]
    below <- x[(j + 1):m, j]
    xnorm <- sqrt(sum(below^2))
    if (xnorm == 0) next
    beta <- -(if (alpha >= 0) 1 else -1) * sqrt(alpha^2 + xnorm^2)
    v <- c(rep(0, j - 1), 1, below / (alpha - beta))
    tau <- (beta - alpha) / beta
    H <- diag(m) - tau * tcrossprod(v)
    x <- H %*% x
    Q <- Q %*% H
  }
  Q
}

# Orthonormal basis of the complement of the column space of x.
r_complement <- function(x) {
  r_householder_q(x)[, ncol(x) + seq_len(nrow(x) - ncol(x)), drop = FALSE]
}

# Table of the 2^N sign patterns: row k holds +1 in column i when bit
# N-1-i of k is set, so column 1 follows the leading bit.
r_sign_table <- function(N) {
  k <- seq_len(2^N) - 1
  out <- matrix(-1, length(k), N)
  for (i in seq_len(N)) out[, i] <- ifelse((k %/% 2^(N - i)) %% 2 == 1, 1, -1)
  out
}

# Distance of the sign-adjusted candidate's inverse from the benchmark inverse.
r_wz_distance <- function(candidate, benchmark_inverse, weight, pattern) {
  E <- solve(pattern * candidate) - benchmark_inverse
  sum(diag(E %*% weight %*% t(E)))
}

r_wz2003 <- function(draws, benchmark) {
  H <- solve(benchmark)
  W <- crossprod(benchmark)
  table <- r_sign_table(nrow(benchmark))
  for (s in seq_len(dim(draws)[3])) {
    d <- apply(table, 1, function(p) r_wz_distance(draws[, , s], H, W, p))
    draws[, , s] <- table[which.min(d), ] * draws[, , s]
  }
  draws
}

# The row sampler, step by step; returns the draws and the final B.
r_rgennorm <- function(S, B, row_precisions, nu, restrictions, normalise = FALSE) {
  N <- dim(row_precisions)[1]
  T <- nu - N
  U <- lapply(seq_len(N), function(i) {
    Q <- restrictions[[i]] %*% row_precisions[, , i] %*% t(restrictions[[i]])
    chol(T * solve((Q + t(Q)) / 2))
  })
  out <- array(0, c(N, N, S))
  for (s in seq_len(S)) {
    for (i in seq_len(N)) {
      V <- restrictions[[i]]
      r <- nrow(V)
      w <- r_complement(t(B[-i, , drop = FALSE]))
      w1 <- t(w) %*% t(V) %*% t(U[[i]])
      w1n <- w1 / sqrt(sum(w1^2))
      W <- if (r == 1) w1n else cbind(t(w1n), r_complement(t(w1n)))
      z <- r_randn_fill(T + 1) / sqrt(T)
      beta <- sqrt(sum(z^2))
      if (runif(1) < 0.5) beta <- -beta
      if (r > 1) beta <- c(beta, r_randn_fill(r - 1) / sqrt(T))
      B[i, ] <- t(beta) %*% t(W) %*% U[[i]] %*% V
    }
    out[, , s] <- B
  }
  if (normalise) out <- r_wz2003(out, sign(diag(B)) * B)
  list(draws = out, B = B)
}

# ---- long and large calls, run in a child R process ------------------------------

# Starts fun(...) in a child R process with the package loaded, waits until it
# is inside the call, sends SIGINT after `after` seconds and returns the
# outcome: whether the call was still running when interrupted, whether the
# child ended within `grace` seconds, and the condition it ended with.  The
# grace is generous: on a loaded machine the child's R needs seconds to raise
# the interrupt and hand its result back, and a call that ignores the
# interrupt runs for minutes.
interrupt_child_call <- function(fun, args = list(), after = 1, grace = 30) {
  lib <- dirname(find.package("Morvantiquelax"))
  p <- callr::r_bg(function(lib, fun, args) {
    library(Morvantiquelax, lib.loc = lib)
    cat("running\n")
    flush(stdout())
    do.call(fun, args)
  }, args = list(lib = lib, fun = fun, args = args), stdout = "|", stderr = "|")
  on.exit(if (p$is_alive()) p$kill(), add = TRUE)
  output <- character()
  deadline <- Sys.time() + 60
  while (!any(output == "running") && p$is_alive() && Sys.time() < deadline) {
    p$poll_io(200)
    output <- c(output, p$read_output_lines())
  }
  Sys.sleep(after)
  running <- p$is_alive()
  p$interrupt()
  p$wait(grace * 1000)
  ended <- !p$is_alive()
  result <- if (ended) tryCatch(p$get_result(), error = identity) else NULL
  list(running = running, ended = ended,
       interrupted = inherits(result, "error") && inherits(result$parent, "interrupt"))
}

# Runs the functions in `calls` one after the other in one child R process,
# each with the arguments that `setup()` makes there, and interrupts each
# with SIGINT `after` seconds after it starts.  Returns, per call: whether it
# was still running when interrupted, whether it ended with R's interrupt
# condition, and the seconds from SIGINT to its end (Inf if it did not end
# within `grace` seconds).
interrupt_each_call <- function(calls, setup = function() list(), after = 1, grace = 10) {
  lib <- dirname(find.package("Morvantiquelax"))
  p <- callr::r_bg(function(lib, calls, setup) {
    library(Morvantiquelax, lib.loc = lib)
    data <- setup()
    for (name in names(calls)) {
      outcome <- tryCatch({
        cat("running", name, "\n")
        flush(stdout())
        do.call(calls[[name]], data)
        "completed"
      }, interrupt = function(e) "interrupted")
      tryCatch({
        cat(outcome, name, "\n")
        flush(stdout())
      }, interrupt = function(e) NULL)
    }
  }, args = list(lib = lib, calls = calls, setup = setup), stdout = "|", stderr = "|")
  on.exit(if (p$is_alive()) p$kill(), add = TRUE)
  output <- character()
  wait_for <- function(line, seconds) {
    deadline <- Sys.time() + seconds
    repeat {
      alive <- p$is_alive()
      p$poll_io(50)
      output <<- c(output, trimws(p$read_output_lines()))
      # A child that has ended has written everything it will.
      if (any(output == line) || !alive || Sys.time() > deadline) break
    }
    any(output == line)
  }
  lapply(setNames(nm = names(calls)), function(name) {
    wait_for(paste("running", name), 120)
    Sys.sleep(after)
    running <- !any(output == paste("completed", name))
    sent <- Sys.time()
    p$interrupt()
    ended <- wait_for(paste("interrupted", name), grace) || any(output == paste("completed", name))
    list(running = running, interrupted = any(output == paste("interrupted", name)),
         seconds = if (ended) as.numeric(difftime(Sys.time(), sent, units = "secs")) else Inf,
         child = if (p$is_alive()) "alive" else
           paste("ended with status", p$get_exit_status(), paste(p$read_error_lines(), collapse = " ")))
  })
}

# Runs `code` (text) in a child Rscript whose address space is limited to
# `limit_mb` megabytes, and returns list(value, error, peak_mb): the value of
# the last expression or the error message, and how much the resident peak
# grew during the call.
limited_child_call <- function(code, limit_mb = 1500, timeout = 120) {
  script <- tempfile(fileext = ".R")
  out <- tempfile(fileext = ".rds")
  log <- tempfile(fileext = ".txt")
  on.exit(unlink(c(script, out, log)), add = TRUE)
  writeLines(c(
    sprintf("suppressMessages(library(Morvantiquelax, lib.loc = %s))",
            deparse(dirname(find.package("Morvantiquelax")))),
    "hwm <- function() as.numeric(gsub('[^0-9]', '', grep('^VmHWM', readLines('/proc/self/status'), value = TRUE))) / 1024",
    "before <- hwm()",
    "res <- tryCatch(list(value = {", code, "}), error = function(e) list(error = conditionMessage(e)))",
    "res$peak_mb <- hwm() - before",
    sprintf("saveRDS(res, %s)", deparse(out))
  ), script)
  cmd <- sprintf("ulimit -v %d; exec %s --vanilla %s", as.integer(limit_mb * 1024),
                 shQuote(file.path(R.home("bin"), "Rscript")), shQuote(script))
  status <- suppressWarnings(system2("bash", c("-c", shQuote(cmd)), stdout = log, stderr = log,
                                     timeout = timeout))
  if (!file.exists(out)) {
    return(list(error = paste(c("child ended with status", status, readLines(log)), collapse = "\n")))
  }
  readRDS(out)
}

# The message with which `call` (text) fails in a child whose address space is
# limited to 1.5 GB (limited_child_call), and whether R's stream was left
# where set.seed put it.
limited_child_failure <- function(call) {
  res <- limited_child_call(paste(
    "set.seed(1); before <- .Random.seed;",
    "m <- tryCatch(", call, ", error = conditionMessage);",
    "list(message = m, stream_untouched = identical(before, .Random.seed))"))
  if (is.null(res$value)) list(message = res$error, stream_untouched = NA) else res$value
}
