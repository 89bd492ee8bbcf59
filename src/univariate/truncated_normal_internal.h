// Inside the library: one truncated normal draw without the argument checks
// and vector arguments of rtnormcpp, for callers that draw element by element
// (the Gibbs sweep).  The draw, and its use of R's stream, is the one
// rtnormcpp makes for an element with this mean, sd and interval.
#ifndef MORVANTIQUELAX_TRUNCATED_NORMAL_INTERNAL_H
#define MORVANTIQUELAX_TRUNCATED_NORMAL_INTERNAL_H

namespace morvantiquelax {

// rtnormcpp's message for an interval that is empty or a single point.
extern const char* const msg_lower_not_below_upper;

// N(mean, sd^2) truncated to [lower, upper]; needs sd > 0 finite, a finite
// mean and lower < upper (not checked).
double rtnorm_one(double mean, double sd, double lower, double upper);

}  // namespace morvantiquelax

#endif
