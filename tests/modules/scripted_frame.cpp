// The module test setup itself: modules loaded by the harness reach the
// scripted library, not libwfdb.so.
#include <dlfcn.h>

#include "harness.hpp"
#include "scripted_wfdb.hpp"

using namespace vordtest;

namespace {

using ScriptedSetup = scripted::Test;

TEST_F(ScriptedSetup, ModulesBindToTheScriptedLibrary) {
    // A status the real library never gives for this name, and a log entry
    // only the scripted definition writes.
    scripted::script().isigopen = [](char *, WFDB_Siginfo *, int) { return -77; };
    Arr record = str("bound?");
    Result r = call("VORD_isigopen", {record.get()});
    EXPECT_EQ(scripted::calls(), std::vector<std::string>{"isigopen(\"bound?\", null, 0)"});
    EXPECT_EQ(r.printed, "Error code: -77\n");
    // The symbol the process resolves first is this program's.
    void *self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(dlsym(self, "isigopen"), reinterpret_cast<void *>(&::isigopen));
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&::isigopen), &info), 0);
    EXPECT_EQ(std::string(info.dli_fname).find("libwfdb"), std::string::npos) << info.dli_fname;
}

TEST_F(ScriptedSetup, LogRendersArgumentsAndCopiesRecords) {
    char name[] = "atr";
    WFDB_Anninfo ai[2] = {{name, WFDB_READ}, {nullptr, WFDB_AHA_WRITE}};
    char rec[] = "rec";
    annopen(rec, ai, 2);
    name[0] = 'X';  // the log holds copies
    setifreq(0.1);
    isgsettime(4294967295u, -5);
    EXPECT_EQ(scripted::calls(), (std::vector<std::string>{"annopen(\"rec\", ptr, 2)", "setifreq(0.1)",
                                                             "isgsettime(4294967295, -5)"}));
    const auto &c = scripted::log()[0];
    ASSERT_EQ(c.anninfo.size(), 2u);
    EXPECT_EQ(c.anninfo[0].name, "atr");
    EXPECT_EQ(c.anninfo[1].name, "(null)");
    EXPECT_EQ(c.anninfo[1].stat, WFDB_AHA_WRITE);
}

TEST_F(ScriptedSetup, HandlersGiveResultsAndDefaultsOtherwise) {
    EXPECT_EQ(strtim(nullptr), 0);
    EXPECT_EQ(annstr(1), nullptr);
    scripted::script().annstr = [](int code) { return const_cast<char *>(code == 1 ? "N" : "?"); };
    EXPECT_STREQ(annstr(1), "N");
    scripted::reset();
    EXPECT_EQ(annstr(1), nullptr);
    EXPECT_EQ(scripted::calls(), std::vector<std::string>{"annstr(1)"});
}

}  // namespace
