/* Reference results from musl's libm, for the bit-for-bit tests of sim::maths.
 *
 * Built with musl-gcc -static, so every call below goes to musl's own code.
 * Usage: musl_ref ROUTINE < arguments > results
 * Arguments and results are raw little-endian binary64 values, one record
 * after the other:
 *   unary routines   1 argument  -> 1 result
 *   atan2 pow hypot  2 arguments -> 1 result
 *   fma              3 arguments -> 1 result
 *   scalbn           x, n (n as a binary64 holding an integer) -> 1 result
 *   rem_pio2         1 argument  -> 3 results: n (as binary64), y[0], y[1]
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

/* Internal to musl, but linkable from the static archive. */
int __rem_pio2(double x, double *y);

typedef double (*unary_fn)(double);
typedef double (*binary_fn)(double, double);

static const struct {
  const char *name;
  unary_fn fn;
} unary[] = {
    {"exp", exp},     {"tan", tan},   {"acos", acos}, {"asin", asin},   {"sin", sin},
    {"cos", cos},     {"atan", atan}, {"cbrt", cbrt}, {"log", log},     {"log1p", log1p},
};

static const struct {
  const char *name;
  binary_fn fn;
} binary[] = {
    {"atan2", atan2},
    {"pow", pow},
    {"hypot", hypot},
};

static int read_doubles(double *v, size_t n) { return fread(v, sizeof(double), n, stdin) == n; }

static void write_doubles(const double *v, size_t n) { fwrite(v, sizeof(double), n, stdout); }

int main(int argc, char **argv) {
  double a[3];
  double r[3];
  if (argc != 2) {
    fprintf(stderr, "usage: musl_ref ROUTINE < arguments > results\n");
    return 2;
  }
  const char *name = argv[1];
  for (size_t i = 0; i < sizeof unary / sizeof unary[0]; i++) {
    if (strcmp(name, unary[i].name) == 0) {
      while (read_doubles(a, 1)) {
        r[0] = unary[i].fn(a[0]);
        write_doubles(r, 1);
      }
      return 0;
    }
  }
  for (size_t i = 0; i < sizeof binary / sizeof binary[0]; i++) {
    if (strcmp(name, binary[i].name) == 0) {
      while (read_doubles(a, 2)) {
        r[0] = binary[i].fn(a[0], a[1]);
        write_doubles(r, 1);
      }
      return 0;
    }
  }
  if (strcmp(name, "fma") == 0) {
    while (read_doubles(a, 3)) {
      r[0] = fma(a[0], a[1], a[2]);
      write_doubles(r, 1);
    }
    return 0;
  }
  if (strcmp(name, "scalbn") == 0) {
    while (read_doubles(a, 2)) {
      r[0] = scalbn(a[0], (int)a[1]);
      write_doubles(r, 1);
    }
    return 0;
  }
  if (strcmp(name, "rem_pio2") == 0) {
    while (read_doubles(a, 1)) {
      double y[2];
      r[0] = __rem_pio2(a[0], y);
      r[1] = y[0];
      r[2] = y[1];
      write_doubles(r, 3);
    }
    return 0;
  }
  fprintf(stderr, "musl_ref: unknown routine %s\n", name);
  return 2;
}
