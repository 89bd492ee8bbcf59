// Routines not built yet: each stops with a clear message.
#include "morvantiquelax.h"

void validate_dimensions(const Eigen::MatrixXd&, const Eigen::VectorXd&, const Eigen::VectorXd&, const Eigen::MatrixXd&, const Eigen::VectorXd&) { Rcpp::stop("not implemented yet"); }
Eigen::MatrixXd symmetrise(const Eigen::MatrixXd&) { Rcpp::stop("not implemented yet"); }
Eigen::MatrixXd transform_constraint_matrix(const Eigen::MatrixXd&, const Eigen::MatrixXd&) { Rcpp::stop("not implemented yet"); }
Eigen::VectorXd transform_constraint_offset(const Eigen::MatrixXd&, const Eigen::VectorXd&, const Eigen::VectorXd&) { Rcpp::stop("not implemented yet"); }
Eigen::VectorXd transform_initial_point(const Eigen::MatrixXd&, const Eigen::VectorXd&, const Eigen::VectorXd&) { Rcpp::stop("not implemented yet"); }
Rcpp::List get_next_linear_hit_time(const Eigen::VectorXd&, const Eigen::VectorXd&, const Eigen::MatrixXd&, const Eigen::VectorXd&, int) { Rcpp::stop("not implemented yet"); }
bool verify_constraints(const Eigen::VectorXd&, const Eigen::MatrixXd&, const Eigen::VectorXd&) { Rcpp::stop("not implemented yet"); }
Eigen::VectorXd reflect_velocity(const Eigen::VectorXd&, const Eigen::VectorXd&) { Rcpp::stop("not implemented yet"); }
Eigen::VectorXd sample_next(const Eigen::VectorXd&, int, const Eigen::MatrixXd&, const Eigen::VectorXd&) { Rcpp::stop("not implemented yet"); }
Eigen::MatrixXd rtmvnorm_hmc(int, const Eigen::VectorXd&, const Eigen::MatrixXd&, const Eigen::VectorXd&, const Eigen::MatrixXd&, const Eigen::VectorXd&, int) { Rcpp::stop("not implemented yet"); }
