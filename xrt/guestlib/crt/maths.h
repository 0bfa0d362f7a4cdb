#pragma once
// The C runtime's double-precision maths: arguments in f1 (and f2), the
// result in f1.

#include "xrt/kit/routine.h"

namespace xrt::crt {

using kit::GuestContext;

double Sin(GuestContext& c, double x);
double Cos(GuestContext& c, double x);
double Atan2(GuestContext& c, double y, double x);
double Fmod(GuestContext& c, double x, double y);
double Pow(GuestContext& c, double x, double y);
double Exp(GuestContext& c, double x);
double Floor(GuestContext& c, double x);
double Ceil(GuestContext& c, double x);

}  // namespace xrt::crt
