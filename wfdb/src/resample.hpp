// Resampling (setifreq): the interpolated value of one signal between two
// input vectors, shared by getvec's resampler (signal_input.cpp) and the
// resampler of the bulk reads (resample.cpp), so that both give the same
// values.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace wfdb {

struct Columns;

// Up to this many steps between two input vectors the quotient below is
// exact in doubles: |p * (y - x)| < 2^18 * 2^32 leaves the product exact and
// the rounding of the division by a multiplication far from any integer.
constexpr long kExactStepsInDoubles = 1L << 18;

// product / n truncated toward zero, for a whole product P = p * (y - x)
// (0 <= p < n <= kExactStepsInDoubles) and r = 1.0 / n, without a division:
// (|P| + 0.5) / n lies at least 0.5 / n from every integer, farther than
// the rounding of the product can move it.
inline long long quotient_in_doubles(double product, double r) {
    return static_cast<long long>((product + std::copysign(0.5, product)) * r);
}

// x + (p * (y - x)) / n in 64-bit integers, the quotient truncated toward
// zero (0 <= p < n), taken in doubles where n allows it.
inline int32_t interpolated(int32_t x, int32_t y, long p, long n, double r) {
    if (n <= kExactStepsInDoubles) {
        const double product = static_cast<double>(p) * (static_cast<double>(y) - static_cast<double>(x));
        return static_cast<int32_t>(x + quotient_in_doubles(product, r));
    }
    const long long a = x, b = y;
    return static_cast<int32_t>(a + (p * (b - a)) / n);
}

// Vectors k < count (row-major, fs values each) into out, vector k from
// input vector ja[k] of `in` (row-major) and the one after it at step p[k]
// of n (r = 1.0 / n), each value as interpolated() gives it (at step 0 the
// values of input ja[k]; the one after it is read all the same).
void interpolate_rows(const int32_t *in, size_t fs, const uint32_t *ja, const double *p, size_t count, long n,
                      double r, int32_t *out);

// The bulk reads of a resampled input (bulk_read.cpp): up to `rows` of the
// vectors getvec would give, each as read_rows stores a vector (the first
// cols.width values or those cols.pick names, converted as cols says) into
// out (null: none stored), the last one also into `last`. Stops after the
// first vector of a negative status (or 0 with stop_at_zero), whose status
// goes to `status` (1 when every one succeeded). Returns the vectors stored.
// Input vectors that the only source holds ready are interpolated a run at
// a time; any other step is the resampler's own.
long long read_resampled_rows(double *out, size_t ld, const Columns &cols, int32_t *last, unsigned long long rows,
                              bool stop_at_zero, int &status);

}  // namespace wfdb
