// Every module over our real library, fed inputs that each module must refuse
// or survive: wrong counts, wrong classes, sparse, complex, NaN, infinities,
// huge and negative numbers, several-row texts, 3-D arrays. Each call goes
// through the harness, which fails the test when the call leaked an array or a
// temporary, destroyed an input, misused the MEX interface or let an
// exception escape; here each raise must also carry a message. The sweep runs
// with nothing open and again with a record's signals and annotations open.
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <wfdb/wfdb.h>

#include "harness.hpp"
#include "scratch.hpp"

using namespace vordtest;

namespace {

// Every module built into the mex/ folder.
std::vector<std::string> built_modules() {
    std::string probe = module_path("VORD_x");
    std::string dir = probe.substr(0, probe.rfind('/'));
    std::string suffix = probe.substr(probe.rfind("VORD_x") + 6);
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n.rfind("VORD_", 0) == 0 && n.size() > suffix.size() &&
                n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(n.substr(0, n.size() - suffix.size()));
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ModuleErrorPaths : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        write_fixtures();
    }
    void TearDown() override {
        setgvmode(0);
        setsampfreq(0);
        ScratchFolderTest::TearDown();
    }
    // Two format-16 signals of 20 frames and an annotation file (N at 10,
    // V at 20 with aux "ab").
    static void write_fixtures() {
        write_file("r.hea", "r 2 360 20\nr.dat 16 200 12 0 0 0 0 a\nr.dat 16 200 12 0 0 0 0 b\n");
        std::string dat;
        for (int i = 0; i < 80; ++i) dat += static_cast<char>(i * 7);
        write_file("r.dat", dat);
        write_file("r.atr", std::string("\x0a\x04\x0a\x14\x02\xfc" "ab\x00\x00", 10));
    }
};

// The input sets of the sweep; each is given to every module.
std::vector<std::vector<Arr>> bad_inputs() {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::vector<Arr>> sets;
    auto add = [&sets](auto &&...a) {
        std::vector<Arr> v;
        (v.push_back(std::move(a)), ...);
        sets.push_back(std::move(v));
    };
    add();
    add(cell(1, 1));
    add(structs(1, 1, {"x"}));
    add(Arr(mxCreateDoubleMatrix(1, 1, mxCOMPLEX)));
    add(Arr(mxCreateSparse(2, 2, 1, mxREAL)));
    add(num(0), Arr(mxCreateSparse(3, 1, 1, mxREAL)));
    add(num(nan));
    add(num(inf));
    add(num(-inf));
    add(num(-1));
    add(num(1e300));
    add(num(4294967296.0));
    add(int32s(1, 1, {7}));
    add(logical(true));
    add(chars(2, 3, "abcdef"));
    add(empty());
    add(str(""));
    add(str("r"), num(nan));
    add(str("r"), cell(2, 2));
    // (A zero WIDTH with a COUNT near 2^32 would read that many rows.)
    add(num(1), num(-5), num(nan));
    add(num(2), num(1e300), num(-1e300));
    add(nums(2, 2, {1, 2, 3, 4}), str("r"));
    {
        mwSize dims[3] = {2, 1, 2};
        Arr a(mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL));
        add(std::move(a));
    }
    {
        std::vector<Arr> many;
        for (int i = 0; i < 7; ++i) many.push_back(empty());
        sets.push_back(std::move(many));
    }
    return sets;
}

// Runs every input set through every module; returns per module the number
// of calls that raised.
std::map<std::string, int> sweep(const std::vector<std::string> &modules) {
    std::map<std::string, int> raised;
    std::vector<std::vector<Arr>> sets = bad_inputs();
    for (const std::string &m : modules) {
        raised[m] = 0;
        for (const std::vector<Arr> &set : sets) {
            std::vector<const mxArray *> in;
            for (const Arr &a : set) in.push_back(a.get());
            for (int nlhs : {0, 1}) {
                Result r = call(m, in, nlhs);
                if (r.raised) {
                    ++raised[m];
                    EXPECT_FALSE(r.message.empty()) << m << " raised without a message";
                }
            }
        }
        EXPECT_TRUE(mexstub::take_faults().empty()) << m;
    }
    return raised;
}

TEST_F(ModuleErrorPaths, NothingOpen) {
    std::vector<std::string> modules = built_modules();
    ASSERT_GE(modules.size(), 54u);
    std::map<std::string, int> raised = sweep(modules);
    // Every module that takes inputs refuses some of these.
    for (const auto &m : raised) {
        static const std::set<std::string> take_anything = {
            "VORD_wfdbquit", "VORD_wfdbflush", "VORD_wfdbquiet", "VORD_wfdbverbose", "VORD_wfdberror",
            "VORD_getwfdb", "VORD_getcfreq", "VORD_getifreq", "VORD_getbasecount", "VORD_getspf"};
        if (!take_anything.count(m.first)) EXPECT_GT(m.second, 0) << m.first << " never raised";
    }
}

TEST_F(ModuleErrorPaths, RecordAndAnnotationsOpen) {
    std::vector<std::string> modules = built_modules();
    ASSERT_GE(modules.size(), 54u);
    for (const std::string &m : modules) {
        // Reopen before each module: an earlier one may have closed everything.
        Arr rec = str("r");
        ASSERT_FALSE(call("VORD_isigopen", {rec.get()}).raised);
        WFDB_Anninfo ai{const_cast<char *>("atr"), WFDB_READ};
        ASSERT_EQ(annopen(const_cast<char *>("r"), &ai, 1), 0);
        sweep({m});
        wfdbquit();
        write_fixtures();  // a module may have written over them
    }
}

// A matrix without columns has no data: rows are still read and counted.
TEST_F(ModuleErrorPaths, GetvecWithoutColumnsGivesAnEmptyMatrix) {
    Arr rec = str("r");
    ASSERT_FALSE(call("VORD_isigopen", {rec.get()}).raised);
    for (const char *module : {"VORD_getvec", "VORD_getframe"}) {
        Arr width = num(0), count = num(3);
        Result r = call(module, {width.get(), count.get()});
        ASSERT_FALSE(r.raised) << module << ": " << r.message;
        EXPECT_EQ(mxGetM(r.out.get()), 3u) << module;
        EXPECT_EQ(mxGetN(r.out.get()), 0u) << module;
    }
}

}  // namespace

namespace {
// Sparse arrays hold only their nonzeros: the amplitude converters refuse
// them instead of reading past the stored values.
TEST_F(ModuleErrorPaths, AmplitudeConvertersRefuseSparseValues) {
    Arr rec = str("r");
    ASSERT_FALSE(call("VORD_isigopen", {rec.get()}).raised);
    for (const char *module : {"VORD_aduphys", "VORD_physadu", "VORD_adumuv", "VORD_muvadu"}) {
        Arr signal = num(0), values(mxCreateSparse(3, 1, 1, mxREAL));
        Result r = call(module, {signal.get(), values.get()});
        EXPECT_TRUE(r.raised) << module;
        EXPECT_EQ(r.message, "The values must not be sparse.") << module;
    }
}
}  // namespace
