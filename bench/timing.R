# CPU seconds (user + system) per call of f(): f is repeated until at least
# `min_time` seconds were spent (or `max_reps` calls made).  CPU time rather
# than wall time, since the machine may be shared; every method timed with it
# runs on one thread (R's reference BLAS).
#   source("bench/timing.R"); per_call(function() rnorm(1e3))
per_call <- function(f, min_time = 0.3, max_reps = 1e5) {
  reps <- 1L
  repeat {
    st <- system.time(for (i in seq_len(reps)) f())
    t <- st[["user.self"]] + st[["sys.self"]]
    if (t >= min_time || reps >= max_reps) return(t / reps)
    reps <- if (t < 0.01) reps * 10L else as.integer(ceiling(reps * min_time / t * 1.1))
  }
}
