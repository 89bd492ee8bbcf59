test_that("the registered entry points are exactly the routine table", {
  # The routine table's 46 rows, the registration of the C-callables, and the
  # entry points of the R functions.
  routines <- getDLLRegisteredRoutines("Morvantiquelax")$.Call
  expect_length(routines, 59)
  expect_equal(names(routines)[c(1, 18, 31:47)],
               c("_Morvantiquelax_orthogonal_complement_matrix_QK", "_Morvantiquelax_rtnormcpp",
                 "_Morvantiquelax_sample_variances_normal_gamma",
                 "_Morvantiquelax_sample_log_volatility", "_Morvantiquelax_rgig_n",
                 "_Morvantiquelax_rmvnorm_precision", "_Morvantiquelax_rmvnorm_block_precision",
                 "_Morvantiquelax_rtnormcpp_sds", "_Morvantiquelax_rmvnorm1_precision_sampler_n",
                 "_Morvantiquelax_rmvnorm_block_precision_n", "_Morvantiquelax_sample_tvp_states",
                 "_Morvantiquelax_sample_sv_parameters", "_Morvantiquelax_sample_sv",
                 "_Morvantiquelax_sample_regression_coefficients", "_Morvantiquelax_rmatnorm",
                 "_Morvantiquelax_rwishart", "_Morvantiquelax_rinvwishart", "_Morvantiquelax_rmniw",
                 "_Morvantiquelax_RcppExport_registerCCallable"))
  expect_equal(names(routines)[48:59], r_function_entries)
  expect_equal(routines[["_Morvantiquelax_rtmvnorm"]]$numParameters, 7)
  # A plain-vector entry draws what its routine's entry point draws.
  for (call in list(list("rtnormcpp", 1:3, 1, 0, 2), list("rig2", 4, 2, 3),
                    list("rgig_n", 4, c(0.5, -1), 1, 2),
                    list("rmvnorm1_precision_sampler", c(1, 2), c(2, 2), -0.5),
                    list("rmvnorm_precision", c(1, 2), matrix(c(2, 1, 1, 2), 2), 1),
                    list("rmvnorm_block_precision", c(1, 2, 3), array(c(2, 2, 2), c(1, 1, 3)),
                         array(c(-1, 0.5), c(1, 1, 2))),
                    list("rtnormcpp_sds", 1:3, c(1, 2, 0.5), 0, 2))) {
    args <- call[-1]
    set.seed(5)
    matrix_form <- do.call(.Call, c(list(routines[[paste0("_Morvantiquelax_", call[[1]])]]), args))
    set.seed(5)
    vector_form <- do.call(.Call, c(list(routines[[paste0("_Morvantiquelax_", call[[1]], "_vector")]]),
                                    args))
    expect_identical(vector_form, c(matrix_form), label = call[[1]])
  }
})

# ---- entry points ---------------------------------------------------------------

test_that("R refuses a wrong argument count before entering the library", {
  routines <- getDLLRegisteredRoutines("Morvantiquelax")$.Call
  for (r in routines) {
    n <- r$numParameters
    for (k in setdiff(c(n - 1, n + 1), -1)) {
      args <- c(list(r$name), rep(list(NULL), k), list(PACKAGE = "Morvantiquelax"))
      expect_error(do.call(.Call, args),
                   sprintf("Incorrect number of arguments (%d), expecting %d for '%s'",
                           k, n, r$name), fixed = TRUE)
    }
  }
})

test_that("only the registered names are found", {
  # Bare routine names are not entry points.
  expect_error(.Call("rtnormcpp", 0, 1, -Inf, Inf, PACKAGE = "Morvantiquelax"),
               "not available for .Call() for package \"Morvantiquelax\"", fixed = TRUE)
  expect_error(.Call("rtnormcpp", 0, 1, -Inf, Inf), "not in load table")
  # The library exports the C++ symbol of norm_rej, but dynamic lookup is off.
  expect_false(is.loaded("_Z8norm_rejdd", PACKAGE = "Morvantiquelax"))
  expect_error(getNativeSymbolInfo("_Z8norm_rejdd", PACKAGE = "Morvantiquelax"))
  expect_false(is.loaded("R_init_Morvantiquelax", PACKAGE = "Morvantiquelax"))
  expect_true(is.loaded("_Morvantiquelax_rtnormcpp", PACKAGE = "Morvantiquelax"))
})

test_that("a failing routine's message reaches R exactly, with no prefix", {
  err <- tryCatch(.Call(`_Morvantiquelax_rtnormcpp`, 0, 1, 1, 1), error = identity)
  expect_identical(conditionMessage(err), "lower bound must be smaller than upper bound")
  expect_s3_class(err, "simpleError")
  # Conversion failures alike; the cube message keeps both line breaks.
  err <- tryCatch(.Call(`_Morvantiquelax_normalisation_wz2003`, diag(2), diag(2)),
                  error = identity)
  expect_identical(conditionMessage(err),
                   "Error converting object to arma::Cube<T>:\nInput array must have exactly 3 dimensions.\n")
})

test_that("an R error raised while converting an argument continues unchanged, % included", {
  # A list-of-matrices argument is converted with as.list in the global
  # environment; an error raised there is R's own and passes through as it is.
  msg <- "100%d of %s failed %%"
  registerS3method("as.list", "morvantiquelax_probe",
                   function(x, ...) stop(msg, call. = FALSE))
  probe <- structure(1, class = "morvantiquelax_probe")
  B <- diag(2)
  args <- list(1L, B, array(1, c(2, 2, 1)), 1L, probe, TRUE)
  err <- tryCatch(do.call(.Call, c(list(`_Morvantiquelax_rgennorm`), args)), error = identity)
  expect_identical(conditionMessage(err), msg)
  # The same through the C-callable: the guarded body hands back a long-jump
  # sentinel, which the client resumes into the same R error.
  err <- tryCatch(do.call(client_call, c(list("_Morvantiquelax_rgennorm"), args)),
                  error = identity)
  expect_identical(conditionMessage(err), msg)
  expect_identical(B, diag(2))
})

test_that("calls after the same seed repeat; a failed call leaves the stream alone", {
  set.seed(11)
  first <- list(rtnormcpp(1:3, 2, 0, Inf), norm_rej(-1, 1))
  set.seed(11)
  expect_identical(list(rtnormcpp(1:3, 2, 0, Inf), norm_rej(-1, 1)), first)

  set.seed(12)
  before <- stream_state()
  expect_error(.Call(`_Morvantiquelax_rtnormcpp`, 1:3, 1, c(0, 0, 0), c(1, 1, 0)))
  expect_error(.Call(`_Morvantiquelax_rtnormcpp`, 1:3, "a", 0, 1))
  expect_error(.Call(`_Morvantiquelax_rig2`, -1L, 1, 2), "n must be non-negative")
  expect_identical(stream_state(), before)
})

test_that("an interrupted routine raises R's interrupt and keeps the draws it made", {
  skip_on_os("windows")
  skip_if_not_installed("callr")
  client <- client_library()
  # norm_rej on [5.99, Inf) accepts about one normal in 1e9 (after
  # set.seed(5), none of the first 1e8 normals of R's generator lies there); it
  # polls for an interrupt once every 65536 draws.  A child R process sends
  # itself SIGINT while the routine spins, once through .Call and once through
  # the C-callable.
  child <- callr::r(function(client) {
    library(Morvantiquelax)
    dyn.load(client)
    interrupt_soon <- function() {
      system(sprintf("(sleep 0.4; kill -INT %d) >/dev/null 2>&1 &", Sys.getpid()))
    }
    set.seed(5)
    interrupt_soon()
    cond <- tryCatch(.Call("_Morvantiquelax_norm_rej", 5.99, Inf, PACKAGE = "Morvantiquelax"),
                     interrupt = function(e) e)
    seed_after_call <- .Random.seed
    interrupt_soon()
    object <- .Call("client_call", "_Morvantiquelax_norm_rej", list(5.99, Inf), PACKAGE = "client")
    list(cond = class(cond), seed = seed_after_call, object = object)
  }, args = list(client = client), timeout = 60)
  expect_identical(child$cond, c("interrupt", "condition"))
  expect_identical(child$object, structure("", class = "interrupted-error"))
  # The saved stream sits a whole number of polling blocks after the seed.
  set.seed(5)
  blocks <- 0
  while (!identical(stream_state(), child$seed) && blocks < 5000) {
    rnorm(65536)
    blocks <- blocks + 1
  }
  expect_identical(stream_state(), child$seed)
  expect_gt(blocks, 0)
})

# ---- C-callables ------------------------------------------------------------------

test_that("a C-callable returns a try-error object instead of raising", {
  cases <- list(
    list(args = list(1:3, 1, c(0, 0), c(1, 1)),
         msg = "lower must be a row vector or have the same number of rows as mean"),
    list(args = list(0, 1, 1, 1), msg = "lower bound must be smaller than upper bound"),
    list(args = list(0, c(1, 2), 0, 1), msg = "Expecting a single value: [extent=2]."),
    list(args = list("x", 1, 0, 1),
         msg = "Not compatible with requested type: [type=character; target=double].")
  )
  for (case in cases) {
    res <- do.call(client_call, c(list("_Morvantiquelax_rtnormcpp"), case$args))
    expect_identical(res, structure(case$msg, class = "try-error",
                                    condition = simpleError(case$msg)))
  }
})

test_that("a C-callable draws from R's stream like its entry point", {
  set.seed(21)
  direct <- client_call("_Morvantiquelax_rtnormcpp", c(0, 5), 2, -Inf, Inf)
  after_direct <- runif(1)
  set.seed(21)
  expect_identical(direct, matrix(rnorm(2, c(0, 5), 2), ncol = 1))
  expect_identical(runif(1), after_direct)
})

test_that("the validator knows exactly the 46 signatures", {
  signatures <- c(
    "arma::mat(*orthogonal_complement_matrix_QK)(const arma::mat&)",
    "arma::rowvec(*normalisation_wz2003_s)(const arma::mat&,const arma::mat&,const arma::mat&,const arma::mat&)",
    "arma::cube(*normalisation_wz2003)(arma::cube&,const arma::mat&)",
    "arma::cube(*rgennorm)(const int,arma::mat&,const arma::cube&,const int&,const arma::field<arma::mat>&,const bool)",
    "double(*univar_rgig_newapproach1)(double,double,double,double)",
    "double(*rgig1)(double,double,double)",
    "arma::mat(*qr_sign_cpp)(const arma::mat&)",
    "arma::mat(*rhaar1)(const int&)",
    "arma::vec(*rig2)(const int,const double,const double)",
    "Rcpp::List(*cholesky_tridiagonal)(const arma::vec&,const double&)",
    "arma::vec(*forward_algorithm)(const arma::vec&,const arma::vec&,const arma::vec&)",
    "arma::vec(*backward_algorithm)(const arma::vec&,const arma::vec&,const arma::vec&)",
    "arma::vec(*rmvnorm1_precision_sampler)(const arma::vec&,const arma::vec&,const double&)",
    "double(*norm_rej)(const double,const double)",
    "double(*unif_rej)(const double,const double)",
    "double(*halfnorm_rej)(const double,const double)",
    "double(*exp_rej)(const double,const double)",
    "arma::vec(*rtnormcpp)(const arma::vec&,const double,const arma::vec&,const arma::vec&)",
    "arma::mat(*rtmvnorm)(const arma::mat&,const arma::mat&,const arma::mat&,const arma::mat&,const arma::mat&,const arma::mat&,const arma::uword)",
    "void(*validate_dimensions)(const Eigen::MatrixXd&,const Eigen::VectorXd&,const Eigen::VectorXd&,const Eigen::MatrixXd&,const Eigen::VectorXd&)",
    "Eigen::MatrixXd(*symmetrise)(const Eigen::MatrixXd&)",
    "Eigen::MatrixXd(*transform_constraint_matrix)(const Eigen::MatrixXd&,const Eigen::MatrixXd&)",
    "Eigen::VectorXd(*transform_constraint_offset)(const Eigen::MatrixXd&,const Eigen::VectorXd&,const Eigen::VectorXd&)",
    "Eigen::VectorXd(*transform_initial_point)(const Eigen::MatrixXd&,const Eigen::VectorXd&,const Eigen::VectorXd&)",
    "Rcpp::List(*get_next_linear_hit_time)(const Eigen::VectorXd&,const Eigen::VectorXd&,const Eigen::MatrixXd&,const Eigen::VectorXd&,int)",
    "bool(*verify_constraints)(const Eigen::VectorXd&,const Eigen::MatrixXd&,const Eigen::VectorXd&)",
    "Eigen::VectorXd(*reflect_velocity)(const Eigen::VectorXd&,const Eigen::VectorXd&)",
    "Eigen::VectorXd(*sample_next)(const Eigen::VectorXd&,int,const Eigen::MatrixXd&,const Eigen::VectorXd&)",
    "Eigen::MatrixXd(*rtmvnorm_hmc)(int,const Eigen::VectorXd&,const Eigen::MatrixXd&,const Eigen::VectorXd&,const Eigen::MatrixXd&,const Eigen::VectorXd&,int)",
    "Rcpp::List(*sample_variances_horseshoe)(const arma::vec,arma::vec&,double&,arma::vec&,double&)",
    "Rcpp::List(*sample_variances_normal_gamma)(const arma::vec,arma::vec&,double&,double&,const arma::vec,const double,const double,const bool,const double)",
    "Rcpp::List(*sample_log_volatility)(const arma::mat&,const arma::mat&,const arma::vec&,const arma::vec&,const arma::vec&,const arma::vec&,const arma::vec&,const double)",
    "arma::vec(*rgig_n)(const int,const arma::vec&,const arma::vec&,const arma::vec&)",
    "arma::mat(*rmvnorm_precision)(const arma::vec&,const arma::mat&,const arma::uword)",
    "arma::vec(*rmvnorm_block_precision)(const arma::vec&,const arma::cube&,const arma::cube&)",
    "arma::vec(*rtnormcpp_sds)(const arma::vec&,const arma::vec&,const arma::vec&,const arma::vec&)",
    "arma::mat(*rmvnorm1_precision_sampler_n)(const arma::vec&,const arma::vec&,const double&,const arma::uword)",
    "arma::mat(*rmvnorm_block_precision_n)(const arma::vec&,const arma::cube&,const arma::cube&,const arma::uword)",
    "arma::cube(*sample_tvp_states)(const arma::mat&,const arma::cube&,const arma::cube&,const arma::mat&,const arma::vec&,const arma::mat&,const arma::uword)",
    "Rcpp::List(*sample_sv_parameters)(const arma::mat&,const arma::vec&,const arma::vec&,const arma::vec&,const arma::vec&,const arma::mat&,const arma::mat&,const arma::mat&,const bool,const arma::vec&,const arma::vec&)",
    "Rcpp::List(*sample_sv)(const arma::mat&,const arma::mat&,const arma::vec&,const arma::vec&,const arma::vec&,const arma::vec&,const arma::mat&,const arma::mat&,const arma::mat&,const bool,const arma::vec&,const arma::vec&,const double,const arma::vec&,const bool)",
    "Rcpp::List(*sample_regression_coefficients)(const arma::field<arma::mat>&,const arma::mat&,const arma::mat&,const arma::field<arma::mat>&,const arma::field<arma::mat>&,const bool,const arma::uword,const int)",
    "arma::cube(*rmatnorm)(const arma::uword,const arma::mat&,const arma::mat&,const arma::mat&,const bool,const bool)",
    "arma::cube(*rwishart)(const arma::uword,const double,const arma::mat&)",
    "arma::cube(*rinvwishart)(const arma::uword,const double,const arma::mat&)",
    "Rcpp::List(*rmniw)(const arma::uword,const arma::mat&,const arma::mat&,const arma::mat&,const double)"
  )
  expect_length(unique(signatures), 46)
  for (s in signatures) expect_identical(client_validate(s), 1L, label = s)
  expect_identical(client_validate("double(*rgig1)(double, double,double)"), 0L)
  expect_identical(client_validate(""), 0L)
  expect_identical(client_validate("double(*rgig1)(double,double,double) "), 0L)
  expect_identical(client_validate("double(*rgig1)(double,double)"), 0L)
})

test_that("every routine's C-callable is published under its entry point's name", {
  routines <- getDLLRegisteredRoutines("Morvantiquelax")$.Call
  names <- setdiff(names(routines), c("_Morvantiquelax_RcppExport_registerCCallable",
                                      r_function_entries))
  expect_length(names, 46)
  for (nm in c(names, "_Morvantiquelax_RcppExport_validate")) {
    expect_true(client_lookup(nm), label = nm)
  }
  # The R functions' own entry points are not part of the C++ interface.
  for (nm in r_function_entries) expect_error(client_lookup(nm), "not provided", label = nm)
  # Calling the registration again is harmless and returns NULL.
  expect_null(.Call(`_Morvantiquelax_RcppExport_registerCCallable`))
  # A C-callable that is not one of the routines is not provided.
  expect_error(client_lookup("_Morvantiquelax_no_such_routine"), "not provided")
  expect_error(client_lookup("_Morvantiquelax_RcppExport_registerCCallable"), "not provided")
})

# ---- argument and result conversion -----------------------------------------------

test_that("scalar parameters take exactly one value of a coercible type", {
  rt <- function(...) .Call(`_Morvantiquelax_rtnormcpp`, ...)
  nr <- function(...) .Call(`_Morvantiquelax_norm_rej`, ...)
  cases <- list(
    list(quote(rt(0, "a", -Inf, Inf)),
         "Not compatible with requested type: [type=character; target=double]."),
    list(quote(rt(0, list(1), -Inf, Inf)),
         "Not compatible with requested type: [type=list; target=double]."),
    list(quote(rt(0, c(1, 2), -Inf, Inf)), "Expecting a single value: [extent=2]."),
    list(quote(rt(0, numeric(0), -Inf, Inf)), "Expecting a single value: [extent=0]."),
    list(quote(nr(NULL, 1)), "Expecting a single value: [extent=0]."),
    list(quote(nr(c("a", "b"), 1)), "Expecting a single value: [extent=2]."),
    # int and bool scalars of a routine still to come: the conversions run
    # before its body.
    list(quote(.Call(`_Morvantiquelax_rgennorm`, "a", diag(2), array(1, c(2, 2, 1)), 1L,
                     list(diag(2)), TRUE)),
         "Not compatible with requested type: [type=character; target=integer]."),
    list(quote(.Call(`_Morvantiquelax_rgennorm`, 1L, diag(2), array(1, c(2, 2, 1)), 1L,
                     list(diag(2)), "yes")),
         "Not compatible with requested type: [type=character; target=logical]."),
    list(quote(.Call(`_Morvantiquelax_rgennorm`, 1L, diag(2), array(1, c(2, 2, 1)), 1L,
                     list(diag(2)), c(TRUE, FALSE))),
         "Expecting a single value: [extent=2]."),
    list(quote(.Call(`_Morvantiquelax_rtmvnorm`, diag(1), diag(1), diag(1), diag(1), diag(1),
                     diag(1), "7")),
         "Not compatible with requested type: [type=character; target=double].")
  )
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = identity)
    expect_identical(conditionMessage(err), case[[2]], label = deparse(case[[1]]))
  }
  # Coercible scalars are accepted: logical, integer, raw for a double.
  expect_true(is.double(nr(TRUE, 2L)))
  expect_true(is.double(nr(as.raw(0), 1)))
  # A bool is true unless its logical value is 0, so NA counts as true.
  rg <- function(flag) {
    set.seed(21)
    .Call(`_Morvantiquelax_rgennorm`, 2L, diag(2) + 0, array(diag(2), c(2, 2, 2)), 5L,
          list(diag(2), diag(2)), flag)
  }
  normalised <- rg(TRUE)
  expect_false(identical(normalised, rg(FALSE)))
  for (flag in list(NA, 2.5, 1L)) expect_identical(rg(flag), normalised)
  expect_error(rg("TRUE"), "Not compatible with requested type: [type=character; target=logical].",
               fixed = TRUE)
  expect_identical(rg(0L), rg(FALSE))
  # An unsigned count is truncated toward zero; a count that is NA, negative
  # or beyond the unsigned range is refused, naming the parameter, before the
  # routine runs (no draw is made).
  gibbs <- function(burnin) {
    set.seed(22)
    .Call(`_Morvantiquelax_rtmvnorm`, matrix(0, 3, 2), diag(2), diag(2), matrix(-1, 1, 2),
          matrix(1, 1, 2), matrix(0, 1, 2), burnin)
  }
  expect_identical(gibbs(7.9), gibbs(7))
  expect_identical(gibbs(3L), gibbs(3))
  expect_identical(gibbs(TRUE), gibbs(1))
  expect_false(identical(gibbs(1), gibbs(0)))
  set.seed(23)
  before <- stream_state()
  for (bad in list(NA, NA_integer_, NaN, -1, -0.5, -Inf, Inf, 4294967296, 1e300)) {
    expect_error(.Call(`_Morvantiquelax_rtmvnorm`, matrix(0, 3, 2), diag(2), diag(2),
                       matrix(-1, 1, 2), matrix(1, 1, 2), matrix(0, 1, 2), bad),
                 "burnin must be a single number between 0 and 4294967295",
                 fixed = TRUE, label = deparse(bad))
  }
  expect_identical(stream_state(), before)
})

test_that("arguments convert left to right: the first bad one is reported", {
  msg <- function(expr) tryCatch({ expr; "passed" }, error = conditionMessage)
  type_error <- function(target) {
    sprintf("Not compatible with requested type: [type=character; target=%s].", target)
  }
  # By-value scalars and vectors come first here, so a lazily converted
  # parameter would lose to the later, eagerly converted one.
  expect_identical(msg(.Call(`_Morvantiquelax_norm_rej`, "a", c(1, 2))), type_error("double"))
  expect_identical(msg(.Call(`_Morvantiquelax_rtnormcpp`, 0, "a", 1:2, 1)),
                   type_error("double"))
  expect_identical(msg(.Call(`_Morvantiquelax_rgennorm`, "a", 1:4, array(1, c(2, 2, 1)), 1L,
                             list(diag(2)), TRUE)), type_error("integer"))
  expect_identical(msg(.Call(`_Morvantiquelax_rgennorm`, 1L, 1:4, array(1, c(2, 2, 1)), 1L,
                             list(diag(2)), "yes")), "Not a matrix.")
  expect_identical(msg(.Call(`_Morvantiquelax_sample_variances_horseshoe`, "a", c(1, 2),
                             c(1, 2), 1, 1)), type_error("double"))
})

test_that("vector parameters read any numeric object in storage order", {
  m <- matrix(c(-1, -2, -3, 1, 2, 3), 3, 2)
  set.seed(31)
  from_matrix <- .Call(`_Morvantiquelax_rtnormcpp`, m, 1, -Inf, Inf)
  set.seed(31)
  expect_identical(from_matrix, matrix(rnorm(6, c(m)), ncol = 1))

  set.seed(32)
  from_integer <- .Call(`_Morvantiquelax_rtnormcpp`, 1:3, 1, c(0L, 1L, 2L), c(5L, 5L, 5L))
  set.seed(32)
  expect_identical(from_integer, .Call(`_Morvantiquelax_rtnormcpp`, c(1, 2, 3), 1, c(0, 1, 2), c(5, 5, 5)))

  expect_error(.Call(`_Morvantiquelax_rtnormcpp`, letters[1:3], 1, 0, 1),
               "Not compatible with requested type: [type=character; target=double].",
               fixed = TRUE)
  expect_error(.Call(`_Morvantiquelax_rtnormcpp`, NULL, 1, 0, 1),
               "Not compatible with requested type: [type=NULL; target=double].",
               fixed = TRUE)
})

test_that("matrix, cube and list-of-matrix parameters need their dimensions", {
  msg <- function(expr) tryCatch({ expr; "passed" }, error = conditionMessage)
  cube_msg <- "Error converting object to arma::Cube<T>:\nInput array must have exactly 3 dimensions.\n"
  rg <- function(B = diag(2), cube = array(1, c(2, 2, 1)), field = list(diag(2))) {
    .Call(`_Morvantiquelax_rgennorm`, 1L, B, cube, 1L, field, TRUE)
  }
  expect_identical(msg(.Call(`_Morvantiquelax_qr_sign_cpp`, 1:4)), "Not a matrix.")
  expect_identical(msg(.Call(`_Morvantiquelax_qr_sign_cpp`, matrix(1:4))), "passed")
  expect_identical(msg(.Call(`_Morvantiquelax_symmetrise`, c(1, 2))), "Not a matrix.")
  expect_identical(msg(.Call(`_Morvantiquelax_normalisation_wz2003`, diag(2), diag(2))),
                   cube_msg)
  expect_identical(msg(.Call(`_Morvantiquelax_normalisation_wz2003`, array(1, c(2, 2, 1, 1)),
                             diag(2))), cube_msg)
  expect_identical(msg(.Call(`_Morvantiquelax_normalisation_wz2003`, array(1, c(2, 2, 1)),
                             1:4)), "Not a matrix.")
  expect_identical(msg(rg(B = 1:4)), "Not a matrix.")
  expect_identical(msg(rg(cube = matrix(1, 2, 2))), cube_msg)
  # A plain vector or a scalar has no dimensions at all: the same message.
  expect_identical(msg(rg(cube = 1:8)), cube_msg)
  expect_identical(msg(rg(cube = 2)), cube_msg)
  expect_identical(msg(.Call(`_Morvantiquelax_normalisation_wz2003`, as.double(1:8), diag(2))),
                   cube_msg)
  expect_identical(msg(rg(field = list(diag(2), 1:3))), "Not a matrix.")
  expect_identical(msg(rg(field = array(1, c(2, 2, 1)))), "Not a matrix.")
  # Elements of a list of matrices may differ in shape.
  expect_identical(msg(.Call(`_Morvantiquelax_rgennorm`, 1L, diag(2) + 0, array(diag(2), c(2, 2, 2)),
                             4L, list(diag(2), matrix(c(1, 1), 1)), FALSE)), "passed")
  # A failed conversion writes nothing into a shared argument.
  cube <- array(as.double(1:4), c(2, 2, 1))
  expect_identical(msg(.Call(`_Morvantiquelax_normalisation_wz2003`, cube, 1:4)), "Not a matrix.")
  expect_identical(cube, array(as.double(1:4), c(2, 2, 1)))
})

test_that("results come back in their documented shapes", {
  set.seed(41)
  v <- .Call(`_Morvantiquelax_rtnormcpp`, c(0, 1, 2, 3, 4), 1, 0, Inf)
  expect_true(is.double(v))
  expect_identical(dim(v), c(5L, 1L))
  expect_identical(dim(.Call(`_Morvantiquelax_rtnormcpp`, numeric(0), 1, 0, 1)), c(0L, 1L))
  d <- .Call(`_Morvantiquelax_exp_rej`, 3, Inf)
  expect_true(is.double(d))
  expect_null(attributes(d))
  expect_length(d, 1)
})

# ---- R errors inside argument conversion ------------------------------------------------

test_that("an R error inside a conversion releases what was converted before it", {
  # The integer matrix B is coerced into a new double matrix before the list
  # argument fails; that copy must be released with the call.  An as.list
  # method that returns a non-list makes R itself raise the error.
  registerS3method("as.list", "morvantiquelax_nonlist", function(x, ...) 1:3)
  probe <- structure(1, class = "morvantiquelax_nonlist")
  B <- matrix(1L, 1500, 1500)
  cube <- array(1, c(1500, 1500, 1))
  fail <- function() {
    tryCatch(.Call(`_Morvantiquelax_rgennorm`, 1L, B, cube, 1L, probe, TRUE),
             error = conditionMessage)
  }
  expect_identical(fail(), "VECTOR_ELT() can only be applied to a 'list', not a 'integer'")
  used <- function() sum(gc()[, 2])
  before <- used()
  for (i in 1:8) fail()
  # Each leaked copy would be 17 Mb.
  expect_lt(used() - before, 10)
  # A C-callable client receives the long-jump sentinel, not a raw R error.
  err <- tryCatch(client_call("_Morvantiquelax_rgennorm", 1L, B, cube, 1L, probe, TRUE),
                  error = conditionMessage)
  expect_identical(err, "VECTOR_ELT() can only be applied to a 'list', not a 'integer'")
  expect_identical(client_last_class(), "Rcpp:longjumpSentinel")
})

# ---- the installed header, used by a client package ------------------------------------

test_that("a client package draws what the entry points draw, one routine per family", {
  skip_if_not_installed("Rcpp")
  cl <- client_package()
  same_draws <- function(client_call, entry_call, label) {
    set.seed(71)
    got <- client_call()
    after_client <- stream_state()
    set.seed(71)
    want <- entry_call()
    expect_identical(got, want, label = label)
    expect_identical(after_client, stream_state(), label = label)
  }
  same_draws(function() cl$client_rtnormcpp(c(0, 1, 2, -3), 1.5, c(-1, 0, 3, -Inf), c(2, Inf, 3.5, -3)),
             function() .Call(`_Morvantiquelax_rtnormcpp`, c(0, 1, 2, -3), 1.5, c(-1, 0, 3, -Inf),
                              c(2, Inf, 3.5, -3)), "rtnormcpp")
  same_draws(function() cl$client_norm_rej(-1, 2),
             function() .Call(`_Morvantiquelax_norm_rej`, -1, 2), "norm_rej")
  same_draws(function() c(cl$client_rgig1(-0.4, 0.3, 2), cl$client_rgig1(0, 0.5, 0.5)),
             function() c(.Call(`_Morvantiquelax_rgig1`, -0.4, 0.3, 2),
                          .Call(`_Morvantiquelax_rgig1`, 0, 0.5, 0.5)), "rgig1")
  same_draws(function() cl$client_rig2(5L, 2, 3),
             function() .Call(`_Morvantiquelax_rig2`, 5L, 2, 3), "rig2")
  sigma <- matrix(c(1, 0.5, 0.5, 2), 2)
  same_draws(function() cl$client_rtmvnorm(matrix(0, 4, 2), sigma, diag(2), matrix(-1, 1, 2),
                                           matrix(c(1, Inf), 1, 2), matrix(0, 1, 2), 3),
             function() .Call(`_Morvantiquelax_rtmvnorm`, matrix(0, 4, 2), sigma, diag(2),
                              matrix(-1, 1, 2), matrix(c(1, Inf), 1, 2), matrix(0, 1, 2), 3),
             "rtmvnorm")
  same_draws(function() cl$client_rtmvnorm_hmc(5L, c(0, 1), sigma, c(0.5, 1.5), diag(2), c(0, 0), 2L),
             function() .Call(`_Morvantiquelax_rtmvnorm_hmc`, 5L, c(0, 1), sigma, c(0.5, 1.5),
                              diag(2), c(0, 0), 2L), "rtmvnorm_hmc")
  same_draws(function() cl$client_rmvnorm1_precision_sampler(1:5 / 2, rep(4, 5), -1),
             function() .Call(`_Morvantiquelax_rmvnorm1_precision_sampler`, 1:5 / 2, rep(4, 5), -1),
             "rmvnorm1_precision_sampler")
  y_sv <- matrix(c(0.3, -1.2, 0.8, 2, -0.1, 0.05), 3)
  h_sv <- matrix(c(0, -1, 0.5, 1, 0, -2), 3)
  same_draws(function() cl$client_sample_log_volatility(y_sv, h_sv, c(0, 0.5), c(0.9, -0.2), 0.4, 3L),
             function() {
               h <- h_sv
               for (i in 1:3) {
                 out <- .Call(`_Morvantiquelax_sample_log_volatility`, y_sv, h, c(0, 0.5), c(0.9, -0.2),
                              0.4, numeric(0), numeric(0), 0)
                 h <- out$h
               }
               out
             }, "sample_log_volatility")

  # In-place arguments: the client's own objects see the writes the routine
  # makes into the R objects of an R caller.
  omega <- array(c(diag(2), 2 * diag(2)), c(2, 2, 2))
  B <- matrix(c(1, 0.2, 0, 1), 2)
  set.seed(72)
  got <- cl$client_rgennorm(3L, B, omega, 6L, list(diag(2), diag(2)), TRUE)
  B_r <- B + 0
  set.seed(72)
  want <- .Call(`_Morvantiquelax_rgennorm`, 3L, B_r, omega, 6L, list(diag(2), diag(2)), TRUE)
  expect_identical(got$draws, want)
  expect_identical(got$B, B_r)
  expect_false(identical(B_r, B))

  draws <- array(c(-1, 0.3, 0.2, 1, 1, -0.1, 0.4, -2), c(2, 2, 2))
  got <- cl$client_normalisation_wz2003(draws, diag(2))
  draws_r <- draws + 0
  want <- .Call(`_Morvantiquelax_normalisation_wz2003`, draws_r, diag(2))
  expect_identical(got$result, want)
  expect_identical(got$draws, draws_r)

  b <- c(0.5, -1, 2)
  theta <- c(1, 1, 1)
  nu <- c(1, 2, 3)
  set.seed(73)
  got <- cl$client_sample_variances_horseshoe(b, theta, 0.5, nu, 2)
  theta_r <- theta + 0
  nu_r <- nu + 0
  set.seed(73)
  want <- .Call(`_Morvantiquelax_sample_variances_horseshoe`, b, theta_r, 0.5, nu_r, 2)
  expect_identical(got$state, want)
  expect_identical(c(got$theta), theta_r)
  expect_identical(c(got$nu), nu_r)
  expect_false(identical(theta_r, theta))
})

test_that("single draws in a client loop continue R's stream, in every scope and form", {
  cl <- client_package()
  rtnorm_r <- function(n) c(.Call(`_Morvantiquelax_rtnormcpp`, rep(0, n), 1, -0.5, 2))
  rgig_r <- function(n) vapply(seq_len(n), function(i) .Call(`_Morvantiquelax_rgig1`, -0.4, 0.3, 2), 0)
  rig2_r <- function(n) vapply(seq_len(n), function(i) c(.Call(`_Morvantiquelax_rig2`, 1L, 2, 3)), 0)
  # No scope: each call saves R's state after itself; an Rcpp::RNGScope is
  # what every function exported with Rcpp opens; a Morvantiquelax::RNGScope
  # saves it once, when it closes.
  cases <- expand.grid(scope = c("none", "Rcpp", "Morvantiquelax"), single = c(FALSE, TRUE),
                       stringsAsFactors = FALSE)
  for (k in seq_len(nrow(cases))) {
    scope <- cases$scope[k]
    label <- paste(scope, if (cases$single[k]) "single draw" else "vector form")
    set.seed(74)
    loop <- cl$client_rtnormcpp_loop(200L, -0.5, 2, scope, cases$single[k])
    after_loop <- runif(1)
    set.seed(74)
    expect_identical(loop, rtnorm_r(200), label = label)
    expect_identical(runif(1), after_loop, label = label)
  }
  for (scope in c("none", "Rcpp", "Morvantiquelax")) {
    set.seed(75)
    loop <- cl$client_rgig1_loop(50L, -0.4, 0.3, 2, scope)
    after_loop <- runif(1)
    set.seed(75)
    expect_identical(loop, rgig_r(50), label = scope)
    expect_identical(runif(1), after_loop, label = scope)

    set.seed(76)
    loop <- cl$client_rig2_loop(30L, 2, 3, scope)
    after_loop <- runif(1)
    set.seed(76)
    expect_identical(loop, rig2_r(30), label = scope)
    expect_identical(runif(1), after_loop, label = scope)
  }
})

test_that("the library's draws never repeat the uniforms a client drew itself", {
  cl <- client_package()
  # u, rtnormcpp on [-1, 1] (single draw), u, the same by the vector form, u,
  # rgig1, u, rig2 (single draw), u: one stream, in this order.  A call that
  # reloaded R's state from .Random.seed inside the client's scope would draw
  # the client's uniforms again.
  expected <- function() {
    c(runif(1), rtnormcpp(0, 1, -1, 1), runif(1), rtnormcpp(0, 1, -1, 1), runif(1),
      rgig1(0.5, 1, 1), runif(1), rig2(1, 2, 3), runif(1))
  }
  for (scope in c("Rcpp", "Morvantiquelax")) {
    set.seed(78)
    got <- cl$client_interleaved(scope)
    after <- runif(1)
    set.seed(78)
    expect_identical(got, expected(), label = scope)
    expect_identical(runif(1), after, label = scope)
  }
})

test_that("a client's scope follows a seed assigned to .Random.seed", {
  # Parallel back-ends seed their workers by assigning .Random.seed; R's
  # memory then still holds the state of the last draw.  A scope that opens
  # loads the assigned state, as R's own draws do.
  cl <- client_package()
  set.seed(79)
  assigned <- .Random.seed
  want <- vapply(1:20, function(i) .Call(`_Morvantiquelax_rgig1`, -0.4, 0.3, 2), 0)
  for (scope in c("Rcpp", "Morvantiquelax")) {
    runif(3)  # memory and .Random.seed move on together
    assign(".Random.seed", assigned, envir = globalenv())
    expect_identical(cl$client_rgig1_loop(20L, -0.4, 0.3, 2, scope), want, label = scope)
  }
})

test_that("a client's first draws in a session are R's, whatever R has drawn before", {
  skip_if_not_installed("callr")
  lib <- client_package_lib()
  # A fresh session in which nothing has drawn yet: R's generator has no state
  # in memory until something loads it.
  fresh <- callr::r(function(pkg) {
    library(pkg, character.only = TRUE)
    x <- client_rgig1_loop(5L, 0.5, 1, 1, "none")
    list(x = x, seed = exists(".Random.seed", globalenv()), u = runif(3))
  }, args = list(pkg = client_package_name), libpath = c(lib, .libPaths()), timeout = 60)
  expect_length(unique(fresh$x), 5)
  expect_true(all(fresh$x > 0))
  expect_true(fresh$seed)
  # The same, with .Random.seed restored from elsewhere before anything drew:
  # the draws continue from that state, as R's own would.
  set.seed(79)
  restored_seed <- stream_state()
  restored <- callr::r(function(pkg, seed) {
    library(pkg, character.only = TRUE)
    assign(".Random.seed", seed, globalenv())
    list(x = client_rtnormcpp_loop(5L, -0.5, 2, "none", TRUE), u = runif(1))
  }, args = list(pkg = client_package_name, seed = restored_seed),
  libpath = c(lib, .libPaths()), timeout = 60)
  assign(".Random.seed", restored_seed, globalenv())
  expect_identical(restored$x, c(.Call(`_Morvantiquelax_rtnormcpp`, rep(0, 5), 1, -0.5, 2)))
  expect_identical(restored$u, runif(1))
})

test_that("calls from threads other than R's are refused before they touch R", {
  skip_on_os("windows")
  skip_if_not_installed("callr")
  lib <- client_package_lib()
  # A child process: such a call used to crash R or corrupt its stream.
  child <- callr::r(function(pkg) {
    library(pkg, character.only = TRUE)
    set.seed(80)
    from_thread <- client_calls_from_thread(FALSE)
    after_thread <- get(".Random.seed", globalenv())
    set.seed(81)
    from_openmp <- client_calls_from_thread(TRUE)
    after_openmp <- get(".Random.seed", globalenv())
    list(thread = from_thread, after_thread = after_thread, openmp = from_openmp,
         after_openmp = after_openmp, still_works = client_rgig1(0.5, 1, 1))
  }, args = list(pkg = client_package_name), libpath = c(lib, .libPaths()), timeout = 60)
  refused <- function(name) {
    paste0("Morvantiquelax::", name, ": called from a thread other than R's main thread; call ",
           "the library only from the thread that runs R (not inside OpenMP parallel regions ",
           "or other threads)")
  }
  # The typed functions (single draw, its vector form, the scope), then the
  # C-callables: a single draw, the scope, and a routine's guarded body.
  expected <- refused(c("rgig1", "rtnormcpp", "rtnormcpp", "RNGScope", "rtnormcpp", "RNGScope",
                        "rgig1"))
  expect_identical(child$thread, expected)
  set.seed(80)
  expect_identical(child$after_thread, stream_state())
  expect_true(is.double(child$still_works))
  skip_if(is.null(child$openmp), "OpenMP gives no second thread here")
  expect_identical(child$openmp, expected)
  # R's own thread, inside the parallel region, made its draw.
  set.seed(81)
  rgig1(0.5, 1, 1)
  expect_identical(child$after_openmp, stream_state())
})

# ---- the installed headers by family ------------------------------------------------------

test_that("the minimal client of the vignette builds warning-free without RcppEigen", {
  build <- client_build("client-univariate", c("Rcpp", "RcppArmadillo"))
  # RcppEigen is neither on the include path nor pulled in by a header.
  expect_false(any(grepl("RcppEigen", build$output, fixed = TRUE)))
  expect_identical(grep("warning", build$output, ignore.case = TRUE, value = TRUE), character())
  ns <- loadNamespace(build$package, lib.loc = build$lib)
  set.seed(82)
  got <- ns$gig_draws(20L, -0.4, 0.3, 2)
  after <- runif(1)
  set.seed(82)
  expect_identical(got, vapply(1:20, function(i) rgig1(-0.4, 0.3, 2), 0))
  expect_identical(runif(1), after)

  # The vignette lists this package file by file.
  vignette <- test_path("..", "..", "vignettes", "cpp-api.Rmd")
  skip_if_not(file.exists(vignette), "the vignette's source is not here")
  text <- readLines(vignette)
  starts <- grep('^```\\{[^}]*file="[^"]+"', text)
  listed <- sub('^.*file="([^"]+)".*$', "\\1", text[starts])
  src <- test_path("..", "client-univariate")
  expect_setequal(listed, list.files(src, recursive = TRUE))
  for (k in seq_along(starts)) {
    end <- starts[k] + which(text[(starts[k] + 1):length(text)] == "```")[1]
    expect_identical(text[(starts[k] + 1):(end - 1)], readLines(file.path(src, listed[k])),
                     label = listed[k])
  }
})

test_that("each family header gives its family's functions, and the headers combine in any order", {
  skip_on_os("windows")
  for (p in c("Rcpp", "RcppArmadillo", "RcppEigen")) skip_if_not_installed(p)
  routines <- installed_table("routines.h", "MORVANTIQUELAX_ROUTINE")
  singles <- installed_table("single_draws.h", "MORVANTIQUELAX_SINGLE_DRAW")
  # The table as read here: the 31 routines at least, and the single draws.
  expect_gte(nrow(routines), 31)
  expect_true(all(c("rgig1", "rtnormcpp", "rtmvnorm_hmc") %in% routines$name))
  expect_setequal(singles$name, c("rtnormcpp", "rig2"))
  for (family in unique(c(routines$family, singles$family))) {
    expect_true(file.exists(system.file("include", "Morvantiquelax", paste0(family, ".h"),
                                        package = "Morvantiquelax")), label = family)
  }
  # Every function with exactly the table's signature.
  present <- function(rows) {
    c("void uses() {",
      sprintf("  static_cast<void>(static_cast<%s (*)(%s)>(&Morvantiquelax::%s));",
              rows$result, rows$types, rows$name),
      "}")
  }
  # None of these names is declared in namespace Morvantiquelax: qualified
  # lookup reaches the stand-ins only then.
  absent <- function(rows) {
    c("namespace elsewhere {", "struct absent {};", sprintf("absent %s(absent);", rows$name), "}",
      "namespace Morvantiquelax { using namespace elsewhere; }",
      sprintf(paste0("static_assert(std::is_same_v<decltype(&Morvantiquelax::%s), ",
                     "elsewhere::absent (*)(elsewhere::absent)>, \"%s\");"), rows$name, rows$name))
  }
  univariate <- routines$family == "univariate"
  # The univariate header alone, with RcppEigen off the include path.
  expect_identical(compile_client_code(c("#include <Morvantiquelax/univariate.h>",
                                         "#include <type_traits>", absent(routines[!univariate, ]),
                                         present(rbind(routines[univariate, ],
                                                       singles[singles$family == "univariate", ]))),
                                       c("Rcpp", "RcppArmadillo")),
                   character())
  # Every family header, the Eigen one first, then the header of all of them;
  # and the other way round.
  families <- unique(c("hmc", routines$family))
  expect_identical(compile_client_code(c(sprintf("#include <Morvantiquelax/%s.h>", families),
                                         "#include <Morvantiquelax.h>",
                                         present(rbind(routines, singles))),
                                       c("Rcpp", "RcppArmadillo", "RcppEigen")),
                   character())
  expect_identical(compile_client_code(c("#include <Morvantiquelax.h>",
                                         sprintf("#include <Morvantiquelax/%s.h>", families),
                                         present(rbind(routines, singles))),
                                       c("Rcpp", "RcppArmadillo", "RcppEigen")),
                   character())
})

test_that("a client receives failures with the exact message and the stream where it stopped", {
  cl <- client_package()
  set.seed(76)
  before <- stream_state()
  err <- tryCatch(cl$client_rtnormcpp(0, 1, 1, 1), error = identity)
  expect_identical(conditionMessage(err), "lower bound must be smaller than upper bound")
  expect_identical(stream_state(), before)
  err <- tryCatch(cl$client_rtnormcpp(c(0, 0), 1, c(0, 0, 0), 1), error = identity)
  expect_identical(conditionMessage(err),
                   "lower must be a row vector or have the same number of rows as mean")
  err <- tryCatch(cl$client_rtmvnorm_hmc(3L, c(0, 1), diag(2), c(0.5, 1.5), diag(2), c(0, 0), -1L),
                  error = identity)
  expect_identical(conditionMessage(err), "Burn-in must be non-negative.")
  expect_identical(stream_state(), before)

  # A failure after a draw: R's stream is left after that draw.
  set.seed(77)
  expect_error(cl$client_draw_then_fail(), "lower bound must be smaller than upper bound",
               fixed = TRUE)
  after_failure <- stream_state()
  set.seed(77)
  .Call(`_Morvantiquelax_rgig1`, 0.5, 1, 1)
  expect_identical(after_failure, stream_state())
})

test_that("a signature the installed library does not have is refused by name", {
  cl <- client_package()
  err <- tryCatch(cl$client_stale_rgig1(), error = identity)
  expect_identical(conditionMessage(err), paste0(
    "Morvantiquelax::rgig1: the installed Morvantiquelax has no routine with the signature ",
    "\"double(*rgig1)(double,double)\"; reinstall this package against the installed ",
    "Morvantiquelax"))
  # The validator knows the header's signature of every routine.
  expect_identical(client_validate("double(*rgig1)(double,double)"), 0L)
})

test_that("a client loads the library itself, and an interrupt in a long chain reaches R", {
  skip_on_os("windows")
  skip_if_not_installed("callr")
  lib <- client_package_lib()
  child <- callr::r(function(pkg) {
    library(pkg, character.only = TRUE)
    loaded_before <- "Morvantiquelax" %in% loadedNamespaces()
    set.seed(1)
    x <- client_rgig1(0.5, 1, 1)
    loaded_after <- "Morvantiquelax" %in% loadedNamespaces()
    # burnin 4e9 sweeps: the chain polls for interrupts every 1024 sweeps.
    system(sprintf("(sleep 1; kill -INT %d) >/dev/null 2>&1 &", Sys.getpid()))
    cond <- tryCatch(client_rtmvnorm(matrix(0, 1, 2), diag(2), diag(2), matrix(-1, 1, 2),
                                     matrix(1, 1, 2), matrix(0, 1, 2), 4e9),
                     interrupt = function(e) e)
    list(before = loaded_before, after = loaded_after, x = x, cond = class(cond),
         still_works = is.double(client_rgig1(0.5, 1, 1)))
  }, args = list(pkg = client_package_name), libpath = c(lib, .libPaths()), timeout = 120)
  expect_false(child$before)
  expect_true(child$after)
  set.seed(1)
  expect_identical(child$x, rgig1(0.5, 1, 1))
  expect_identical(child$cond, c("interrupt", "condition"))
  expect_true(child$still_works)
})

test_that("the routines' own guards reach a client as errors", {
  skip_if_not_installed("callr")
  # Without the guard the call below never ends: ask a child process first.
  guarded <- tryCatch(callr::r(function() {
    loadNamespace("Morvantiquelax")
    tryCatch({
      .Call("_Morvantiquelax_norm_rej", 1, 1, PACKAGE = "Morvantiquelax")
      FALSE
    }, error = function(e) TRUE)
  }, libpath = .libPaths(), timeout = 8), error = function(e) FALSE)
  skip_if_not(guarded, "the elementary samplers do not check their interval in this build")
  cl <- client_package()
  # An empty interval, and an infinite mean that leaves no finite point of the
  # standardised interval: errors, never an endless loop.
  expect_error(cl$client_norm_rej(1, 1))
  expect_error(cl$client_rtnormcpp(Inf, 1, -1, 1))
  expect_error(cl$client_rtnormcpp(c(0, -Inf), 1, -1, 1))
})

test_that("an int parameter refuses a number beyond an R integer, naming it; NA stays NA", {
  set.seed(24)
  before <- stream_state()
  range_error <- function(name, value) {
    sprintf("%s must be a number from -2147483647 to 2147483647 (an R integer), not %s",
            name, value)
  }
  hmc <- function(n, burnin) {
    .Call(`_Morvantiquelax_rtmvnorm_hmc`, n, c(0, 0), diag(2), c(1, 1), diag(2), c(0, 0), burnin)
  }
  f <- list(P = array(diag(2), c(2, 2, 2)), V = list(diag(2), diag(2)))
  cases <- list(
    list(quote(.Call(`_Morvantiquelax_rig2`, 3e9, 1, 2)), range_error("n", "3000000000")),
    list(quote(.Call(`_Morvantiquelax_rig2`, 1e12, 1, 2)), range_error("n", "1000000000000")),
    list(quote(.Call(`_Morvantiquelax_rig2`, Inf, 1, 2)), range_error("n", "Inf")),
    list(quote(.Call(`_Morvantiquelax_rig2`, -2147483648, 1, 2)), range_error("n", "-2147483648")),
    list(quote(.Call(`_Morvantiquelax_rig2`, complex(real = 3e9), 1, 2)),
         range_error("n", "3000000000")),
    list(quote(hmc(3L, 1e12)), range_error("burnin", "1000000000000")),
    list(quote(hmc(-Inf, 0L)), range_error("n", "-Inf")),
    list(quote(.Call(`_Morvantiquelax_rgennorm`, 1e12, diag(2), f$P, 5L, f$V, FALSE)),
         range_error("S", "1000000000000")),
    list(quote(.Call(`_Morvantiquelax_rhaar1`, 2^31)), range_error("n", "2147483648")),
    # NA and NaN are NA, which the routines refuse with their own messages.
    list(quote(.Call(`_Morvantiquelax_rig2`, NA, 1, 2)), "n must be a non-negative count, not NA"),
    list(quote(.Call(`_Morvantiquelax_rig2`, NaN, 1, 2)), "n must be a non-negative count, not NA")
  )
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = identity, warning = identity)
    expect_s3_class(err, "error")
    expect_identical(conditionMessage(err), case[[2]], label = deparse(case[[1]]))
  }
  expect_identical(stream_state(), before)
  # Within the range a double is still truncated toward zero.
  set.seed(25)
  a <- .Call(`_Morvantiquelax_rig2`, 2147483647.9 - 2147483640, 1, 2)
  set.seed(25)
  expect_identical(a, .Call(`_Morvantiquelax_rig2`, 7L, 1, 2))
})

test_that("an ALTREP object is refused where a routine would write into it", {
  # A compact sequence and a wrapper that carries "sorted" metadata: R keeps
  # facts about their values that writes through their memory would falsify.
  compact <- as.numeric(1:5)
  sorted <- sort(c(5, 3, 1, 4, 2))
  sorted_matrix <- sort(c(2, 0, 1, 3))
  dim(sorted_matrix) <- c(2L, 2L)
  sorted_array <- sort(c(2, 0, 1, 3))
  dim(sorted_array) <- c(2L, 2L, 1L)
  altrep_message <- function(name, kind) {
    sprintf(paste0("%s must be an ordinary double %s, which the routine writes into, not an ",
                   "ALTREP object (a compact sequence or a memory-mapped vector, say)"), name, kind)
  }
  hs <- function(theta, nu) {
    .Call(`_Morvantiquelax_sample_variances_horseshoe`, c(1, 2, 3, 4, 5), theta, 1, nu, 1)
  }
  ng <- function(theta_tilde) {
    .Call(`_Morvantiquelax_sample_variances_normal_gamma`, c(1, 2, 3, 4, 5), theta_tilde, 1, 1,
          c(0.5, 1), 1, 1, TRUE, 0)
  }
  P <- array(c(diag(2), diag(2)), c(2, 2, 2))
  cases <- list(
    list(quote(hs(compact, rep(1, 5))), altrep_message("theta", "vector")),
    list(quote(hs(rep(1, 5), sorted)), altrep_message("nu", "vector")),
    list(quote(ng(compact)), altrep_message("theta_tilde", "vector")),
    list(quote(.Call(`_Morvantiquelax_rgennorm`, 1L, sorted_matrix, P, 5L, list(diag(2), diag(2)),
                     FALSE)), altrep_message("B", "matrix")),
    list(quote(.Call(`_Morvantiquelax_normalisation_wz2003`, sorted_array, diag(2))),
         altrep_message("draws", "array"))
  )
  set.seed(26)
  before <- stream_state()
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, label = deparse(case[[1]]))
  }
  expect_identical(stream_state(), before)
  # Untouched, and R's facts about them still true.
  expect_identical(compact, c(1, 2, 3, 4, 5))
  expect_identical(sum(compact), sum(compact[1:5]))
  expect_identical(sorted, c(1, 2, 3, 4, 5))
  expect_identical(c(sorted_matrix), c(0, 1, 2, 3))
  # Read-only parameters may be ALTREP; an ordinary copy is written in place.
  theta <- compact + 0
  nu <- rep(1, 5)
  out <- hs(theta, nu)
  expect_identical(theta, c(out$theta))
  expect_identical(.Call(`_Morvantiquelax_cholesky_tridiagonal`, as.numeric(11:14), 1),
                   .Call(`_Morvantiquelax_cholesky_tridiagonal`, c(11, 12, 13, 14), 1))
})

test_that("R's time limit stops a long routine as R's error, which tryCatch catches", {
  if (nzchar(Sys.getenv("_R_CHECK_PACKAGE_NAME_"))) skip_on_cran()
  skip_if_not_installed("callr")
  # Calls that run for ever (or for minutes) if nothing stops them, in four
  # families' loops; each gets one second.
  outcome <- callr::r(function(lib) {
    library(Morvantiquelax, lib.loc = lib)
    calls <- list(
      norm_rej = function() norm_rej(5.99, Inf),
      rtmvnorm = function() rtmvnorm(matrix(0, 1, 2), diag(2), diag(2), matrix(-1, 1, 2),
                                     matrix(1, 1, 2), matrix(0, 1, 2), 4e9),
      rtmvnorm_hmc = function() rtmvnorm_hmc(1, c(0, 0), diag(2), c(1, 1), diag(2), c(0, 0),
                                             .Machine$integer.max),
      normalisation_wz2003 = function() normalisation_wz2003(array(diag(22), c(22, 22, 1)),
                                                             diag(22))
    )
    lapply(calls, function(call) {
      # norm_rej on [5.99, Inf) accepts about one proposal in 10^9; from this
      # seed its first acceptance is half a minute of work away (from some
      # seeds it comes within a second).
      set.seed(1)
      start <- Sys.time()
      value <- tryCatch({
        setTimeLimit(elapsed = 1, transient = TRUE)
        call()
      }, error = function(e) conditionMessage(e), interrupt = function(e) "an interrupt",
      finally = setTimeLimit())
      list(value = value, seconds = as.numeric(difftime(Sys.time(), start, units = "secs")))
    })
  }, args = list(lib = dirname(find.package("Morvantiquelax"))), timeout = 300)
  for (name in names(outcome)) {
    expect_match(outcome[[name]]$value, "elapsed time limit", label = name)
    expect_lt(outcome[[name]]$seconds, 5, label = name)
  }
})

test_that("a routine whose result R cannot allocate releases the memory it holds", {
  skip_on_os(c("windows", "mac", "solaris"))  # reads /proc/self/status
  # An address-sanitizer runtime reserves terabytes and keeps freed memory.
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "memory figures under a sanitizer")
  if (nzchar(Sys.getenv("_R_CHECK_PACKAGE_NAME_"))) skip_on_cran()
  skip_if_not_installed("callr")
  # Five million entries for the factor, two million and one million
  # coefficients for the slower updates; R's vector heap capped just above
  # what is in use,
  # with room for about half of a call's result, so that R refuses the result
  # (or a part of it) while the routine holds its working memory.  Ten calls
  # each; the resident size must not grow.
  outcome <- callr::r(function(lib) {
    library(Morvantiquelax, lib.loc = lib)
    rss <- function() {
      as.numeric(gsub("[^0-9]", "", grep("^VmRSS", readLines("/proc/self/status"), value = TRUE))) /
        1024
    }
    set.seed(1)
    measure <- function(call, result_mb) {
      invisible(call())
      for (i in 1:3) g <- gc()
      invisible(mem.maxVSize(g[2, 4] + 1))  # the smallest cap R takes: its trigger
      filler <- numeric(max(0, g[2, 4] - g[2, 2] - result_mb / 2) * 2^17)
      invisible(gc())
      # A first round under the cap settles the allocator (its arenas grow
      # by some MB once); the second is measured.
      for (i in 1:5) tryCatch(call(), error = identity)
      invisible(gc())
      before <- rss()
      failed <- 0
      for (i in 1:10) failed <- failed + inherits(tryCatch(call(), error = identity), "error")
      invisible(gc())
      grown <- rss() - before
      invisible(mem.maxVSize(Inf))
      c(failed = failed, grown_mb = grown)
    }
    d <- rep(2, 5e6)
    chol <- measure(function() cholesky_tridiagonal(d, 0.5), 80)
    rm(d)
    coefficients <- rnorm(2e6)
    theta <- rep(1, 2e6)
    nu <- rep(1, 2e6)
    horseshoe <- measure(function() {
      .Call("_Morvantiquelax_sample_variances_horseshoe", coefficients, theta, 1, nu, 1,
            PACKAGE = "Morvantiquelax")
    }, 48)
    rm(coefficients, theta, nu)
    coefficients <- rnorm(1e6)
    theta <- rep(1, 1e6)
    normal_gamma <- measure(function() {
      .Call("_Morvantiquelax_sample_variances_normal_gamma", coefficients, theta, 1, 1, c(0.5, 1),
            1, 1, FALSE, 0, PACKAGE = "Morvantiquelax")
    }, 16)
    list(cholesky_tridiagonal = chol, sample_variances_horseshoe = horseshoe,
         sample_variances_normal_gamma = normal_gamma)
  }, args = list(lib = dirname(find.package("Morvantiquelax"))), timeout = 300)
  for (name in names(outcome)) {
    expect_gt(outcome[[name]][["failed"]], 0, label = paste(name, "failed calls"))
    expect_lt(outcome[[name]][["grown_mb"]], 10, label = paste(name, "resident growth (MB)"))
  }
})
