// The mapping of a segment's samples onto a multi-segment record's frame:
// each sample rescaled from the segment's gain and baseline to the record's
// (or copied), absent signals invalid.
#pragma once

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "wfdb/wfdb.h"

namespace wfdb {

// A segment's sample rescaled to the layout's gain and baseline: the
// nearest integer (floor of x + 0.5), held within the int range; invalid
// samples stay invalid. Inside the int range the floor is taken by integer
// truncation, which gives the same value as std::floor without its cost per
// sample.
inline int32_t rescale(int32_t v, double factor, double shift) {
    if (v == WFDB_INVALID_SAMPLE) return v;
    const double x = v * factor + shift + 0.5;
    if (x > -2147483648.0 && x < 2147483648.0) {
        int64_t i = static_cast<int64_t>(x);
        if (static_cast<double>(i) > x) --i;
        return static_cast<int32_t>(i);
    }
    // A NaN (an infinite factor times 0) has no integer: INT_MIN, what the
    // processor's conversion gives, without the undefined conversion.
    if (x != x) return INT_MIN;
    double y = std::floor(x);
    if (y > INT_MAX) y = INT_MAX;
    if (y < INT_MIN) y = INT_MIN;
    return static_cast<int32_t>(y);
}

// One sample of a segment group's frame and where it goes in the record's.
struct SampleRoute {
    size_t from = 0;  // position in the group's frame
    size_t to = 0;    // position in the record's frame
    bool scale = false;
    double factor = 1, shift = 0;
};

// A step of the vector mapping: `frames` group frames loaded at once, every
// sample rescaled (a copied one by factor 1 and shift 0, which gives it back
// unchanged), then placed into `frames` record frames.
struct GroupFramePlan {
    size_t frames = 0;  // per step; 0: no vector step for this mapping
    size_t in_samples = 0, out_samples = 0;
    alignas(64) int32_t source[32] = {};  // per record sample of the step: its group sample, or 16 (invalid)
    alignas(64) double factor[16] = {};   // per group sample of the step
    alignas(64) double shift[16] = {};
};

// Plans the vector step for routes of one group (group frame `group_frame`
// samples, record frame `record_frame`); record positions no route reaches
// are written invalid. False where the frames are too wide for it.
bool plan_group_frames(const SampleRoute *routes, size_t count, size_t group_frame, size_t record_frame,
                       GroupFramePlan &plan);

// Maps whole steps of `frames` group frames at `in` onto record frames at
// `out`; returns the frames done (a multiple of plan.frames, 0 where the
// vector instructions are missing). Values equal rescale()'s.
size_t map_group_frames_wide(const GroupFramePlan &plan, const int32_t *in, size_t frames, int32_t *out);
bool group_frames_wide_available();

}  // namespace wfdb
