// Sample vectors into the columns of a column-major double matrix, in ADC
// units or converted to physical units (as aduphys converts them, invalid
// samples as NaN): the stores of the bulk reads (bulk_read.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "amplitude.hpp"

namespace wfdb {

// Which values of a read become the matrix's columns: the first `width` as
// they are, or value pick[i] as column i, in physical units (invalid
// samples as NaN) where `cal` gives the calibration of each column.
struct Columns {
    unsigned width = 0;
    const unsigned *pick = nullptr;
    const Calibration *cal = nullptr;
};

// Sample values (as doubles) converted in place to physical units.
void to_physical_in_place(double *o, size_t count, const Calibration &cal);

// Stores `count` frames of `fs` samples as rows of a column-major double
// matrix (leading dimension ld), picked and converted as `c` says.
void store_picked(const int32_t *p, size_t count, size_t fs, double *out, size_t ld, const Columns &c);

// Stores `count` frames of `fs` samples as rows of a column-major double
// matrix: the first c.width values of each, or those c.pick names.
void store_frames(const int32_t *p, size_t count, size_t fs, double *out, size_t ld, const Columns &c);

}  // namespace wfdb
