// The frame's procedures, called directly over the MEX stand-in (inside a
// call scope, as a module would run them).
#include <cfenv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "harness.hpp"
#include "vord_frame.h"

using namespace vordtest;

namespace {

// Neither infinity fits an integer type, so each must take a truncation's out-of-range result
// instead of being cast, which C++ leaves undefined.
const double inf = std::numeric_limits<double>::infinity();
// NaN compares false with everything, so a range check written as "reject if too small or too
// large" would let it through. The tables expect INT_MIN for it from trunc_int and 0 from the
// other truncations.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Every truncation under every rounding mode: the mode must not matter and
// must be left as it was.
template <class F>
void under_every_rounding_mode(F &&check) {
    // A truncation built on a rounding conversion would follow the mode: 2.9 would become 3 under
    // FE_TONEAREST or FE_UPWARD and 2 under the other two.
    for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        // The mode is passed only so that a failed expectation can print it.
        check(mode);
        EXPECT_EQ(std::fegetround(), mode);
    }
    // The rounding mode belongs to the thread, not to this function, so the default is put back
    // for the tests that run later.
    std::fesetround(FE_TONEAREST);
}

// One row of a truncation table with a signed result, shared by the trunc_int and trunc_int_low32
// tests.
struct IntCase {
    double in;
    int out;
};

TEST(Truncation, SignedThirtyTwoBit) {
    // The range applies to the truncated value, not to the input: 2147483647.9 truncates to
    // 2147483647 and fits, while 2147483648.0 does not and gives INT_MIN. INT_MIN is thus both the
    // honest result for -2147483648.0 and the mark of an input out of range. 4294967301.0 is 2^32
    // + 5 and gives INT_MIN, not the 5 that its low bits hold.
    const std::vector<IntCase> cases = {
        {2.9, 2}, {-2.9, -2}, {0.0, 0}, {-0.0, 0}, {0.5, 0}, {-0.5, 0}, {1.5, 1}, {-1.5, -1},
        {2147483647.0, INT_MAX}, {2147483647.9, INT_MAX}, {-2147483648.0, INT_MIN}, {-2147483648.9, INT_MIN},
        {2147483648.0, INT_MIN}, {-2147483649.0, INT_MIN}, {3e9, INT_MIN}, {-3e9, INT_MIN},
        {inf, INT_MIN}, {-inf, INT_MIN}, {nan, INT_MIN}, {4294967301.0, INT_MIN}, {9.3e18, INT_MIN},
    };
    under_every_rounding_mode([&](int mode) {
        for (const auto &c : cases) EXPECT_EQ(vord::trunc_int(c.in), c.out) << c.in << " mode " << mode;
    });
}

// As IntCase, but with an unsigned result, so that the wrapped values of negative inputs can be
// written directly.
struct UintCase {
    double in;
    unsigned out;
};

TEST(Truncation, SixtyFourBitLowThirtyTwo) {
    // 2^63 is a power of two and so exact as a double. It is the first value above the signed
    // 64-bit range.
    const double two63 = 9223372036854775808.0;
    // The input is truncated to a signed 64-bit integer and the low 32 bits are kept. So -2.9
    // becomes -2 and then 2^32 - 2 = 4294967294, and 4294967301 = 2^32 + 5 leaves 5. NaN, the
    // infinities and values outside the 64-bit range give 0.
    const std::vector<UintCase> cases = {
        {2.9, 2u}, {-2.9, 4294967294u}, {-1.0, 4294967295u}, {4294967295.0, 4294967295u},
        {4294967296.0, 0u}, {4294967301.0, 5u}, {3e9, 3000000000u}, {-4294967296.0, 0u},
        {1.9, 1u}, {nan, 0u}, {inf, 0u}, {-inf, 0u}, {two63, 0u}, {2 * two63, 0u}, {1e300, 0u},
        {-two63, 0u},  // -2^63 is in range; its low 32 bits are 0
        {-1099511627783.0, 4294967289u /* -(2^40 + 7) */}, {9007199254740993.0, 0u /* 2^53 + 1 rounds to 2^53 */},
        {9007199254740997.0, 4u /* 2^53 + 4 */},
    };
    under_every_rounding_mode([&](int mode) {
        for (const auto &c : cases) EXPECT_EQ(vord::trunc_uint(c.in), c.out) << c.in << " mode " << mode;
    });
}

TEST(Truncation, SixtyFourBitLowThirtyTwoForASignedTarget) {
    // These are the same low 32 bits as in the unsigned table, read as a signed number: 3e9 - 2^32
    // = -1294967296, and 2147483648 has only the top bit set, which is INT_MIN. 4294967301.0 gives
    // 5 here but INT_MIN from trunc_int, so the two functions cannot replace each other.
    const std::vector<IntCase> cases = {
        {-1.0, -1}, {2.9, 2}, {-2.9, -2}, {4294967301.0, 5}, {2147483648.0, INT_MIN}, {3e9, -1294967296},
        {4294967295.0, -1}, {nan, 0}, {inf, 0}, {-inf, 0}, {9223372036854775808.0, 0},
    };
    under_every_rounding_mode([&](int mode) {
        for (const auto &c : cases) EXPECT_EQ(vord::trunc_int_low32(c.in), c.out) << c.in << " mode " << mode;
    });
}

// Sample numbers pass whole to the library's 64-bit WFDB_Time: at and beyond
// 2^31, negative, fractional; what the type cannot hold is refused by name.
TEST(Truncation, TimesPassWholeOrAreRefused) {
    static_assert(sizeof(WFDB_Time) == 8, "our library's times have 64 bits");
    const double two31 = 2147483648.0, two32 = 4294967296.0, two63 = 9223372036854775808.0;
    const std::vector<std::pair<double, long long>> cases = {
        {2.9, 2}, {-2.9, -2}, {two31 - 5, 2147483643LL}, {two31, 2147483648LL}, {two31 + 5.7, 2147483653LL},
        {-(two31 + 5), -2147483653LL}, {two32 + 100, 4294967396LL}, {3e9, 3000000000LL}, {-two63, LLONG_MIN},
        {9.2e18, 9200000000000000000LL},
    };
    under_every_rounding_mode([&](int mode) {
        for (const auto &c : cases) EXPECT_EQ(vord::trunc_time(c.first, "TIME"), c.second) << c.first << " mode " << mode;
    });
    mexstub::CallScope call;
    for (double bad : {two63, -two63 * 1.0000001, inf, -inf, nan, 1e300}) {
        try {
            vord::trunc_time(bad, "TIME");
            ADD_FAILURE() << bad << " passed";
        } catch (const mexstub::Raised &r) {
            EXPECT_EQ(std::string(r.what()).rfind("TIME is out of range: ", 0), 0u) << r.what();
        }
    }
}

TEST(Truncation, SixteenBitLowEight) {
    // Here the intermediate type has 16 bits and the low 8 are kept: 300 = 256 + 44 gives 44, and
    // -2 gives 254. The row for -32769.0 shows that the 16-bit range is checked, since its low
    // byte taken directly would be 255 and not 0. -32768.9 still truncates into the range, to
    // -32768, whose low byte is 0.
    const std::vector<std::pair<double, int>> cases = {
        {2.9, 2}, {-2.9, 254}, {300.0, 44}, {-1.0, 255}, {65536.0, 0}, {32767.0, 255}, {32767.9, 255},
        {32768.0, 0}, {-32768.0, 0}, {-32768.9, 0}, {-32769.0, 0}, {-255.0, 1}, {nan, 0}, {inf, 0}, {-inf, 0},
        {1e10, 0},
    };
    under_every_rounding_mode([&](int mode) {
        for (const auto &c : cases) EXPECT_EQ(vord::trunc_byte(c.first), c.second) << c.first << " mode " << mode;
    });
}

// ---- string fetch ----

std::string fetched(const mxArray *a) {
    // The returned std::string is built before the scope object is destroyed, so the characters
    // are copied while the fetched buffer still belongs to a running call.
    mexstub::CallScope call;
    return vord::fetch_string(a);
}

TEST(StringFetch, GivesTheCharactersInColumnOrder) {
    // A row of text reads the same in column order, so only the matrix case below can tell column
    // order from row order.
    EXPECT_EQ(fetched(str("100s").get()), "100s");
    // 2-by-3 ['ace'; 'bdf'] holds a b c d e f in column order.
    EXPECT_EQ(fetched(chars(2, 3, "abcdef").get()), "abcdef");
}

// Numbers are not taken as character codes: 65 gives the empty text, not "A". A null array is
// accepted too, so callers may pass on an unset cell or field unchecked.
TEST(StringFetch, NonTextGivesTheEmptyText) {
    EXPECT_EQ(fetched(str("").get()), "");
    EXPECT_EQ(fetched(chars(1, 0, "").get()), "");
    EXPECT_EQ(fetched(num(65).get()), "");
    EXPECT_EQ(fetched(nums(1, 3, {65, 66, 67}).get()), "");
    EXPECT_EQ(fetched(cell(1, 1, {}).get()), "");
    EXPECT_EQ(fetched(nullptr), "");
}

// For 2-by-3 text the buffer needs 2 * 3 + 1 = 7 bytes, which puts the terminator at index 6.
TEST(StringFetch, BufferIsATemporaryOfRowsTimesColumnsPlusOne) {
    mexstub::CallScope call;
    Arr a = chars(2, 3, "abcdef");
    // Counted after the array is built, so the difference below comes from fetch_string alone.
    std::size_t before = mexstub::live_temporaries();
    char *text = vord::fetch_string(a.get());
    EXPECT_EQ(mexstub::live_temporaries(), before + 1);
    EXPECT_EQ(text[6], '\0');
    // The buffer may be released early with mxFree. The count returning to its old value and the
    // empty fault list show that the stub accepts it as one of its own blocks.
    mxFree(text);
    EXPECT_EQ(mexstub::live_temporaries(), before);
    EXPECT_EQ(mexstub::take_faults(), "");
}

// ---- scalar read ----

TEST(ScalarRead, FirstElementOfANumericArray) {
    mexstub::CallScope call;
    EXPECT_EQ(vord::read_scalar(num(2.5).get()), 2.5);
    // A longer array is not an error: the elements after the first are ignored.
    EXPECT_EQ(vord::read_scalar(nums(1, 3, {7, 8, 9}).get()), 7);
    // Other numeric classes are read as the values they hold, not as raw bytes.
    EXPECT_EQ(vord::read_scalar(int32s(1, 2, {-5, 3}).get()), -5);
    // 1.5 is exact in both float and double, so the widened value can be compared for equality.
    EXPECT_EQ(vord::read_scalar(singles(1, 1, {1.5f}).get()), 1.5);
    EXPECT_EQ(vord::read_scalar(logical(true).get()), 1);
}

TEST(ScalarRead, NoNumberToReadRaises) {
    mexstub::CallScope call;
    // Three inputs without a usable number: a numeric array with no elements, a cell and a struct.
    Arr e = empty(), c = cell(1, 1, {}), s = structs(1, 1, {"a"});
    EXPECT_THROW(vord::read_scalar(e.get(), "COUNT"), mexstub::Raised);
    try {
        // EXPECT_THROW discards the exception, so the call is repeated here to look at its
        // message. The second argument is the name that the message puts in front.
        vord::read_scalar(e.get(), "COUNT");
    } catch (const mexstub::Raised &r) {
        EXPECT_STREQ(r.what(), "COUNT must not be empty.");
    }
    EXPECT_THROW(vord::read_scalar(c.get()), mexstub::Raised);
    EXPECT_THROW(vord::read_scalar(s.get()), mexstub::Raised);
    EXPECT_THROW(vord::read_scalar(nullptr), mexstub::Raised);
    // The array is numeric and has three elements by its dimensions, but storage for one nonzero
    // only, so reading its data as a full array would be wrong. It has to raise like a non-number.
    Arr sparse(mxCreateSparse(1, 3, 1, mxREAL));
    EXPECT_THROW(vord::read_scalar(sparse.get()), mexstub::Raised);
}

TEST(ElementCount, RowsTimesColumns) {
    EXPECT_EQ(vord::element_count(nums(2, 3, {1, 2, 3, 4, 5, 6}).get()), 6u);
    EXPECT_EQ(vord::element_count(empty().get()), 0u);
    // mxGetN folds the dimensions after the first into one, here 3 * 4 = 12, so rows times columns
    // still counts all 2 * 12 = 24 elements.
    const mwSize dims[3] = {2, 3, 4};
    Arr a(mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL));
    EXPECT_EQ(vord::element_count(a.get()), 24u);
}

// ---- cell-or-string input ----

std::vector<std::string> texts_of(const mxArray *a) {
    mexstub::CallScope call;
    std::vector<std::string> texts;
    // Each text is copied, so the list does not depend on the callback's pointer once the callback
    // has returned.
    vord::for_each_text(a, [&](char *t) { texts.emplace_back(t); });
    return texts;
}

// The values fill the cell as (1,1), (2,1), (1,2), (2,2). The number in the last place still
// yields an entry, so the position of a text matches the position of its cell.
TEST(CellOrString, CellGivesOneTextPerCellInColumnOrder) {
    std::vector<Arr> v;
    v.push_back(str("r1c1"));
    v.push_back(str("r2c1"));
    v.push_back(str("r1c2"));
    v.push_back(num(4));  // not text: the empty text
    Arr c = cell(2, 2, std::move(v));
    EXPECT_EQ(texts_of(c.get()), (std::vector<std::string>{"r1c1", "r2c1", "r1c2", ""}));
}

TEST(CellOrString, OtherArraysGiveOneText) {
    EXPECT_EQ(texts_of(str("abc").get()), std::vector<std::string>{"abc"});
    EXPECT_EQ(texts_of(num(3).get()), std::vector<std::string>{""});
    // A cell with no elements makes no callback at all, whereas a number, which is not a cell,
    // makes one with the empty text.
    EXPECT_EQ(texts_of(cell(0, 0, {}).get()), std::vector<std::string>{});
}

TEST(CellOrString, UnsetCellGivesTheEmptyText) {
    // The builder puts [] in both places, and destroying the second one leaves a null there. The
    // two places then hold the two forms of "nothing", and both must give the empty text.
    Arr c = cell(1, 2, {});
    mxDestroyArray(mxGetCell(c.get(), 1));  // the MATLAB form: a null cell
    EXPECT_EQ(mxGetCell(c.get(), 1), nullptr);
    EXPECT_EQ(texts_of(c.get()), (std::vector<std::string>{"", ""}));
}

// ---- scalar-or-column output ----

const char *code_text(int code) {
    // The lookup returns null for codes it does not know. INT_MIN has an entry of its own so that
    // a test can see what code an out-of-range number turns into.
    switch (code) {
    case 1: return "N";
    case 5: return "V";
    case INT_MIN: return "MIN";
    default: return nullptr;
    }
}

TEST(ScalarOrColumn, OneElementGivesAString) {
    mexstub::CallScope call;
    // 5.7 is truncated to code 5 before the lookup, which answers "V". The single result is a char
    // array and not a 1-by-1 cell.
    Arr codes = num(5.7);
    const mxArray *out = vord::texts_for_codes(codes.get(), code_text);
    EXPECT_EQ(text(out), "V");
}

TEST(ScalarOrColumn, SeveralElementsGiveACellColumn) {
    mexstub::CallScope call;
    // 3e9 does not fit an int and reaches the lookup as INT_MIN, which gives "MIN". Code 2 has no
    // text, and its null answer becomes "". The input is a row, yet the output is a column.
    Arr codes = nums(1, 3, {1, 3e9, 2});
    const mxArray *out = vord::texts_for_codes(codes.get(), code_text);
    ASSERT_TRUE(mxIsCell(out));
    EXPECT_EQ(mxGetM(out), 3u);
    EXPECT_EQ(mxGetN(out), 1u);
    EXPECT_EQ(cell_texts(out), (std::vector<std::string>{"N", "MIN", ""}));
}

// Only exactly one element gives a plain string. With none, the result stays a cell with zero
// rows, and the lookup is not called.
TEST(ScalarOrColumn, EmptyInputGivesAZeroByOneCell) {
    mexstub::CallScope call;
    Arr codes = empty();
    int asked = 0;
    const mxArray *out = vord::texts_for_codes(codes.get(), [&](int) { ++asked; return "x"; });
    ASSERT_TRUE(mxIsCell(out));
    EXPECT_EQ(mxGetM(out), 0u);
    EXPECT_EQ(mxGetN(out), 1u);
    EXPECT_EQ(asked, 0);
}

TEST(ScalarOrColumn, NonNumericCodesRaiseBeforeAnyLookup) {
    mexstub::CallScope call;
    // A cell stores array pointers and not numbers, so its data must not be read as codes.
    Arr codes = cell(1, 2, {});
    Arr sparse(mxCreateSparse(1, 9, 1, mxREAL));  // its data has room for one nonzero only
    int asked = 0;
    EXPECT_THROW(vord::texts_for_codes(codes.get(), [&](int) { ++asked; return "x"; }), mexstub::Raised);
    EXPECT_THROW(vord::texts_for_codes(sparse.get(), [&](int) { ++asked; return "x"; }), mexstub::Raised);
    // One counter serves both calls, so 0 shows that neither input reached the lookup even once.
    EXPECT_EQ(asked, 0);
}

// ---- outputs ----

TEST(Outputs, Forms) {
    mexstub::CallScope call;
    // The largest unsigned value would turn into -1 if it passed through an int on its way to
    // double.
    EXPECT_EQ(number(vord::make_scalar(4294967295u)), 4294967295.0);
    // A null text is allowed and gives an empty char array, which spares callers a check of their
    // own.
    EXPECT_EQ(text(vord::make_string(nullptr)), "");
    EXPECT_EQ(text(vord::make_string("abc")), "abc");
    mxArray *m = vord::make_matrix(3, 2);
    EXPECT_TRUE(mxIsDouble(m) && !mxIsComplex(m));
    EXPECT_EQ(mxGetM(m), 3u);
    EXPECT_EQ(mxGetN(m), 2u);
    // The names are out of alphabetical order, so keeping the given order can be told from
    // sorting.
    const char *fields[] = {"b", "a"};
    mxArray *s = vord::make_struct_column(2, fields, 2);
    EXPECT_EQ(field_names(s), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(mxGetM(s), 2u);
    EXPECT_EQ(mxGetN(s), 1u);
}

// ---- record to struct ----

const std::vector<std::string> kSiginfoFields = {"fname", "desc",    "units",    "gain",  "initval",
                                                  "group", "fmt",     "spf",      "bsize", "adcres",
                                                  "adczero", "baseline", "nsamp", "cksum"};

// The struct's fields must come out in the order of kSiginfoFields, because scripts can see the
// field order.
TEST(RecordToStruct, CopiesEveryMemberInFieldOrder) {
    mexstub::CallScope call;
    char f0[] = "100s.dat", d0[] = "MLII", u0[] = "mV", d1[] = "V5";
    WFDB_Siginfo si[2] = {};
    // The initialiser is positional and follows the member order of WFDB_Siginfo. The numbers in
    // this record all differ, so two members swapped in the conversion would show.
    si[0] = {f0, d0, u0, 200.25, -5, 4294967295u, 212, 1, 0, 11, 1024, 1023, 21600, -123};
    si[1] = {f0, d1, nullptr, 0, 7, 0, 16, 4, 512, 12, 0, -2, 0, 0};
    const mxArray *s = vord::siginfo_to_struct(si, 2);
    EXPECT_EQ(field_names(s), kSiginfoFields);
    EXPECT_EQ(mxGetM(s), 2u);
    EXPECT_EQ(mxGetN(s), 1u);
    EXPECT_EQ(field_text(s, 0, "fname"), "100s.dat");
    EXPECT_EQ(field_text(s, 0, "desc"), "MLII");
    EXPECT_EQ(field_text(s, 0, "units"), "mV");
    EXPECT_EQ(field_number(s, 0, "gain"), 200.25);
    EXPECT_EQ(field_number(s, 0, "initval"), -5);
    // The group is unsigned and must come out as 4294967295, not as -1.
    EXPECT_EQ(field_number(s, 0, "group"), 4294967295.0);
    EXPECT_EQ(field_number(s, 0, "fmt"), 212);
    EXPECT_EQ(field_number(s, 0, "spf"), 1);
    EXPECT_EQ(field_number(s, 0, "bsize"), 0);
    EXPECT_EQ(field_number(s, 0, "adcres"), 11);
    EXPECT_EQ(field_number(s, 0, "adczero"), 1024);
    EXPECT_EQ(field_number(s, 0, "baseline"), 1023);
    EXPECT_EQ(field_number(s, 0, "nsamp"), 21600);
    EXPECT_EQ(field_number(s, 0, "cksum"), -123);
    EXPECT_EQ(field_text(s, 1, "desc"), "V5");
    EXPECT_EQ(field_text(s, 1, "units"), "");  // a null text gives ""
    EXPECT_EQ(field_number(s, 1, "spf"), 4);
    EXPECT_EQ(field_number(s, 1, "bsize"), 512);
    EXPECT_EQ(field_number(s, 1, "baseline"), -2);
    // The records are the caller's and are left as they were.
    EXPECT_STREQ(si[0].fname, "100s.dat");
    // The conversion puts "" in the struct for the null units, but must not write that back into
    // the record.
    EXPECT_EQ(si[1].units, nullptr);
}

TEST(RecordToStruct, NoRecordsGiveAZeroByOneStructWithTheFields) {
    mexstub::CallScope call;
    // With a count of 0 the record pointer is not needed and may be null. The fields are still
    // there, so a script can name them on the empty result.
    const mxArray *s = vord::siginfo_to_struct(nullptr, 0);
    EXPECT_TRUE(mxIsStruct(s));
    EXPECT_EQ(mxGetM(s), 0u);
    EXPECT_EQ(mxGetN(s), 1u);
    EXPECT_EQ(field_names(s), kSiginfoFields);
}

// ---- struct to record ----

TEST(StructToRecord, ConvertsEveryFieldByItsKind) {
    mexstub::CallScope call;
    // The numbers of Sig are doubles, as in a script's struct, so they can hold fractions, NaN and
    // values too large for the record's members.
    Sig a;
    a.fname = "x.dat";
    a.desc = "ECG";
    a.units = "mV";
    a.gain = 200.25;
    a.initval = -5.7;
    a.group = -1;
    a.fmt = nan;
    a.spf = 2.9;
    a.bsize = 3e9;
    a.adcres = -2.9;
    a.adczero = 1024;
    a.baseline = -inf;
    a.nsamp = 650000.5;
    a.cksum = -7;
    Sig b;
    b.group = 1.9;
    b.fmt = 212;
    Arr s = sig_struct({a, b});
    WFDB_Siginfo *si = vord::struct_to_siginfo(s.get(), 2, true);
    EXPECT_STREQ(si[0].fname, "x.dat");
    EXPECT_STREQ(si[0].desc, "ECG");
    EXPECT_STREQ(si[0].units, "mV");
    EXPECT_EQ(si[0].gain, 200.25);
    EXPECT_EQ(si[0].initval, -5);
    // The group follows the trunc_uint rule: -1 keeps its low 32 bits and becomes 4294967295.
    EXPECT_EQ(si[0].group, 4294967295u);
    EXPECT_EQ(si[0].fmt, INT_MIN);
    EXPECT_EQ(si[0].spf, 2);
    // The signed fields follow trunc_int and not trunc_int_low32: 3e9 gives INT_MIN, where the low
    // 32 bits would give -1294967296.
    EXPECT_EQ(si[0].bsize, INT_MIN);
    EXPECT_EQ(si[0].adcres, -2);
    EXPECT_EQ(si[0].adczero, 1024);
    EXPECT_EQ(si[0].baseline, INT_MIN);
    EXPECT_EQ(si[0].nsamp, 650000);
    EXPECT_EQ(si[0].cksum, -7);
    EXPECT_EQ(si[1].group, 1u);
    EXPECT_EQ(si[1].fmt, 212);
    EXPECT_STREQ(si[1].fname, "");
}

TEST(StructToRecord, TwelveFieldFormLeavesNsampAndCksumZero) {
    mexstub::CallScope call;
    Sig a;
    a.nsamp = 1000;
    a.cksum = 55;
    Arr s = sig_struct({a});
    WFDB_Siginfo *si = vord::struct_to_siginfo(s.get(), 1, false);
    // The struct holds 1000 and 55 in these fields, so the zeros show that they are not read when
    // the last argument is false.
    EXPECT_EQ(si[0].nsamp, 0);
    EXPECT_EQ(si[0].cksum, 0);
    // The twelve-field form does not need the last two fields at all.
    std::vector<std::string> twelve(kSiginfoFields.begin(), kSiginfoFields.begin() + 12);
    std::vector<std::vector<Arr>> values(1);
    // The first three fields are texts, and each later one holds its own index. baseline is field
    // 11 counting from 0, so it must read back as 11.
    for (int f = 0; f < 12; ++f) values[0].push_back(f < 3 ? str("t") : num(f));
    Arr t = structs(1, 1, twelve, std::move(values));
    si = vord::struct_to_siginfo(t.get(), 1, false);
    EXPECT_STREQ(si[0].units, "t");
    EXPECT_EQ(si[0].baseline, 11);
    // The same struct fails once the last argument is true, since nsamp and cksum are then
    // required.
    EXPECT_THROW(vord::struct_to_siginfo(t.get(), 1, true), mexstub::Raised);
}

TEST(StructToRecord, FieldsAreFoundByNameWhateverTheirOrder) {
    mexstub::CallScope call;
    // The names are reversed and a field that no record has is put among them, so reading by
    // position would give wrong values.
    std::vector<std::string> fields(kSiginfoFields.rbegin(), kSiginfoFields.rend());
    fields.insert(fields.begin() + 3, "extra");
    std::vector<std::vector<Arr>> values(1);
    // Each remaining numeric field holds the length of its own name, which gives 3 for fmt, 8 for
    // baseline and 5 for cksum.
    for (const std::string &f : fields) {
        if (f == "fname") values[0].push_back(str("r.dat"));
        else if (f == "desc" || f == "units" || f == "extra") values[0].push_back(str(f));
        else if (f == "gain") values[0].push_back(num(100));
        else values[0].push_back(num(static_cast<double>(f.size())));
    }
    Arr s = structs(1, 1, fields, std::move(values));
    WFDB_Siginfo *si = vord::struct_to_siginfo(s.get(), 1, true);
    EXPECT_STREQ(si[0].fname, "r.dat");
    EXPECT_STREQ(si[0].units, "units");
    EXPECT_EQ(si[0].gain, 100);
    EXPECT_EQ(si[0].fmt, 3);
    EXPECT_EQ(si[0].baseline, 8);
    EXPECT_EQ(si[0].cksum, 5);
}

TEST(StructToRecord, ElementsInColumnOrderOfAnyShape) {
    mexstub::CallScope call;
    std::vector<Sig> sigs(4);
    for (int i = 0; i < 4; ++i) sigs[i].fmt = 10 + i;  // column order: (1,1) (2,1) (1,2) (2,2)
    Arr s = sig_struct(sigs, 2);
    ASSERT_EQ(mxGetM(s.get()), 2u);
    ASSERT_EQ(mxGetN(s.get()), 2u);
    // The count is in elements, not rows: the 2-by-2 struct fills four records.
    WFDB_Siginfo *si = vord::struct_to_siginfo(s.get(), 4, true);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(si[i].fmt, 10 + i);
}

TEST(StructToRecord, TextFieldsWithoutTextGiveTheEmptyText) {
    mexstub::CallScope call;
    Sig a;
    Arr s = sig_struct({a});
    mxSetField(s.get(), 0, "fname", mexstub::make_char_matrix(1, 0, ""));
    mxSetField(s.get(), 0, "desc", mxCreateDoubleScalar(12));
    // A field with no value at all reads as "" when it is a text field. A numeric field in the
    // same state raises, as UnusableStructsRaise shows.
    mxSetField(s.get(), 0, "units", nullptr);
    WFDB_Siginfo *si = vord::struct_to_siginfo(s.get(), 1, true);
    EXPECT_STREQ(si[0].fname, "");
    EXPECT_STREQ(si[0].desc, "");
    EXPECT_STREQ(si[0].units, "");
}

TEST(StructToRecord, NoElementsFillNoRecord) {
    mexstub::CallScope call;
    Arr s = sig_struct({});
    // The pointer is not null even when no record is filled, so null cannot serve callers as the
    // sign of an empty result.
    EXPECT_NE(vord::struct_to_siginfo(s.get(), 0, true), nullptr);
}

std::string raised_by(const std::function<void()> &f) {
    // Only a raise is turned into text. Other exceptions pass through and fail the test under
    // their own message.
    try {
        f();
    } catch (const mexstub::Raised &r) {
        return r.what();
    }
    // An ordinary text instead of an empty one, so a comparison that fails because nothing was
    // raised says so.
    return "(nothing raised)";
}

TEST(StructToRecord, UnusableStructsRaise) {
    mexstub::CallScope call;
    Arr number = num(3);
    EXPECT_EQ(raised_by([&] { vord::struct_to_siginfo(number.get(), 1, false); }),
              "The signal description must be a struct array.");
    // fname and desc are present, so units is the first field found missing and the one the
    // message names.
    Arr partial = structs(1, 1, {"fname", "desc"});
    EXPECT_EQ(raised_by([&] { vord::struct_to_siginfo(partial.get(), 1, false); }),
              "The signal description has no field 'units'.");
    // Two elements cannot describe three signals. The opposite is not tested here.
    Arr two = sig_struct({Sig{}, Sig{}});
    EXPECT_EQ(raised_by([&] { vord::struct_to_siginfo(two.get(), 3, true); }),
              "The signal description has fewer elements than signals.");
    // The index is 1 in C but the message says element 2, counting from one as scripts do.
    mxSetField(two.get(), 1, "adcres", mxCreateDoubleMatrix(0, 0, mxREAL));
    EXPECT_EQ(raised_by([&] { vord::struct_to_siginfo(two.get(), 2, true); }),
              "Field 'adcres' of element 2 of the signal description must hold a number.");
    // An unset field gives the same message as an empty one.
    mxSetField(two.get(), 1, "adcres", nullptr);
    EXPECT_EQ(raised_by([&] { vord::struct_to_siginfo(two.get(), 2, true); }),
              "Field 'adcres' of element 2 of the signal description must hold a number.");
    // Only the first character counts: '1' is read as its code, 49, and neither as the number 12
    // nor as 1.
    mxSetField(two.get(), 1, "adcres", mexstub::make_char_matrix(1, 2, "12"));
    // A char value holds numbers (its character codes), as double() reads it.
    EXPECT_EQ(vord::struct_to_siginfo(two.get(), 2, true)[1].adcres, '1');
}

TEST(StructToRecord, RoundTripThroughTheStruct) {
    mexstub::CallScope call;
    char f[] = "a.dat", d[] = "sig", u[] = "uV";
    // Each number fits its member's type and is exact as a double, so the way out and back must
    // lose nothing. The largest group value tests the unsigned path in both directions.
    WFDB_Siginfo in = {f, d, u, 200.25, -5, 4294967295u, 212, 3, 1024, 11, -1024, 17, 123456, -3};
    const mxArray *s = vord::siginfo_to_struct(&in, 1);
    WFDB_Siginfo *out = vord::struct_to_siginfo(s, 1, true);
    EXPECT_STREQ(out->fname, f);
    EXPECT_STREQ(out->desc, d);
    EXPECT_STREQ(out->units, u);
    EXPECT_EQ(out->gain, in.gain);
    EXPECT_EQ(out->initval, in.initval);
    EXPECT_EQ(out->group, in.group);
    EXPECT_EQ(out->fmt, in.fmt);
    EXPECT_EQ(out->spf, in.spf);
    EXPECT_EQ(out->bsize, in.bsize);
    EXPECT_EQ(out->adcres, in.adcres);
    EXPECT_EQ(out->adczero, in.adczero);
    EXPECT_EQ(out->baseline, in.baseline);
    EXPECT_EQ(out->nsamp, in.nsamp);
    EXPECT_EQ(out->cksum, in.cksum);
}

// ---- raising and the call's end ----

void stores_then_raises(int, mxArray *plhs[], int, const mxArray *[]) {
    // Leaves one thing of each kind behind: a stored output, a block of memory and an array that
    // is attached to nothing. Under the stub, raise leaves by throwing, so the module has no
    // chance to clean up.
    plhs[0] = vord::make_scalar(1);
    mxCalloc(10, 1);
    vord::make_string("not returned");
    vord::raise("Stored, then failed.");
}

void prints_then_raises(int, mxArray *[], int, const mxArray *[]) { vord::raise_unknown(-3, "Unknown error"); }

void stores(int, mxArray *plhs[], int, const mxArray *[]) {
    // Not freed on purpose of the test: a normal return must reclaim temporaries just as a raise
    // does.
    mxMalloc(8);
    vord::make_scalar(99);  // created, not returned: reclaimed at the end
    plhs[0] = vord::make_scalar(42);
}

TEST(Raise, DropsAnOutputAlreadyStoredAndReclaimsTheCall) {
    // call() itself compares the numbers of live temporaries and arrays, so anything not reclaimed
    // fails this test without an expectation here.
    Result r = call(stores_then_raises, {});
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.message, "Stored, then failed.");
    EXPECT_EQ(r.out, nullptr);
}

TEST(Raise, UnknownCodeReportPrintsTheCodeFirst) {
    Result r = call(prints_then_raises, {});
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.message, "Unknown error");
    // The code goes to the printed output only, and the raised message stays the plain text.
    EXPECT_EQ(r.printed, "Error code: -3\n");
}

TEST(Raise, OutputSlotOneIsUsableWithNoOutputRequested) {
    // A script that ignores the result asks for 0 outputs, yet the host still offers the first
    // slot, so a module may fill it without looking at the count.
    Result r = call(stores, {}, 0);
    EXPECT_FALSE(r.raised);
    EXPECT_EQ(number(r.out.get()), 42);
}

}  // namespace
