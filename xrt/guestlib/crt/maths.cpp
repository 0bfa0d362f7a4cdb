/*
 * Forwards each call to the host's standard maths function without touching the guest context, so
 * rounding, domain errors and overflow come out as the host library's return value and nothing
 * else.
 */
#include "xrt/guestlib/crt/maths.h"

#include <cmath>

namespace xrt::crt {

double Sin(GuestContext&, double x) { return std::sin(x); }
double Cos(GuestContext&, double x) { return std::cos(x); }
double Atan2(GuestContext&, double y, double x) { return std::atan2(y, x); }
double Fmod(GuestContext&, double x, double y) { return std::fmod(x, y); }
double Pow(GuestContext&, double x, double y) { return std::pow(x, y); }
double Exp(GuestContext&, double x) { return std::exp(x); }
double Floor(GuestContext&, double x) { return std::floor(x); }
double Ceil(GuestContext&, double x) { return std::ceil(x); }

}  // namespace xrt::crt
