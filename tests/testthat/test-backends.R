# Parallel chains on the backends of the future framework that the README
# names.  future.seed = TRUE gives each chain its own L'Ecuyer-CMRG stream
# derived from set.seed(), and every draw of the package comes from R's
# stream, so the chains must be the same value for value on every backend.
# Each backend runs in a child R process with a time limit, so that a worker
# that never answers fails the test instead of stalling the suite.

# Two chains of a small Gibbs sampler for a positive mean (truncated normal)
# with a normal-gamma prior (GIG variates) and an inverse-gamma noise
# variance; each chain returns its draws and the process it ran in.
backend_chain <- function(id) {
  y <- c(0.8, 1.4, 0.3, 2.1, 1.1, 0.6)
  mu <- 1; s2 <- 1; psi <- 1
  out <- matrix(0, 25, 3)
  for (it in 1:25) {
    prec <- length(y) / s2 + 1 / psi
    mu <- Morvantiquelax::rtnormcpp(sum(y) / s2 / prec, 1 / sqrt(prec), 0, Inf)
    s2 <- Morvantiquelax::rig2(1, sum((y - mu)^2) + 1, length(y) + 2)
    psi <- Morvantiquelax::rgig1(0, mu^2, 1)  # shape 1/2: GIG(1/2 - 1/2, mu^2, 1)
    out[it, ] <- c(mu, s2, psi)
  }
  list(draws = out, pid = Sys.getpid())
}
environment(backend_chain) <- globalenv()

# Runs the two chains under the plan that `setup` (a string of R code) sets,
# in a fresh R process, and returns what the chains returned and that
# process's id.
run_backend <- function(setup, timeout = 180) {
  callr::r(function(setup, chain) {
    # Workers started by any backend find the package where this process does.
    Sys.setenv(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))
    eval(parse(text = setup))
    on.exit({
      future::plan(future::sequential)
      if (requireNamespace("mirai", quietly = TRUE)) try(mirai::daemons(0), silent = TRUE)
    }, add = TRUE)
    # With the generator named: mirai's daemons() switch this session's
    # generator to L'Ecuyer-CMRG, so a bare set.seed() would seed another
    # stream on that backend than on the others.
    set.seed(20261217, kind = "L'Ecuyer-CMRG")
    res <- future.apply::future_lapply(1:2, chain, future.seed = TRUE,
                                       future.packages = "Morvantiquelax")
    list(chains = res, main = Sys.getpid())
  }, args = list(setup = setup, chain = backend_chain), libpath = .libPaths(), timeout = timeout)
}

backends <- list(
  list(name = "sequential", package = "future",
       setup = "future::plan(future::sequential)"),
  list(name = "multisession", package = "future",
       setup = "future::plan(future::multisession, workers = 2)"),
  list(name = "future.callr::callr", package = "future.callr",
       setup = "future::plan(future.callr::callr, workers = 2)"),
  list(name = "future.mirai::mirai_multisession", package = "future.mirai",
       setup = "future::plan(future.mirai::mirai_multisession, workers = 2)"),
  list(name = "cluster, 2 workers on localhost", package = "future",
       setup = "future::plan(future::cluster, workers = 2)")
)

reference <- NULL
for (b in backends) {
  test_that(paste("two chains give the same draws on the backend:", b$name), {
    skip_if_not_installed("callr")
    skip_if_not_installed("future.apply")
    skip_if_not_installed(b$package)
    got <- run_backend(b$setup)
    draws <- lapply(got$chains, `[[`, "draws")
    pids <- vapply(got$chains, `[[`, 0L, "pid")
    if (b$name == "sequential") {
      expect_identical(pids, rep(got$main, 2))
      expect_false(identical(draws[[1]], draws[[2]]))  # one stream per chain
      expect_true(all(is.finite(unlist(draws)) & unlist(draws) > 0))
      reference <<- draws
    } else {
      skip_if(is.null(reference), "the sequential reference did not run")
      expect_false(any(pids == got$main))  # the chains ran in the backend's workers
      expect_identical(draws, reference)
    }
  })
}
