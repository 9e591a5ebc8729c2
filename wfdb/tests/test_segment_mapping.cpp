// The vector mapping of a segment group's frames onto a multi-segment
// record's frame against rescale() sample by sample.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "segment_mapping.hpp"

namespace {

using wfdb::GroupFramePlan;
using wfdb::SampleRoute;

constexpr int32_t kInvalid = WFDB_INVALID_SAMPLE;
// A recognisable fill for output that must stay unwritten; it differs from kInvalid, so a position
// wrongly marked invalid past the end also shows up.
constexpr int32_t kUntouched = 0x5A5A5A5A;

// The scale flag is cleared only for exactly factor 1 and shift 0, so route(1, 1) asks for a plain
// copy, while a factor of 1 with any other shift still goes through rescale().
SampleRoute route(size_t from, size_t to, double factor = 1, double shift = 0) {
    SampleRoute r;
    r.from = from;
    r.to = to;
    r.scale = !(factor == 1 && shift == 0);
    r.factor = factor;
    r.shift = shift;
    return r;
}

// What the record frames hold, sample by sample: a routed sample rescaled
// (or copied), every other position invalid.
std::vector<int32_t> expected(const std::vector<SampleRoute> &routes, size_t gs, size_t fs,
                              const std::vector<int32_t> &in, size_t frames) {
    // Starting from all invalid covers the record positions no route writes: with fs 4 and routes
    // to 0 and 3, positions 1 and 2 of each frame stay invalid.
    std::vector<int32_t> out(frames * fs, kInvalid);
    for (size_t f = 0; f < frames; ++f)
        for (const SampleRoute &r : routes) {
            const int32_t v = in[f * gs + r.from];
            out[f * fs + r.to] = r.scale ? wfdb::rescale(v, r.factor, r.shift) : v;
        }
    return out;
}

TEST(SegmentMapping, RescaleOfANaNIsIntMin) {
    const double inf = std::numeric_limits<double>::infinity();
    // Zero times infinity is a NaN, which has no order against the clamping bounds, so its result
    // is pinned down here apart from the infinities below.
    EXPECT_EQ(wfdb::rescale(0, inf, 0), INT_MIN);
    EXPECT_EQ(wfdb::rescale(1, inf, 0), INT_MAX);
    EXPECT_EQ(wfdb::rescale(-1, inf, 0), INT_MIN);
    // The invalid sample passes through unscaled: as a negative number times infinity it would
    // otherwise end at INT_MIN like the -1 above.
    EXPECT_EQ(wfdb::rescale(kInvalid, inf, 0), kInvalid);
    EXPECT_EQ(wfdb::rescale(7, 1e300, 0), INT_MAX);
    EXPECT_EQ(wfdb::rescale(-7, 1e300, 0), INT_MIN);
}

TEST(SegmentMapping, VectorStepsEqualRescale) {
    if (!wfdb::group_frames_wide_available()) GTEST_SKIP() << "no AVX-512 on this processor";
    const double inf = std::numeric_limits<double>::infinity();
    const struct Case {
        const char *name;
        size_t gs, fs;
        std::vector<SampleRoute> routes;
    } cases[] = {
        // Two signals of another gain, the third absent (s25047's longest segment).
        {"2 of 3, rescaled", 2, 3, {route(0, 0, 86.0 / 81, 1260.0 * 86 / 81 - 1024), route(1, 1, 86.0 / 60, -19349)}},
        {"3 of 3, one copied", 3, 3, {route(0, 0, 1.25, -100), route(1, 1), route(2, 2, 0.5, 0.25)}},
        {"swapped, a gap in the record frame", 2, 4, {route(1, 0, -2.5, 3), route(0, 3, 3, 0)}},
        {"one of a wide group", 5, 1, {route(4, 0, 0.001, 0)}},
        {"several samples a frame", 4, 6, {route(0, 1, 2, 0), route(1, 2, 2, 0), route(2, 3, 2, 0), route(3, 5)}},
        {"clamped and NaN", 2, 2, {route(0, 0, 1e12, -5e11), route(1, 1, inf, 0)}},
        {"only copies", 1, 3, {route(0, 2)}},
    };
    // The fixed seed gives the same samples on each run, so a failure can be repeated.
    std::mt19937 random(20270102);
    for (const Case &c : cases) {
        GroupFramePlan plan;
        ASSERT_TRUE(wfdb::plan_group_frames(c.routes.data(), c.routes.size(), c.gs, c.fs, plan)) << c.name;
        // No frames, one short of a step, exactly one step, seven steps with two frames over, and
        // a long run. The plan must have succeeded first, since plan.frames - 1 would wrap around
        // at zero.
        for (size_t frames : {size_t(0), plan.frames - 1, plan.frames, 7 * plan.frames + 2, size_t(1000)}) {
            std::vector<int32_t> in(frames * c.gs);
            const int32_t extremes[] = {kInvalid, INT_MIN, INT_MAX, 0, -1, 1, -32767};
            // Every fifth sample is an extreme; the others are shifted right by 0 to 30 bits,
            // which spreads them over small and large magnitudes of both signs.
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = i % 5 == 0 ? extremes[(i / 5) % 7] : static_cast<int32_t>(random()) >> (random() % 31);
            // The output past the frames done is left as it was.
            std::vector<int32_t> out(frames * c.fs + 40, kUntouched);
            const size_t done = wfdb::map_group_frames_wide(plan, in.data(), frames, out.data());
            // Only whole steps are done: with 4 frames a step, 30 frames give 28, and the last two
            // are left to the caller.
            ASSERT_EQ(done, frames / plan.frames * plan.frames) << c.name << " " << frames;
            const std::vector<int32_t> want = expected(c.routes, c.gs, c.fs, in, done);
            EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + static_cast<long>(done * c.fs)), want)
                << c.name << " " << frames;
            for (size_t i = done * c.fs; i < out.size(); ++i) ASSERT_EQ(out[i], kUntouched) << c.name << " " << i;
        }
    }
}

TEST(SegmentMapping, FramesTooWideHaveNoVectorStep) {
    GroupFramePlan plan;
    const SampleRoute r = route(0, 0, 2, 0);
    EXPECT_FALSE(wfdb::plan_group_frames(&r, 1, 17, 1, plan));  // a group frame wider than one load
    EXPECT_FALSE(wfdb::plan_group_frames(&r, 1, 2, 12, plan));  // two frames a step only
    EXPECT_EQ(plan.frames, 0u);
    // With zero frames a step the mapping returns before it touches either pointer, so the null
    // buffers are never read or written.
    EXPECT_EQ(wfdb::map_group_frames_wide(plan, nullptr, 100, nullptr), 0u);
    // Sample 2 lies just past a group frame of two samples, whose valid indexes are 0 and 1.
    const SampleRoute outside = route(2, 0);
    EXPECT_FALSE(wfdb::plan_group_frames(&outside, 1, 2, 3, plan));
}

}  // namespace
