// The harness itself: faults of a module that it must report.
#include <gtest/gtest-spi.h>

#include <stdexcept>

#include "harness.hpp"

using namespace vordtest;

namespace {

// The stub records the second free as a fault instead of crashing, and call() reports the recorded
// text.
void frees_twice(int, mxArray *[], int, const mxArray *[]) {
    void *p = mxMalloc(4);
    mxFree(p);
    mxFree(p);
}

// Asking for two outputs does not make the second slot legal: call() expects only the first to be
// filled.
void fills_slot_two(int, mxArray *plhs[], int, const mxArray *[]) {
    plhs[0] = mxCreateDoubleScalar(1);
    plhs[1] = mxCreateDoubleScalar(2);
}

// Not the stub's Raised, so it ends in the handler for exceptions that a module must not let out.
void throws(int, mxArray *[], int, const mxArray *[]) { throw std::runtime_error("boom"); }

// Inputs belong to the caller. The live array count after the call is then one too low.
void destroys_its_input(int, mxArray *[], int, const mxArray *prhs[]) {
    mxDestroyArray(const_cast<mxArray *>(prhs[0]));
}

// The second place of the cell is left unset, to see that it stays null in the kept output.
void returns_a_cell(int, mxArray *plhs[], int, const mxArray *[]) {
    plhs[0] = mxCreateCellMatrix(2, 1);
    mxSetCell(plhs[0], 0, mxCreateString("kept"));
    mxCalloc(3, 3);  // reclaimed by the call's end
}

TEST(Harness, ReportsMemoryFreedTwice) {
    // The macro demands exactly one non-fatal failure containing the text, so the bad module must
    // trip one check and no other.
    EXPECT_NONFATAL_FAILURE(call(frees_twice, {}), "misuse of the MEX interface");
}

// The array in slot 2 must also be reclaimed at the call's end, or the array count would add a
// second failure.
TEST(Harness, ReportsOutputSlotsBeyondTheFirst) {
    EXPECT_NONFATAL_FAILURE(call(fills_slot_two, {}, 2), "filled output slot 2");
}

TEST(Harness, ReportsEscapingExceptions) {
    EXPECT_NONFATAL_FAILURE(call(throws, {}), "escaped the module");
}

TEST(Harness, ReportsADestroyedInput) {
    // A raw pointer and not an Arr, because the module destroys the array and an owner would
    // destroy it again.
    mxArray *input = mxCreateDoubleScalar(1);
    EXPECT_NONFATAL_FAILURE(call(destroys_its_input, {input}), "inputs destroyed");
}

TEST(Harness, KeepsTheOutputWithEverythingItHolds) {
    std::size_t before = mexstub::live_arrays();
    {
        Result r = call(returns_a_cell, {});
        ASSERT_FALSE(r.raised);
        EXPECT_EQ(text(mxGetCell(r.out.get(), 0)), "kept");
        EXPECT_EQ(mxGetCell(r.out.get(), 1), nullptr);
        // Two arrays remain: the cell and the string in it. The unset place adds none.
        EXPECT_EQ(mexstub::live_arrays(), before + 2);
        EXPECT_EQ(mexstub::live_temporaries(), 0u);
    }
    // Leaving the block destroyed the Result, and with it the cell and its string.
    EXPECT_EQ(mexstub::live_arrays(), before);
}

TEST(Harness, ModuleThatDoesNotExistFailsToLoad) {
    EXPECT_NONFATAL_FAILURE(load_module("VORD_no_such_module"), "cannot load VORD_no_such_module");
}

TEST(Stub, GetStringFollowsOctave) {
    Arr a = str("abc");
    char buf[8] = "xxxxxxx";
    // "abc" needs 4 bytes with its terminator, so 3 is one too few.
    EXPECT_EQ(mxGetString(a.get(), buf, 3), 1);  // too small: untouched
    EXPECT_STREQ(buf, "xxxxxxx");
    Arr n = num(1);
    EXPECT_EQ(mxGetString(n.get(), buf, 8), 1);  // not char: untouched
    EXPECT_STREQ(buf, "xxxxxxx");
    EXPECT_EQ(mxGetString(a.get(), buf, 4), 0);
    EXPECT_STREQ(buf, "abc");
    Arr m = chars(2, 2, "acbd");  // ['ab'; 'cd']
    EXPECT_EQ(mxGetString(m.get(), buf, 8), 0);
    EXPECT_STREQ(buf, "acbd");
}

TEST(Stub, RawDataOfOtherClassesAndTwoDimensionalView) {
    Arr i = int32s(1, 2, {7, 9});
    // mxGetPr hands out the raw data whatever the class, so code must check for double before
    // reading through it.
    EXPECT_EQ(static_cast<void *>(mxGetPr(i.get())), mxGetData(i.get()));
    const mwSize dims[3] = {2, 3, 4};
    Arr a(mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL));
    EXPECT_EQ(mxGetM(a.get()), 2u);
    // The dimensions after the first are folded: 3 * 4 = 12.
    EXPECT_EQ(mxGetN(a.get()), 12u);
    Arr made(mxCreateCellMatrix(1, 1));
    EXPECT_EQ(mxGetCell(made.get(), 0), nullptr);  // unset until set, as in Octave
    Arr c = cell(1, 1);
    EXPECT_TRUE(mxIsDouble(mxGetCell(c.get(), 0)));  // host-made arrays hold []
    EXPECT_TRUE(mxIsEmpty(mxGetCell(c.get(), 0)));
    Arr s = structs(1, 1, {"a"});
    // Asking for a missing field raises nothing: the number is -1 and the value null.
    EXPECT_EQ(mxGetFieldNumber(s.get(), "b"), -1);
    EXPECT_EQ(mxGetField(s.get(), 0, "b"), nullptr);
}

TEST(Stub, ComplexParts) {
    Arr z(mxCreateDoubleMatrix(1, 2, mxCOMPLEX));
    mxGetPr(z.get())[1] = 3;
    mxGetPi(z.get())[1] = 4;
    EXPECT_TRUE(mxIsComplex(z.get()));
    // A copy must carry the imaginary part as well as the real one.
    Arr d(mxDuplicateArray(z.get()));
    EXPECT_EQ(mxGetPi(d.get())[1], 4);
    EXPECT_EQ(mxGetPr(d.get())[1], 3);
}

}  // namespace
