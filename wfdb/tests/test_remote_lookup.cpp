// A record found on this machine never waits on the network: with a server
// on the path that takes connections and never answers, every read of a
// local record (header, signals, info strings, annotations, segments, a
// missing annotator) makes no connection to it at all. The files a header
// names are looked up beside the header first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_bytes.hpp"
#include "instance.hpp"
#include "loopback_http.hpp"
#include <wfdb/wfdb.h>

using wfdb::instance;

namespace {

// Takes every connection on 127.0.0.1 and never answers; counts them. Stops
// when destroyed, or after a minute whatever happens.
class SilentServer {
public:
    SilentServer() {
        fd_ = loopback_http::listen_on_loopback(port_);
        if (fd_ >= 0) thread_ = std::thread([this] { run(); });
    }
    ~SilentServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return thread_.joinable(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int connections() const { return count_; }

private:
    void run() {
        std::vector<int> held;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stop_ && std::chrono::steady_clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                int c = ::accept(fd_, nullptr, nullptr);
                if (c >= 0) {
                    ++count_;
                    held.push_back(c);
                }
            }
        }
        for (int c : held) ::close(c);
    }
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::thread thread_;
};

std::string scratch_dir() {
    char pattern[] = "/tmp/vord_lookup_XXXXXX";
    const char *d = mkdtemp(pattern);
    return d ? d : "";
}

// Format 16 samples v0, v0+1, ...
std::string samples16(int n, int v0) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        int v = v0 + i;
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>((v >> 8) & 0xff);
    }
    return s;
}

// MIT annotation file: one NORMAL beat at sample 10, then the end mark.
const std::string one_beat = std::string("\x0a\x04\x00\x00", 4);

std::vector<int> read_all_samples() {
    std::vector<int> out;
    WFDB_Sample v[1];
    while (getvec(v) == 1) out.push_back(v[0]);
    return out;
}

class LocalRecordsOffline : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("WFDB_NET_TIMEOUT", "1", 1);
        instance().path = wfdb::PathState{};
        wfdbquiet();
        dir_ = scratch_dir();
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(::mkdir((dir_ + "/loc").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir_ + "/elsewhere").c_str(), 0755), 0);
        using file_bytes::write_file;
        write_file(dir_ + "/loc/r.hea", "r 1 100 20\r\nr.dat 16 200 12 0 100 2190 0 s\r\n# about r\r\n");
        write_file(dir_ + "/loc/r.dat", samples16(20, 100));
        write_file(dir_ + "/loc/r.atr", one_beat);
        write_file(dir_ + "/loc/m.hea", "m/2 1 100 40\r\nr 20\r\nr 20\r\n");
        // Its second segment is nowhere.
        write_file(dir_ + "/loc/lost.hea", "lost/2 1 100 40\r\nr 20\r\nnowhere 20\r\n");
        // Its signal file lives in another folder of the path.
        write_file(dir_ + "/loc/apart.hea", "apart 1 100 5\r\napart.dat 16\r\n");
        write_file(dir_ + "/elsewhere/apart.dat", samples16(5, 7));
        // An EDF recording (only its presence matters here).
        write_file(dir_ + "/loc/e.edf", "0       ");
    }
    void TearDown() override {
        wfdbquit();
        wfdbverbose();
        ::unsetenv("WFDB_NET_TIMEOUT");
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    void use_path(const std::string &p) {
        std::vector<char> b(p.begin(), p.end());
        b.push_back('\0');
        setwfdb(b.data());
    }
    std::string dir_;
};

TEST_F(LocalRecordsOffline, NoConnectionToAServerOnThePath) {
    SilentServer server;
    ASSERT_TRUE(server.ok());
    struct Case {
        const char *name;
        std::function<void()> run;
    } cases[] = {
        {"signals", [] {
             char rec[] = "loc/r";
             WFDB_Siginfo si[1];
             ASSERT_EQ(isigopen(rec, si, 1), 1);
             std::vector<int> want;
             for (int i = 0; i < 20; ++i) want.push_back(100 + i);
             EXPECT_EQ(read_all_samples(), want);
         }},
        {"info_of_named_record", [] {
             char rec[] = "loc/r";
             const char *s = getinfo(rec);
             ASSERT_NE(s, nullptr);
             EXPECT_STREQ(s, " about r");
             EXPECT_EQ(getinfo(nullptr), nullptr);
         }},
        {"info_of_current_record", [] {
             char rec[] = "loc/r";
             ASSERT_EQ(isigopen(rec, nullptr, 0), 1);
             const char *s = getinfo(nullptr);
             ASSERT_NE(s, nullptr);
             EXPECT_STREQ(s, " about r");
         }},
        {"annotations_after_signals", [] {
             char rec[] = "loc/r", atr[] = "atr";
             ASSERT_EQ(isigopen(rec, nullptr, 0), 1);
             WFDB_Anninfo a{atr, WFDB_READ};
             ASSERT_EQ(annopen(rec, &a, 1), 0);
             WFDB_Annotation ann;
             ASSERT_EQ(getann(0, &ann), 0);
             EXPECT_EQ(ann.time, 10);
             EXPECT_EQ(ann.anntyp, 1);
         }},
        {"missing_annotator_alone", [] {
             // No header read before: the record is still recognised as local.
             char rec[] = "loc/r", qrs[] = "qrs";
             WFDB_Anninfo a{qrs, WFDB_READ};
             EXPECT_EQ(annopen(rec, &a, 1), -3);
         }},
        {"missing_annotator_file_name", [] {
             char rec[] = "loc/r", qrs[] = "qrs";
             EXPECT_EQ(wfdbfile(qrs, rec), nullptr);
         }},
        {"multi_segment", [] {
             char rec[] = "loc/m";
             WFDB_Siginfo si[1];
             ASSERT_EQ(isigopen(rec, si, 1), 1);
             EXPECT_EQ(read_all_samples().size(), 40u);
             EXPECT_EQ(getinfo(nullptr), nullptr);
         }},
        {"missing_segment", [] {
             char rec[] = "loc/lost";
             WFDB_Siginfo si[1];
             ASSERT_EQ(isigopen(rec, si, 1), 1);
             WFDB_Sample v[1];
             int rows = 0, status;
             while ((status = getvec(v)) == 1) ++rows;
             EXPECT_EQ(rows, 20);
             EXPECT_LT(status, 0);
         }},
        {"signal_file_in_another_folder", [] {
             char rec[] = "loc/apart";
             WFDB_Siginfo si[1];
             ASSERT_EQ(isigopen(rec, si, 1), 1);
             EXPECT_EQ(read_all_samples(), (std::vector<int>{7, 8, 9, 10, 11}));
         }},
        {"annotations_of_an_edf_recording", [] {
             char rec[] = "loc/e.edf", qrs[] = "qrs";
             WFDB_Anninfo a{qrs, WFDB_READ};
             EXPECT_EQ(annopen(rec, &a, 1), -3);
         }},
        {"sampfreq", [] {
             char rec[] = "loc/r";
             EXPECT_EQ(sampfreq(rec), 100.0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The default order: local folders first, the server last.
        use_path(". " + dir_ + " " + dir_ + "/elsewhere " + server.base() + "/db");
        int before = server.connections();
        auto t = std::chrono::steady_clock::now();
        c.run();
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        wfdbquit();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a late connection is still counted
        EXPECT_EQ(server.connections(), before);
        EXPECT_LT(took, 1.0);  // a wait on the server takes at least its 1 s timeout
    }
}

// A record that is not on this machine is still looked up along the whole
// path, server included; once that server has stalled, the record's other
// files do not wait on it again.
TEST_F(LocalRecordsOffline, ARecordNotOnDiskAsksTheServerOnce) {
    SilentServer server;
    ASSERT_TRUE(server.ok());
    use_path(". " + dir_ + " " + server.base() + "/db");
    char rec[] = "loc/absent";
    auto t = std::chrono::steady_clock::now();
    EXPECT_LT(isigopen(rec, nullptr, 0), 0);
    char atr[] = "atr";
    WFDB_Anninfo a{atr, WFDB_READ};
    EXPECT_EQ(annopen(rec, &a, 1), -3);
    EXPECT_EQ(getinfo(rec), nullptr);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(server.connections(), 1);  // the header's lookup
    EXPECT_LT(took, 3.5);                // one wait of 2 s (2T), not one per file
}

// The files a header names are taken from its own folder before the path's
// other folders, the current folder included.
TEST_F(LocalRecordsOffline, SignalFilesAreTakenBesideTheirHeaderFirst) {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    file_bytes::write_file("r.dat", samples16(20, 5000));  // not r's: another record's file
    use_path(".");
    char rec[] = "loc/r";
    WFDB_Siginfo si[1];
    int opened = isigopen(rec, si, 1);
    std::vector<int> got = read_all_samples();
    ASSERT_EQ(::chdir(here), 0);
    EXPECT_EQ(opened, 1);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], 100);
}

}  // namespace
