// The routine table: one row per routine, in registration order.
//
//   X(name, number of arguments, signature string)
//
// The .Call registration, the entry points, the C-callables and the signature
// validator are all generated from this list (see registration.cpp).  The
// argument count is checked against the routine's C++ type at compile time.
#ifndef MORVANTIQUELAX_ROUTINES_H
#define MORVANTIQUELAX_ROUTINES_H

// An X-macro: a user defines X(name, count, signature), expands MORVANTIQUELAX_ROUTINES(X), and
// gets one expansion per row, in row order. A signature split over several string literals, as in
// the rows of normalisation_wz2003_s or rtmvnorm, is a single string once the adjacent literals
// are joined. The count equals the number of parameters in that string: rtmvnorm lists six const
// arma::mat& and one arma::uword, giving 7. Every row but the last ends in a line-continuation
// backslash, so a row added at the end needs one on the row before it.
#define MORVANTIQUELAX_ROUTINES(X)                                                              \
  X(orthogonal_complement_matrix_QK, 1,                                                          \
    "arma::mat(*orthogonal_complement_matrix_QK)(const arma::mat&)")                             \
  X(normalisation_wz2003_s, 4,                                                                   \
    "arma::rowvec(*normalisation_wz2003_s)(const arma::mat&,const arma::mat&,const arma::mat&,"  \
    "const arma::mat&)")                                                                         \
  X(normalisation_wz2003, 2, "arma::cube(*normalisation_wz2003)(arma::cube&,const arma::mat&)") \
  X(rgennorm, 6,                                                                                 \
    "arma::cube(*rgennorm)(const int,arma::mat&,const arma::cube&,const int&,"                   \
    "const arma::field<arma::mat>&,const bool)")                                                 \
  X(univar_rgig_newapproach1, 4,                                                                 \
    "double(*univar_rgig_newapproach1)(double,double,double,double)")                            \
  X(rgig1, 3, "double(*rgig1)(double,double,double)")                                            \
  X(qr_sign_cpp, 1, "arma::mat(*qr_sign_cpp)(const arma::mat&)")                                 \
  X(rhaar1, 1, "arma::mat(*rhaar1)(const int&)")                                                 \
  X(rig2, 3, "arma::vec(*rig2)(const int,const double,const double)")                            \
  X(cholesky_tridiagonal, 2,                                                                     \
    "Rcpp::List(*cholesky_tridiagonal)(const arma::vec&,const double&)")                         \
  X(forward_algorithm, 3,                                                                        \
    "arma::vec(*forward_algorithm)(const arma::vec&,const arma::vec&,const arma::vec&)")         \
  X(backward_algorithm, 3,                                                                       \
    "arma::vec(*backward_algorithm)(const arma::vec&,const arma::vec&,const arma::vec&)")        \
  X(rmvnorm1_precision_sampler, 3,                                                               \
    "arma::vec(*rmvnorm1_precision_sampler)(const arma::vec&,const arma::vec&,const double&)")   \
  X(norm_rej, 2, "double(*norm_rej)(const double,const double)")                                 \
  X(unif_rej, 2, "double(*unif_rej)(const double,const double)")                                 \
  X(halfnorm_rej, 2, "double(*halfnorm_rej)(const double,const double)")                         \
  X(exp_rej, 2, "double(*exp_rej)(const double,const double)")                                   \
  X(rtnormcpp, 4,                                                                                \
    "arma::vec(*rtnormcpp)(const arma::vec&,const double,const arma::vec&,const arma::vec&)")    \
  X(rtmvnorm, 7,                                                                                 \
    "arma::mat(*rtmvnorm)(const arma::mat&,const arma::mat&,const arma::mat&,const arma::mat&,"  \
    "const arma::mat&,const arma::mat&,const arma::uword)")                                      \
  X(validate_dimensions, 5,                                                                      \
    "void(*validate_dimensions)(const Eigen::MatrixXd&,const Eigen::VectorXd&,"                  \
    "const Eigen::VectorXd&,const Eigen::MatrixXd&,const Eigen::VectorXd&)")                     \
  X(symmetrise, 1, "Eigen::MatrixXd(*symmetrise)(const Eigen::MatrixXd&)")                       \
  X(transform_constraint_matrix, 2,                                                              \
    "Eigen::MatrixXd(*transform_constraint_matrix)(const Eigen::MatrixXd&,const Eigen::MatrixXd&)") \
  X(transform_constraint_offset, 3,                                                              \
    "Eigen::VectorXd(*transform_constraint_offset)(const Eigen::MatrixXd&,const Eigen::VectorXd&," \
    "const Eigen::VectorXd&)")                                                                   \
  X(transform_initial_point, 3,                                                                  \
    "Eigen::VectorXd(*transform_initial_point)(const Eigen::MatrixXd&,const Eigen::VectorXd&,"   \
    "const Eigen::VectorXd&)")                                                                   \
  X(get_next_linear_hit_time, 5,                                                                 \
    "Rcpp::List(*get_next_linear_hit_time)(const Eigen::VectorXd&,const Eigen::VectorXd&,"       \
    "const Eigen::MatrixXd&,const Eigen::VectorXd&,int)")                                        \
  X(verify_constraints, 3,                                                                       \
    "bool(*verify_constraints)(const Eigen::VectorXd&,const Eigen::MatrixXd&,"                   \
    "const Eigen::VectorXd&)")                                                                   \
  X(reflect_velocity, 2,                                                                         \
    "Eigen::VectorXd(*reflect_velocity)(const Eigen::VectorXd&,const Eigen::VectorXd&)")         \
  X(sample_next, 4,                                                                              \
    "Eigen::VectorXd(*sample_next)(const Eigen::VectorXd&,int,const Eigen::MatrixXd&,"           \
    "const Eigen::VectorXd&)")                                                                   \
  X(rtmvnorm_hmc, 7,                                                                             \
    "Eigen::MatrixXd(*rtmvnorm_hmc)(int,const Eigen::VectorXd&,const Eigen::MatrixXd&,"          \
    "const Eigen::VectorXd&,const Eigen::MatrixXd&,const Eigen::VectorXd&,int)")                 \
  X(sample_variances_horseshoe, 5,                                                               \
    "Rcpp::List(*sample_variances_horseshoe)(const arma::vec,arma::vec&,double&,arma::vec&,"     \
    "double&)")                                                                                  \
  X(sample_variances_normal_gamma, 9,                                                            \
    "Rcpp::List(*sample_variances_normal_gamma)(const arma::vec,arma::vec&,double&,double&,"     \
    "const arma::vec,const double,const double,const bool,const double)")

#endif
