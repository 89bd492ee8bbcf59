// Declarations of every routine of the library, with the exact native
// signatures under which they are registered, and of the random-number
// procedures that the samplers share.
//
// All routines are free functions over Armadillo / Eigen values.  They report
// failures by throwing (Rcpp::stop or the exceptions of the linear-algebra
// libraries); the interface layer turns those into R errors.
#ifndef MORVANTIQUELAX_H
#define MORVANTIQUELAX_H

#include <RcppArmadillo.h>
#include <RcppEigen.h>

// ---- structural matrix tools ------------------------------------------------
arma::mat orthogonal_complement_matrix_QK(const arma::mat& x);
arma::rowvec normalisation_wz2003_s(const arma::mat& candidate, const arma::mat& benchmark_inverse,
                                    const arma::mat& weight, const arma::mat& sign_patterns);
arma::cube normalisation_wz2003(arma::cube& draws, const arma::mat& benchmark);
arma::cube rgennorm(const int S, arma::mat& B, const arma::cube& row_precisions, const int& nu,
                    const arma::field<arma::mat>& restrictions, const bool normalise);
arma::mat qr_sign_cpp(const arma::mat& x);
arma::mat rhaar1(const int& n);

// ---- univariate samplers -----------------------------------------------------
double univar_rgig_newapproach1(double lambda, double lambda0, double omega, double alpha);
double rgig1(double lambda, double chi, double psi);
arma::vec rig2(const int n, const double numerator, const double df);
double norm_rej(const double a, const double b);
double unif_rej(const double a, const double b);
double halfnorm_rej(const double a, const double b);
double exp_rej(const double a, const double b);
arma::vec rtnormcpp(const arma::vec& mean, const double sd, const arma::vec& lower,
                    const arma::vec& upper);

// ---- banded precision sampler ------------------------------------------------
Rcpp::List cholesky_tridiagonal(const arma::vec& precision_diag, const double& precision_offdiag);
arma::vec forward_algorithm(const arma::vec& chol_diag, const arma::vec& chol_offdiag,
                            const arma::vec& rhs);
arma::vec backward_algorithm(const arma::vec& chol_diag, const arma::vec& chol_offdiag,
                             const arma::vec& rhs);
arma::vec rmvnorm1_precision_sampler(const arma::vec& location, const arma::vec& precision_diag,
                                     const double& precision_offdiag);

// ---- truncated multivariate normal samplers ------------------------------------
arma::mat rtmvnorm(const arma::mat& mean, const arma::mat& covariance, const arma::mat& D,
                   const arma::mat& lower, const arma::mat& upper, const arma::mat& initial,
                   const arma::uword burnin);
void validate_dimensions(const Eigen::MatrixXd& covariance, const Eigen::VectorXd& mean,
                         const Eigen::VectorXd& initial, const Eigen::MatrixXd& F,
                         const Eigen::VectorXd& g);
Eigen::MatrixXd symmetrise(const Eigen::MatrixXd& A);
Eigen::MatrixXd transform_constraint_matrix(const Eigen::MatrixXd& F, const Eigen::MatrixXd& L);
Eigen::VectorXd transform_constraint_offset(const Eigen::MatrixXd& F, const Eigen::VectorXd& mean,
                                            const Eigen::VectorXd& g);
Eigen::VectorXd transform_initial_point(const Eigen::MatrixXd& L, const Eigen::VectorXd& mean,
                                        const Eigen::VectorXd& initial);
Rcpp::List get_next_linear_hit_time(const Eigen::VectorXd& velocity, const Eigen::VectorXd& position,
                                    const Eigen::MatrixXd& F, const Eigen::VectorXd& g, int cn);
bool verify_constraints(const Eigen::VectorXd& x, const Eigen::MatrixXd& F,
                        const Eigen::VectorXd& g);
Eigen::VectorXd reflect_velocity(const Eigen::VectorXd& normal, const Eigen::VectorXd& velocity);
Eigen::VectorXd sample_next(const Eigen::VectorXd& position, int dimension, const Eigen::MatrixXd& F,
                            const Eigen::VectorXd& g);
Eigen::MatrixXd rtmvnorm_hmc(int n, const Eigen::VectorXd& mean, const Eigen::MatrixXd& covariance,
                             const Eigen::VectorXd& initial, const Eigen::MatrixXd& F,
                             const Eigen::VectorXd& g, int burnin);

// ---- shrinkage variance samplers -------------------------------------------------
Rcpp::List sample_variances_horseshoe(const arma::vec coefficients, arma::vec& theta, double& zeta,
                                      arma::vec& nu, double& varpi);
Rcpp::List sample_variances_normal_gamma(const arma::vec coefficients, arma::vec& theta_tilde,
                                         double& zeta, double& NG_a, const arma::vec NG_a_grid,
                                         const double zeta_prior_shape,
                                         const double zeta_prior_scale, const bool hyperprior,
                                         const double min_share);

// ---- random fills and sums ---------------------------------------------------------
// Every normal, gamma and chi-square variate that the samplers above do not take
// from R's distribution functions comes from these procedures.  They consume
// R's uniform stream in a fixed way, so results depend only on set.seed.
namespace morvantiquelax {

// Standard normal fill of n values into out (polar method on R uniforms).
void randn_fill(double* out, arma::uword n);
arma::vec randn_vec(arma::uword n);
arma::mat randn_mat(arma::uword n_rows, arma::uword n_cols);

// One gamma variate with shape a and scale s (mean a * s); one R uniform.
double gamma_draw(double a, double s);

// n chi-square variates with df degrees of freedom; one R uniform when df > 0.
arma::vec chi2_fill(arma::uword n, double df);

// Sum with two interleaved partial sums (even and odd positions).
double library_sum(const double* x, arma::uword n);
inline double library_sum(const arma::vec& x) { return library_sum(x.memptr(), x.n_elem); }

}  // namespace morvantiquelax

#endif
