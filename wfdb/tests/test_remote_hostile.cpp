// Remote files from servers that misbehave: every answer that is not exactly
// what was asked for fails, with a message naming the address, in bounded
// time; a server that cannot be reached fails quickly and quietly. The
// servers are scripted responders on 127.0.0.1 that each test starts and
// stops; requests wait at most WFDB_NET_TIMEOUT = 1 s for a connection and
// 2 s for data.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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
#include "messages.hpp"
#include <wfdb/wfdb.h>
#define VORD_EXTENSIONS_REQUIRED  // these calls are ours
#include <wfdb/vord_extensions.h>

using wfdb::instance;

// GNU Octave's pending-interrupt flag, as Octave exports it; the library
// looks for it in the process (this test program exports its symbols).
extern "C" {
__attribute__((visibility("default"))) volatile std::sig_atomic_t octave_interrupt_state = 0;
}

namespace {

// What a scripted server does with one request: send `bytes`, the first
// `stall_at` of them at once and then nothing more (the connection held open
// until the client leaves or the server stops), or all of them and close.
struct Answer {
    std::string bytes;
    size_t stall_at = std::string::npos;
    size_t drip = 0;  // when set: this many bytes every 100 ms
};

struct Seen {
    std::string path, range;
};

class ScriptedServer {
public:
    using Handler = std::function<Answer(const Seen &)>;
    explicit ScriptedServer(Handler h) : handler_(std::move(h)) {
        fd_ = loopback_http::listen_on_loopback(port_);
        if (fd_ < 0) return;
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return thread_.joinable(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> g(m_);
        return seen_;
    }

private:
    // Bounded: stops when asked, and serves a few hundred connections at most.
    void run() { loopback_http::accept_connections(fd_, stop_, 500, [this](int c) { serve(c); }); }
    void serve(int c) {
        std::string head;
        if (!loopback_http::read_head(c, head)) return;
        char buf[4096];
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) return;
        Seen s{head.substr(sp1 + 1, sp2 - sp1 - 1), loopback_http::header_value(head, "range")};
        {
            std::lock_guard<std::mutex> g(m_);
            seen_.push_back(s);
        }
        Answer a = handler_(s);
        if (a.drip > 0) {
            for (size_t at = 0; at < a.bytes.size() && !stop_; at += a.drip) {
                if (!loopback_http::send_all(c, a.bytes.data() + at, std::min(a.drip, a.bytes.size() - at))) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return;
        }
        size_t now = std::min(a.stall_at, a.bytes.size());
        if (!loopback_http::send_all(c, a.bytes.data(), now) || a.stall_at == std::string::npos) return;
        // Stalled: wait (at most 30 s) until the client gives up.
        for (int i = 0; i < 600 && !stop_; ++i) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && ::recv(c, buf, sizeof buf, 0) <= 0) return;
        }
    }

    Handler handler_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::vector<Seen> seen_;
};

std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 253) & 0xff);
    return s;
}

// A correct answer for `body` to a request (a range "bytes=a-b", or none).
std::string honest(const std::string &body, const Seen &s) {
    if (s.range.compare(0, 6, "bytes=") != 0)
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    unsigned long first = std::strtoul(s.range.c_str() + 6, nullptr, 10);
    unsigned long last = std::strtoul(s.range.c_str() + s.range.find('-') + 1, nullptr, 10);
    last = std::min<unsigned long>(last, body.size() - 1);
    std::string part = body.substr(first, last - first + 1);
    return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
           std::to_string(last) + "/" + std::to_string(body.size()) + "\r\nContent-Length: " +
           std::to_string(part.size()) + "\r\n\r\n" + part;
}

std::string partial(const std::string &range_field, const std::string &length_field, const std::string &body) {
    std::string h = "HTTP/1.1 206 Partial Content\r\n";
    if (!range_field.empty()) h += "Content-Range: " + range_field + "\r\n";
    if (!length_field.empty()) h += "Content-Length: " + length_field + "\r\n";
    return h + "Connection: close\r\n\r\n" + body;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

class HostileServers : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("WFDB_PAGESIZE", "4096", 1);
        ::setenv("WFDB_NET_TIMEOUT", "1", 1);
        instance().path = wfdb::PathState{};
        wfdbquiet();
        mark();
    }
    void TearDown() override {
        ::unsetenv("WFDB_PAGESIZE");
        ::unsetenv("WFDB_NET_TIMEOUT");
        wfdbquit();
        wfdbverbose();
    }
    // A message of our own, to tell whether the library said anything after it.
    static void mark() { wfdb::report("(mark)\n"); }
    static std::string said() {
        std::string m = wfdberror();
        return m == "(mark)\n" ? "" : m;
    }
};

// Failures at the first request: the file does not open.
TEST_F(HostileServers, AnswersThatAreNotTheFileAskedForFailTheOpen) {
    const std::string body = pattern(4096);
    struct Case {
        const char *name;
        std::string answer;
        size_t stall_at;
        const char *reason;  // "": a missing file, nothing reported; "*": libcurl's own words
    } cases[] = {
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", std::string::npos, ""},
        {"410", "HTTP/1.1 410 Gone\r\nContent-Length: 0\r\n\r\n", std::string::npos, ""},
        {"500", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", std::string::npos,
         "the server answered HTTP 500"},
        {"403", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", std::string::npos,
         "the server answered HTTP 403"},
        {"cut_short", partial("bytes 0-4095/10000", "4096", body.substr(0, 100)), std::string::npos,
         "the answer was cut short"},
        {"cut_short_unsized", partial("bytes 0-4095/10000", "", body.substr(0, 100)), std::string::npos,
         "a partial answer whose length differs from its range"},
        {"other_range", partial("bytes 100-4195/10000", "4096", body), std::string::npos,
         "a partial answer with another range than the one asked for"},
        {"range_past_total", partial("bytes 0-4095/4000", "4096", body), std::string::npos,
         "a partial answer with another range than the one asked for"},
        {"no_range", partial("", "4096", body), std::string::npos, "a partial answer without its range"},
        {"bad_range", partial("bytes x-y/10000", "4096", body), std::string::npos,
         "a partial answer without its range"},
        {"longer_than_asked", partial("bytes 0-8191/10000", "8192", body + body), std::string::npos,
         "the answer is longer than the data asked for"},
        {"huge_length", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000\r\n\r\nabc", std::string::npos,
         "the answer is longer than the data asked for"},
        // Too long to count in 64 bits; the connection is then held open.
        {"length_beyond_counting", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000000000000000000\r\n\r\nabc",
         std::string::npos - 1, "the answer is longer than the data asked for"},
        {"huge_unsized", partial("bytes 0-4095/10000", "", body + body), std::string::npos,
         "the answer is longer than the data asked for"},
        {"redirect_loop", "HTTP/1.1 302 Found\r\nLocation: /f\r\nContent-Length: 0\r\n\r\n", std::string::npos,
         "too many redirects"},
        {"redirect_nowhere", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", std::string::npos,
         "redirected without a destination (HTTP 302)"},
        {"stall_in_head", "HTTP/1.1 200 OK\r\nContent-", 20, "the server stalled"},
        {"stall_in_body", "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + body, 1000, "the server stalled"},
        {"silent", "", 0, "the server stalled"},
        {"not_http", "hello\r\n\r\n", std::string::npos, "*"},
        {"bad_status", "HTTP/1.1 abc\r\n\r\n", std::string::npos, "*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer = c.answer;
        size_t stall = c.stall_at;
        ScriptedServer s([&](const Seen &) { return Answer{answer, stall}; });
        ASSERT_TRUE(s.ok());
        wfdb::forget_remote_answers();  // a port used again is another server
        mark();
        auto t = std::chrono::steady_clock::now();
        EXPECT_EQ(wfdb::open_remote(s.base() + "/f"), nullptr);
        // Refused by its length: at once, also when the server then holds on.
        EXPECT_LT(seconds_since(t), std::string(c.reason) == "the answer is longer than the data asked for" ? 0.5 : 6.0);
        std::string prefix = "wfdb: can't read " + s.base() + "/f: ";
        if (std::string(c.reason) == "*")
            EXPECT_EQ(said().compare(0, prefix.size(), prefix), 0) << said();
        else
            EXPECT_EQ(said(), *c.reason ? prefix + c.reason + "\n" : "");
    }
}

// Failures after the first page: the read stops short and the file reports
// its failure (no silently short data).
TEST_F(HostileServers, AnswersThatAreNotThePageAskedForFailTheRead) {
    const std::string body = pattern(20000);
    struct Case {
        const char *name;
        std::function<Answer(const Seen &)> later;  // answer to every request after the first
        const char *reason;
    } cases[] = {
        {"other_range", [&](const Seen &) { return Answer{partial("bytes 0-4095/20000", "4096", body.substr(0, 4096))}; },
         "a partial answer with another range than the one asked for"},
        {"no_range", [&](const Seen &) { return Answer{partial("", "4096", body.substr(4096, 4096))}; },
         "a partial answer without its range"},
        {"short", [&](const Seen &) { return Answer{partial("bytes 4096-8191/20000", "", body.substr(4096, 10))}; },
         "a partial answer whose length differs from its range"},
        {"cut_short", [&](const Seen &) { return Answer{partial("bytes 4096-8191/20000", "4096", body.substr(4096, 10))}; },
         "the answer was cut short"},
        {"500", [&](const Seen &) { return Answer{"HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"}; },
         "the server answered HTTP 500"},
        {"404", [&](const Seen &) { return Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}; }, nullptr},
        {"stall", [&](const Seen &s) { return Answer{honest(body, s), 100}; }, "the server stalled"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int n = 0;
        ScriptedServer s([&](const Seen &seen) { return n++ == 0 ? Answer{honest(body, seen)} : c.later(seen); });
        ASSERT_TRUE(s.ok());
        wfdb::forget_remote_answers();
        auto f = wfdb::open_remote(s.base() + "/f");
        ASSERT_NE(f, nullptr);
        mark();
        std::vector<char> b(20000);
        auto t = std::chrono::steady_clock::now();
        size_t got = f->read(b.data(), b.size());
        EXPECT_LT(seconds_since(t), 6.0);
        EXPECT_EQ(got, 4096u);
        EXPECT_EQ(std::string(b.data(), got), body.substr(0, 4096));
        EXPECT_TRUE(f->failed());
        if (c.reason) EXPECT_EQ(said(), "wfdb: can't read " + s.base() + "/f: " + c.reason + "\n");
    }
}

// Through the library: a signal file whose server fails mid-file gives -3
// ("unexpected EOF"), never the normal end, also when the header states no
// length that would tell the two apart.
TEST_F(HostileServers, ASignalFileThatFailsMidFileIsAnError) {
    std::string samples;
    for (int i = 0; i < 6000; ++i) samples += std::string{static_cast<char>(i & 0xff), static_cast<char>((i >> 8) & 0x7f)};
    int dat = 0;
    ScriptedServer s([&](const Seen &seen) {
        if (seen.path == "/db/r.hea") return Answer{honest("r 1 100\r\nr.dat 16\r\n", seen)};
        if (seen.path != "/db/r.dat") return Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"};
        return Answer{honest(samples, seen), dat++ == 0 ? std::string::npos : size_t{200}};
    });
    ASSERT_TRUE(s.ok());
    std::string path = s.base() + "/db";
    std::vector<char> p(path.begin(), path.end());
    p.push_back('\0');
    setwfdb(p.data());
    WFDB_Siginfo si[1];
    char rec[] = "r";
    ASSERT_EQ(isigopen(rec, si, 1), 1);
    WFDB_Sample v[1];
    int n = 0, st;
    while ((st = getvec(v)) == 1) ++n;
    EXPECT_EQ(n, 2048);  // the first page only
    EXPECT_EQ(st, -3);
}

// A lookup through a path whose server cannot be reached fails quickly and,
// under wfdbquiet, prints nothing: a port that refuses, a server that accepts
// but never answers, and one whose connection is never accepted.
TEST_F(HostileServers, UnreachableServersFailQuicklyAndQuietly) {
    int refused_port = 0;
    int closed = loopback_http::bind_loopback(refused_port);
    ASSERT_GE(closed, 0);
    ::close(closed);  // bound, never listening: connections are refused
    ScriptedServer silent([](const Seen &) { return Answer{"", 0}; });
    ASSERT_TRUE(silent.ok());
    // A listener whose queue is full and never accepts: new connections get
    // no answer at all (their SYN is dropped).
    int full_port = 0;
    int full = loopback_http::bind_loopback(full_port);
    ASSERT_GE(full, 0);
    ASSERT_EQ(::listen(full, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(full_port));
        ::connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a);
        fillers.push_back(c);
    }
    struct Case { const char *name; std::string base; } cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(refused_port)},
        {"silent", silent.base()},
        {"never_accepted", "http://127.0.0.1:" + std::to_string(full_port)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = ". " + c.base + "/db";
        std::vector<char> p(path.begin(), path.end());
        p.push_back('\0');
        setwfdb(p.data());
        testing::internal::CaptureStderr();
        auto t = std::chrono::steady_clock::now();
        WFDB_Siginfo si[1];
        char rec[] = "nowhere_rec";
        int rc = isigopen(rec, si, 1);
        double took = seconds_since(t);
        std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, -1);
        EXPECT_LT(took, 4.0);  // at most the 1 s connection or 2 s data bound, and some slack
        EXPECT_EQ(printed, "");
        wfdbquit();
    }
    for (int c : fillers) ::close(c);
    ::close(full);
}

// A server that drips an answer just fast enough for each request (1.5 KB/s,
// above the per-request floor of 1 KiB in 2T) fails within the file's total
// bound, 4T plus one second per 8 KiB, instead of taking the 14 s the whole
// 20 KiB would.
TEST_F(HostileServers, ADrippingServerFailsWithinTheTotalBound) {
    const std::string body = pattern(20480);
    ScriptedServer s([&](const Seen &seen) { return Answer{honest(body, seen), std::string::npos, 150}; });
    ASSERT_TRUE(s.ok());
    wfdb::forget_remote_answers();
    mark();
    auto t = std::chrono::steady_clock::now();
    std::string got;
    if (auto f = wfdb::open_remote(s.base() + "/f")) {
        std::vector<char> b(body.size());
        got.assign(b.data(), f->read(b.data(), b.size()));
        EXPECT_TRUE(f->failed());
    }
    const double bound = 4 * 1.0 + body.size() / 8192.0;
    EXPECT_LT(seconds_since(t), bound + 1.0);
    EXPECT_LT(got.size(), body.size());
    EXPECT_EQ(said().rfind("wfdb: can't read " + s.base() + "/f: the server is too slow", 0), 0u) << said();
}

// The host's interrupt stops a remote request within about a second, both
// through wfdb_set_interrupt (here from a SIGINT handler) and through
// Octave's own flag; the request after it, once cleared, works.
extern "C" void interrupt_library(int) { wfdb_set_interrupt(1); }

TEST_F(HostileServers, AnInterruptStopsARemoteReadWithinASecond) {
    ::setenv("WFDB_NET_TIMEOUT", "20", 1);  // the server alone would hold a request 40 s
    struct sigaction act{}, old{};
    act.sa_handler = interrupt_library;
    ASSERT_EQ(::sigaction(SIGINT, &act, &old), 0);
    struct Case {
        const char *name;
        std::function<void()> interrupt, clear;
    } cases[] = {
        {"signal_handler", [] { ::kill(::getpid(), SIGINT); }, [] { wfdb_set_interrupt(0); }},
        {"octave_flag", [] { octave_interrupt_state = 1; }, [] { octave_interrupt_state = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer silent([](const Seen &) { return Answer{"", 0}; });
        ASSERT_TRUE(silent.ok());
        wfdb::forget_remote_answers();
        mark();
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            c.interrupt();
        });
        auto t = std::chrono::steady_clock::now();
        EXPECT_EQ(wfdb::open_remote(silent.base() + "/f"), nullptr);
        double took = seconds_since(t);
        later.join();
        EXPECT_LT(took, 2.5);  // about 1 s; without the interrupt 40 s
        EXPECT_EQ(said(), "wfdb: can't read " + silent.base() + "/f: interrupted\n");
        // Still interrupted: nothing is asked at all.
        size_t asked = silent.seen().size();
        EXPECT_EQ(wfdb::open_remote(silent.base() + "/g"), nullptr);
        EXPECT_EQ(silent.seen().size(), asked);
        c.clear();
        const std::string body = pattern(100);
        ScriptedServer good([&](const Seen &seen) { return Answer{honest(body, seen)}; });
        ASSERT_TRUE(good.ok());
        auto f = wfdb::open_remote(good.base() + "/f");
        ASSERT_NE(f, nullptr);
        std::vector<char> b(200);
        EXPECT_EQ(std::string(b.data(), f->read(b.data(), b.size())), body);
    }
    ::sigaction(SIGINT, &old, nullptr);
}

// Also while the connection is still being made (a listener whose queue is
// full never completes it).
TEST_F(HostileServers, AnInterruptStopsAConnectionBeingMade) {
    ::setenv("WFDB_NET_TIMEOUT", "20", 1);
    int port = 0;
    int full = loopback_http::bind_loopback(port);
    ASSERT_GE(full, 0);
    ASSERT_EQ(::listen(full, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        ::connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a);
        fillers.push_back(c);
    }
    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        wfdb_set_interrupt(1);
    });
    auto t = std::chrono::steady_clock::now();
    EXPECT_EQ(wfdb::open_remote("http://127.0.0.1:" + std::to_string(port) + "/f"), nullptr);
    double took = seconds_since(t);
    later.join();
    wfdb_set_interrupt(0);
    EXPECT_LT(took, 2.5);  // about 1 s; without the interrupt 20 s
    for (int c : fillers) ::close(c);
    ::close(full);
}

// One read of a remote record asks for each of its files once, however many
// calls read its header: the header here is two pages long.
TEST_F(HostileServers, ARemoteRecordsFilesAreFetchedOnce) {
    std::string header = "r 1 100 4\r\nr.dat 16\r\n";
    while (header.size() < 6000) header += "# a comment line that makes the header longer than one page\r\n";
    const std::string samples = std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8);
    ScriptedServer s([&](const Seen &seen) {
        if (seen.path == "/db/r.hea") return Answer{honest(header, seen)};
        if (seen.path == "/db/r.dat") return Answer{honest(samples, seen)};
        return Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"};
    });
    ASSERT_TRUE(s.ok());
    std::string path = s.base() + "/db";
    std::vector<char> p(path.begin(), path.end());
    p.push_back('\0');
    setwfdb(p.data());
    char rec[] = "r", hea[] = "hea";
    ASSERT_NE(wfdbfile(hea, rec), nullptr);
    WFDB_Siginfo si[1];
    ASSERT_EQ(isigopen(rec, nullptr, 0), 1);
    ASSERT_EQ(isigopen(rec, si, 1), 1);
    ASSERT_NE(getinfo(rec), nullptr);
    EXPECT_EQ(sampfreq(rec), 100.0);
    std::map<std::string, int> asked;
    for (const Seen &seen : s.seen()) asked[seen.path + " " + seen.range]++;
    for (const auto &a : asked) EXPECT_EQ(a.second, 1) << a.first;
    EXPECT_EQ(asked.count("/db/r.hea bytes=0-4095"), 1u);
    EXPECT_EQ(asked.count("/db/r.hea bytes=4096-" + std::to_string(header.size() - 1)), 1u);
}

}  // namespace
