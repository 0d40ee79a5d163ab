#pragma once
// Elementary functions computed in software, bit for bit equal to musl's
// routines (exp and log: the msun algorithms), so that a battle comes out the
// same on every machine. Which NaN a routine returns is fixed too.
// The simulation never takes these from the platform's library: compilers and
// C libraries differ in the last bit, and the world checksum hashes raw bits.

#include <cstdint>

namespace sim::maths {

double exp(double x);
double tan(double x);
double acos(double x);
double asin(double x);

double sin(double x);
double cos(double x);
double atan(double x);
double atan2(double y, double x);
double pow(double x, double y);
double cbrt(double x);
double log(double x);
double log1p(double x);
double hypot(double x, double y);
// Where the processor has a fused multiply-add instruction (chosen once, at
// start), fma uses it; IEEE 754 fixes its result, and fma gives the same bits
// either way. The two paths are public so that the tests can hold them equal.
double fma(double x, double y, double z);
double fma_software(double x, double y, double z);
bool has_fma_instruction();
double fma_instruction(double x, double y, double z);  // fma_software where there is none
double scalbn(double x, int n);

// x = n * pi/2 + y[0] + y[1]; returns n (its low bits are what callers use).
int rem_pio2(double x, double y[2]);

}  // namespace sim::maths
