// Remote files over http: range requests, servers without range support,
// redirects, and lookup through a WFDB path that names a server. The server
// is a small HTTP/1.1 responder on 127.0.0.1 that each test starts and stops.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "files.hpp"
#include "loopback_http.hpp"
#include "instance.hpp"
#include <wfdb/wfdb.h>

using wfdb::instance;

namespace {

// The two header fields are kept as header_value returns them. The tests count on an empty string
// when the client sent no such header.
struct Request {
    std::string path, range, authorization;
};

// A test fills files_ through put while a second thread answers requests from it and appends to
// log_. Both members are touched only under m_, so put and requests may be called at any time
// while the server runs.
class TestServer {
public:
    // If listening fails, fd_ stays negative and no thread starts, so a test has to check ok()
    // before using base(). The thread starts in the constructor body, when the members declared
    // after thread_ already exist.
    explicit TestServer(bool ranges = true) : ranges_(ranges) {
        fd_ = loopback_http::listen_on_loopback(port_);
        if (fd_ < 0) return;
        thread_ = std::thread([this] { run(); });
    }
    // The order matters: stop_ ends the accept loop, join waits for a reply in progress, and only
    // then is the socket closed, so the thread never works on a closed descriptor. Destroying
    // thread_ unjoined would terminate the program.
    ~TestServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void put(const std::string &path, const std::string &body) {
        std::lock_guard<std::mutex> g(m_);
        files_[path] = body;
    }
    // Returns a copy, so a test can loop over it without holding the lock while the server goes on
    // logging.
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> g(m_);
        return log_;
    }

private:
    // Bounded: stops when asked, and never serves more than a few thousand
    // connections.
    void run() { loopback_http::accept_connections(fd_, stop_, 5000, [this](int c) { serve(c); }); }

    void serve(int c) {
        std::string head;
        if (!loopback_http::read_head(c, head)) return;
        // For "GET /a HTTP/1.1" sp1 is 3 and sp2 is 6, which gives the path "/a". If there is no
        // space, sp1 + 1 wraps to 0, so the second search is still valid and the check below
        // rejects the request.
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) return;
        Request r{head.substr(sp1 + 1, sp2 - sp1 - 1), loopback_http::header_value(head, "range"),
                  loopback_http::header_value(head, "authorization")};
        std::string body;
        bool found;
        {
            // The request is logged before any reply is sent, so a client that has its answer will
            // find its entry in the log, redirects and 404s included. The body is copied so that
            // the lock isn't held during the send.
            std::lock_guard<std::mutex> g(m_);
            log_.push_back(r);
            auto it = files_.find(r.path);
            found = it != files_.end();
            if (found) body = it->second;
        }
        std::string reply;
        // Redirects are tested before the lookup result because these paths are not in files_. For
        // "/redirect/5/target" slash is 11 and n is 5, so the client is sent to
        // "/redirect/4/target". At n = 1 it is sent to "/target", so N costs exactly N redirects.
        if (r.path.compare(0, 10, "/redirect/") == 0) {
            // /redirect/N/rest -> /redirect/N-1/rest ... -> /rest
            size_t slash = r.path.find('/', 10);
            int n = std::atoi(r.path.substr(10, slash - 10).c_str());
            std::string rest = r.path.substr(slash);
            std::string to = n <= 1 ? rest : "/redirect/" + std::to_string(n - 1) + rest;
            reply = "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n";
        } else if (!found) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
        } else if (ranges_ && r.range.compare(0, 6, "bytes=") == 0) {
            unsigned long first = std::strtoul(r.range.c_str() + 6, nullptr, 10);
            size_t dash = r.range.find('-');
            // An empty body gets 0 here, as size() - 1 would wrap. The value is then unused,
            // because first >= 0 always holds and the reply is a 416.
            unsigned long last = body.empty() ? 0 : body.size() - 1;
            // An open range such as "bytes=100-" keeps the end of the file as its last byte. A
            // given end is cut to the file: for 100000 bytes, a request for 98304-102399 becomes
            // 98304-99999, a part of 1696 bytes.
            if (dash + 1 < r.range.size())
                last = std::min<unsigned long>(last, std::strtoul(r.range.c_str() + dash + 1, nullptr, 10));
            if (first >= body.size()) {
                reply = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                        std::to_string(body.size()) + "\r\nContent-Length: 0\r\n";
            } else {
                std::string part = body.substr(first, last - first + 1);
                reply = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) +
                        "-" + std::to_string(last) + "/" + std::to_string(body.size()) +
                        "\r\nContent-Length: " + std::to_string(part.size()) + "\r\n";
                body = part;
            }
            if (reply.compare(9, 3, "416") == 0) body.clear();
        } else {
            // Reached without a usable Range header, or when ranges_ is false. In the latter case
            // the Range header is ignored and the whole file goes out as a 200.
            reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        }
        // The status code starts at offset 9, right after "HTTP/1.1 ". The other replies state a
        // Content-Length of 0, so nothing may follow their head.
        if (reply.compare(9, 3, "200") != 0 && reply.compare(9, 3, "206") != 0) body.clear();
        // serve answers one request and returns, so the client is told not to reuse the
        // connection.
        reply += "Connection: close\r\n\r\n" + body;
        loopback_http::send_all(c, reply.data(), reply.size());
    }

    bool ranges_;
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on the test's thread while the accept loop reads it on
    // the server's.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::map<std::string, std::string> files_;
    std::vector<Request> log_;
};

// The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, byte 256 is 1 and byte
// 4096 is 16. A page delivered at the wrong offset therefore shows up in a comparison.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + i / 251) & 0xff);
    return s;
}

// Reads once for each size in chunks, then in steps of 50000 until a read comes back short. A
// short read ends the loop whether it means end of file or an error, so failed() has to be asked
// separately. A chunk may not exceed the 1 MiB buffer.
std::string read_all(wfdb::InputFile &f, std::initializer_list<size_t> chunks) {
    std::string out;
    std::vector<char> b(1 << 20);
    for (size_t n : chunks) {
        size_t got = f.read(b.data(), n);
        out.append(b.data(), got);
        if (got < n) return out;
    }
    for (;;) {
        size_t got = f.read(b.data(), 50000);
        out.append(b.data(), got);
        if (got < 50000) return out;
    }
}

// The page size, password, debug flag and search path belong to the whole process, so they are
// reset around each test to keep one test's settings out of the next.
class Remote : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("WFDB_PAGESIZE");
        ::unsetenv("WFDBPASSWORD");
        ::unsetenv("WFDB_NET_DEBUG");
        instance().path = wfdb::PathState{};
        wfdbquiet();
    }
    void TearDown() override {
        ::unsetenv("WFDB_PAGESIZE");
        ::unsetenv("WFDBPASSWORD");
        ::unsetenv("WFDB_NET_DEBUG");
        wfdbverbose();
    }
};

TEST_F(Remote, RangeRequestsGiveTheExactBytes) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    std::string data = pattern(100000);
    s.put("/db/x.dat", data);
    ::setenv("WFDB_PAGESIZE", "4096", 1);
    auto f = wfdb::open_remote(s.base() + "/db/x.dat");
    ASSERT_NE(f, nullptr);
    // The sizes probe page edges: 1 + 4095 ends exactly at the first page, 3 starts the second,
    // and 10000 crosses several pages.
    EXPECT_EQ(read_all(*f, {1, 4095, 3, 10000, 7}), data);
    EXPECT_FALSE(f->failed());
    // Offset 54321 lies 1073 bytes into the page that starts at 53248, so the library has to round
    // down for its request and skip ahead in the result.
    ASSERT_TRUE(f->seek(54321));
    char b[100];
    ASSERT_EQ(f->read(b, sizeof b), sizeof b);
    EXPECT_EQ(std::string(b, sizeof b), data.substr(54321, 100));
    // Ten bytes remain from here, so asking for 100 has to give a short count.
    ASSERT_TRUE(f->seek(99990));
    EXPECT_EQ(f->read(b, sizeof b), 10u);
    EXPECT_EQ(std::string(b, 10), data.substr(99990));
    auto log = s.requests();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].range, "bytes=0-4095");  // the first page
    for (const Request &r : log) {
        EXPECT_EQ(r.range.compare(0, 6, "bytes="), 0) << r.range;
        // Every request starts on a page boundary.
        EXPECT_EQ(std::strtoul(r.range.c_str() + 6, nullptr, 10) % 4096, 0u) << r.range;
    }
}

TEST_F(Remote, DefaultPageIs32768) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    s.put("/a", pattern(70000));
    auto f = wfdb::open_remote(s.base() + "/a");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(*f, {10}), pattern(70000));
    auto log = s.requests();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].range, "bytes=0-32767");
}

TEST_F(Remote, ServerWithoutRangesIsReadWhole) {
    TestServer s(false);
    ASSERT_TRUE(s.ok());
    std::string data = pattern(50000);
    s.put("/x", data);
    ::setenv("WFDB_PAGESIZE", "1024", 1);
    auto f = wfdb::open_remote(s.base() + "/x");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(*f, {5, 2000}), data);
    ASSERT_TRUE(f->seek(40000));
    char b[8];
    ASSERT_EQ(f->read(b, 8), 8u);
    EXPECT_EQ(std::string(b, 8), data.substr(40000, 8));
    // Counted after the reads and the seek: the single 200 answer has to serve them all, although
    // the page size is 1024.
    EXPECT_EQ(s.requests().size(), 1u);
}

TEST_F(Remote, PageSizeZeroAsksForTheWholeFile) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    s.put("/w", pattern(3000));
    ::setenv("WFDB_PAGESIZE", "0", 1);
    auto f = wfdb::open_remote(s.base() + "/w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(*f, {}), pattern(3000));
    auto log = s.requests();
    ASSERT_EQ(log.size(), 1u);
    // With page size 0 the client sends no Range header at all, rather than a range covering the
    // file.
    EXPECT_EQ(log[0].range, "");
}

TEST_F(Remote, MissingAndEmptyFiles) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    s.put("/empty", "");
    EXPECT_EQ(wfdb::open_remote(s.base() + "/none"), nullptr);
    // The server answers a range request for an empty file with a 416. That has to count as an
    // empty file, not as a missing or failed one.
    auto f = wfdb::open_remote(s.base() + "/empty");
    ASSERT_NE(f, nullptr);
    char b[4];
    EXPECT_EQ(f->read(b, 4), 0u);
    EXPECT_FALSE(f->failed());
    // Nothing listens on port 1.
    EXPECT_EQ(wfdb::open_remote("http://127.0.0.1:1/x"), nullptr);
    EXPECT_EQ(wfdb::open_remote("ftp://127.0.0.1/x"), nullptr);
}

TEST_F(Remote, FollowsFiveRedirectsButNotSix) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    s.put("/target", "hello");
    auto f = wfdb::open_remote(s.base() + "/redirect/5/target");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(*f, {}), "hello");
    EXPECT_EQ(wfdb::open_remote(s.base() + "/redirect/6/target"), nullptr);
}

TEST_F(Remote, PathComponentIsSearchedLikeAFolder) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    // The header declares 10 samples in format 212, which packs two samples into three bytes,
    // hence the 15 bytes of the signal file below.
    s.put("/db/mitdb/100.hea", "100 1 360 10\r\n100.dat 212 200 11 1024 0 0 0 MLII\r\n");
    s.put("/db/mitdb/100.dat", pattern(15));
    std::string path = s.base() + "/db";
    // setwfdb takes a non-const char pointer, so the path is copied into a writable buffer that
    // ends in a null byte.
    std::vector<char> b(path.begin(), path.end());
    b.push_back('\0');
    setwfdb(b.data());
    char hea[] = "hea", rec[] = "mitdb/100";
    const char *got = wfdbfile(hea, rec);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), s.base() + "/db/mitdb/100.hea");
    // The signal file named in the header is found beside the header.
    auto dat = wfdb::open_input("", "100.dat");
    ASSERT_NE(dat, nullptr);
    EXPECT_EQ(dat->name(), s.base() + "/db/mitdb/100.dat");
    EXPECT_EQ(read_all(*dat, {}), pattern(15));
    char atr[] = "atr";
    char rec2[] = "mitdb/100";
    EXPECT_EQ(wfdbfile(atr, rec2), nullptr);
    // Called with two null pointers, wfdbfile gives the name tried last, even though that lookup
    // has just failed.
    EXPECT_EQ(std::string(wfdbfile(nullptr, nullptr)), s.base() + "/db/mitdb/100.atr");
    // A record given as an address is tried directly.
    std::string direct = s.base() + "/db/mitdb/100";
    std::vector<char> d(direct.begin(), direct.end());
    d.push_back('\0');
    char empty_path[] = "";
    setwfdb(empty_path);
    got = wfdbfile(hea, d.data());
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), direct + ".hea");
    // Output never goes to a server.
    EXPECT_EQ(wfdb::open_output("hea", direct), nullptr);
}

TEST_F(Remote, CredentialsGoOnlyToTheirPrefixAndAreNeverPrinted) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    s.put("/private/f", "p");
    ::setenv("WFDBPASSWORD", (s.base() + "/private/ user:s3cret").c_str(), 1);
    ::setenv("WFDB_NET_DEBUG", "1", 1);
    // Captured output is collected before the first assertion, so that a failing check can't leave
    // stderr redirected.
    testing::internal::CaptureStderr();
    auto f = wfdb::open_remote(s.base() + "/private/f");
    auto g = wfdb::open_remote(s.base() + "/public/f");
    std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_NE(f, nullptr);
    // This file was never put on the server, so the open fails, but the request is still logged
    // and shows what was sent outside the prefix.
    EXPECT_EQ(g, nullptr);
    EXPECT_NE(printed.find("wfdb_net: GET"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("s3cret"), std::string::npos) << printed;
    // The encoded form is searched for without its padding, so a printed header is caught with or
    // without it.
    EXPECT_EQ(printed.find("dXNlcjpzM2NyZXQ"), std::string::npos) << printed;
    auto log = s.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].authorization, "Basic dXNlcjpzM2NyZXQ=");  // base64 of user:s3cret
    EXPECT_EQ(log[1].authorization, "");
}

// A file that can't be opened gives an empty string, just like an empty file. The record test uses
// this to skip when the data is absent.
std::string slurp(const std::string &name) {
    std::string out;
    std::FILE *f = std::fopen(name.c_str(), "rb");
    if (!f) return out;
    char b[65536];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) out.append(b, n);
    std::fclose(f);
    return out;
}

// Opens `record` through `path` and reads every sample vector.
std::vector<int> read_record(const std::string &path, const char *record, int &nsig) {
    std::vector<char> p(path.begin(), path.end());
    p.push_back('\0');
    setwfdb(p.data());
    std::vector<char> r(record, record + std::strlen(record) + 1);
    WFDB_Siginfo si[8];
    // nsig is passed back even when the open fails, so the caller can tell a failed open from a
    // record without samples.
    nsig = isigopen(r.data(), si, 8);
    std::vector<int> all;
    if (nsig <= 0) return all;
    // getvec stores one sample per signal here. The loop stops at any other return value, an error
    // as well as the normal end, so the caller has to check how much was read.
    std::vector<WFDB_Sample> v(static_cast<size_t>(nsig));
    while (getvec(v.data()) == nsig) all.insert(all.end(), v.begin(), v.end());
    wfdbquit();
    return all;
}

TEST_F(Remote, RecordReadFromServerEqualsRecordReadFromFolder) {
    // Resolved: a name containing ".." is never opened.
    char resolved[PATH_MAX];
    if (!realpath(VORD_SHARED_RECORDS, resolved)) GTEST_SKIP() << "no shared records";
    const std::string records = resolved;
    if (slurp(records + "/100s.hea").empty()) GTEST_SKIP() << "no shared records";
    TestServer s;
    ASSERT_TRUE(s.ok());
    s.put("/db/100s.hea", slurp(records + "/100s.hea"));
    s.put("/db/100s.dat", slurp(records + "/100s.dat"));
    ::setenv("WFDB_PAGESIZE", "8192", 1);
    int local_n = 0, remote_n = 0;
    std::vector<int> local = read_record(records, "100s", local_n);
    std::vector<int> remote = read_record(s.base() + "/db", "100s", remote_n);
    ASSERT_EQ(local_n, 2);
    EXPECT_EQ(remote_n, 2);
    // Two signals of 21600 samples make 43200 values. Without this check, two reads that both
    // broke off early at the same point would compare as equal below.
    EXPECT_EQ(local.size(), 2u * 21600u);
    EXPECT_TRUE(local == remote);
    // The signal file came in pages, not whole.
    size_t ranged = 0;
    for (const Request &r : s.requests())
        if (r.path == "/db/100s.dat" && !r.range.empty()) ++ranged;
    EXPECT_GT(ranged, 1u);
}

}  // namespace
