// Remote input files over http and https (libcurl). Files are read in pages
// with range requests; a server that ignores ranges sends the whole file,
// which is then kept in memory. Remote files are read-only.
//
// Every request ends in bounded time, whatever the server does: a connection
// (name lookup included) must be made within T seconds, and a request fails
// when it moves less than 1 KiB in 2T seconds (a server that stalls or
// trickles); T is WFDB_NET_TIMEOUT, 5 by default. A file's requests together
// are bounded too: they may take 4T seconds plus one second per 8 KiB of the
// file asked for, so a server that drips just fast enough for each request
// still fails in bounded time (a 40 KiB header: 25 s at most). An answer is used only
// when it is exactly what was asked for: a partial answer must carry the
// range asked for and exactly its bytes, an answer longer than it may be is
// refused as soon as its Content-Length says so (one too large to count
// included), and a body cut short fails. A server that cannot be reached, or
// has no such file (404, 410), fails silently (the lookup goes on); any other
// failure is reported, naming the address.
//
// For T seconds after an answer it is remembered, so that one read of a
// record (its header read by several calls, info files looked for along the
// path) asks each address once: a file of up to 256 KiB (whole once read to
// its end, else its first page), a file that failed or that the server does
// not have, and a server that could not be reached or stalled (its other
// addresses then fail at once, quietly).
// setwfdb forgets them all.
//
// A request stops within about a second when the host asks for an interrupt:
// through the extension wfdb_set_interrupt(1) (safe in a signal handler;
// requests keep failing until wfdb_set_interrupt(0)), or, in GNU Octave, on
// Octave's own pending-interrupt flag, which its Ctrl-C handler sets while a
// module runs.
#include "files.hpp"
#include "messages.hpp"

#include "instance.hpp"
#define VORD_EXTENSIONS_REQUIRED  // defined here: checked against their declarations
#include "wfdb/vord_extensions.h"

#include <curl/curl.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace wfdb {

namespace {

constexpr long default_page = 32768;
constexpr long largest_page = 16L << 20;
constexpr uint64_t largest_request = 16u << 20;   // bytes asked for in one range request
constexpr size_t largest_whole = size_t(1) << 30;  // a whole-file answer larger than this fails
constexpr int max_redirects = 5;
constexpr long default_timeout = 5;   // seconds; see the top of this file
constexpr double whole_file_windows = 4;          // a file's requests: 4T seconds, plus ...
constexpr long largest_timeout = 3600;
constexpr double slowest_average = 8192;          // ... one second per this many bytes
constexpr size_t largest_remembered = 256 << 10;  // whole files remembered up to this size
constexpr size_t most_remembered = 32;

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// True while the host asks for an interrupt (see the top of this file).
bool interrupt_pending() {
    FileState &f = instance().files;
    if (f.interrupt) return true;
    if (!f.host_interrupt_looked_up) {
        f.host_interrupt_looked_up = true;
        f.host_interrupt = static_cast<const volatile std::sig_atomic_t *>(
            ::dlsym(RTLD_DEFAULT, "octave_interrupt_state"));
    }
    return f.host_interrupt && *f.host_interrupt > 0;
}

// "scheme://host:port" of an address: what a server's remembered failure covers.
std::string server_of(const std::string &url) {
    size_t host = url.find("://");
    if (host == std::string::npos) return url;
    size_t end = url.find('/', host + 3);
    return end == std::string::npos ? url : url.substr(0, end);
}

const RemoteAnswer *remembered(const std::string &key) {
    std::vector<RemoteAnswer> &all = instance().files.remote_answers;
    const Clock::time_point now = Clock::now();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const RemoteAnswer &a) { return a.until <= now; }),
              all.end());
    for (const RemoteAnswer &a : all)
        if (a.key == key) return &a;
    return nullptr;
}

void remember(const std::string &key, bool missing, std::string bytes, uint64_t size, long lifetime) {
    std::vector<RemoteAnswer> &all = instance().files.remote_answers;
    all.erase(std::remove_if(all.begin(), all.end(), [&](const RemoteAnswer &a) { return a.key == key; }),
              all.end());
    RemoteAnswer a;
    a.key = key;
    a.missing = missing;
    a.bytes = std::move(bytes);
    a.size = size;
    a.until = Clock::now() + std::chrono::seconds(lifetime);
    all.insert(all.begin(), std::move(a));
    if (all.size() > most_remembered) all.pop_back();
}

// WFDB_NET_TIMEOUT: the longest wait for a connection, in seconds.
long net_timeout() {
    const char *v = std::getenv("WFDB_NET_TIMEOUT");
    if (!v || !*v) return default_timeout;
    errno = 0;
    char *end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (errno || end == v || *end || n < 1) return default_timeout;
    return std::min(n, largest_timeout);
}

// WFDB_PAGESIZE: bytes per range request; 0 reads whole files.
long page_size() {
    const char *v = std::getenv("WFDB_PAGESIZE");
    if (!v || !*v) return default_page;
    errno = 0;
    char *end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (errno || end == v || n < 0) return default_page;
    return std::min(n, largest_page);
}

bool starts_with_nocase(const char *text, size_t n, const char *word) {
    size_t k = std::strlen(word);
    if (n < k) return false;
    for (size_t i = 0; i < k; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

// WFDBPASSWORD holds pairs "address-prefix user:password" separated by white
// space; credentials go only to addresses that begin with their prefix.
std::string credentials_for(const std::string &url) {
    const char *v = std::getenv("WFDBPASSWORD");
    if (!v) return std::string();
    std::vector<std::string> words;
    std::string w;
    for (const char *p = v;; ++p) {
        if (*p == '\0' || std::isspace(static_cast<unsigned char>(*p))) {
            if (!w.empty()) words.push_back(w);
            w.clear();
            if (*p == '\0') break;
        } else {
            w += *p;
        }
    }
    for (size_t i = 0; i + 1 < words.size(); i += 2)
        if (url.compare(0, words[i].size(), words[i]) == 0) return words[i + 1];
    return std::string();
}

// The address as it may be shown: without any user:password@ part.
std::string shown_url(const std::string &url) {
    size_t host = url.find("://");
    if (host == std::string::npos) return url;
    host += 3;
    size_t end = url.find('/', host);
    size_t at = url.rfind('@', end == std::string::npos ? url.size() : end);
    if (at == std::string::npos || at < host) return url;
    return url.substr(0, host) + url.substr(at + 1);
}

struct Reply {
    long status = 0;              // of the response being received
    std::vector<char> body;       // of a 200 or 206 response
    size_t whole_limit = 0;       // a 200 body longer than this is refused
    size_t part_limit = 0;        // a 206 body longer than this is refused
    bool oversize = false;        // refused for its length
    bool has_range = false;       // Content-Range seen in the final response
    uint64_t first = UINT64_MAX;  // Content-Range: first byte, last byte, total size
    uint64_t last = UINT64_MAX;
    uint64_t total = UINT64_MAX;

    size_t limit() const { return status == 206 ? part_limit : whole_limit; }
    bool keeps_body() const { return status == 200 || status == 206; }
};

size_t on_body(char *data, size_t size, size_t count, void *user) {
    Reply *r = static_cast<Reply *>(user);
    size_t n = size * count;
    if (!r->keeps_body()) return n;  // an error page: not kept
    if (r->body.size() + n > r->limit()) {
        r->oversize = true;
        return 0;  // aborts the transfer
    }
    r->body.insert(r->body.end(), data, data + n);
    return n;
}

// A decimal number at p (after blanks); false if there is none or it overflows.
bool parse_number(const char *&p, const char *end, uint64_t &out) {
    while (p < end && *p == ' ') ++p;
    if (p == end || !std::isdigit(static_cast<unsigned char>(*p))) return false;
    uint64_t v = 0;
    for (; p < end && std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        unsigned d = static_cast<unsigned>(*p - '0');
        if (v > (UINT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

size_t on_header(char *data, size_t size, size_t count, void *user) {
    Reply *r = static_cast<Reply *>(user);
    size_t n = size * count;
    const char *end = data + n;
    if (starts_with_nocase(data, n, "http/")) {
        // A new response (after a redirect): forget the previous one's fields.
        size_t whole = r->whole_limit, part = r->part_limit;
        *r = Reply();
        r->whole_limit = whole;
        r->part_limit = part;
        const char *p = static_cast<const char *>(std::memchr(data, ' ', n));
        uint64_t code = 0;
        if (p && parse_number(p, end, code) && code < 1000) r->status = static_cast<long>(code);
    } else if (starts_with_nocase(data, n, "content-length:")) {
        const char *p = data + 15;
        while (p < end && *p == ' ') ++p;
        const bool has_digits = p < end && std::isdigit(static_cast<unsigned char>(*p));
        uint64_t length = 0;
        // Digits too many to count are a length beyond any limit.
        if (r->keeps_body() && has_digits && (!parse_number(p, end, length) || length > r->limit())) {
            r->oversize = true;
            return 0;  // refused before any of it arrives
        }
    } else if (starts_with_nocase(data, n, "content-range:")) {
        r->has_range = true;
        const char *p = data + 14;
        while (p < end && *p == ' ') ++p;
        if (starts_with_nocase(p, static_cast<size_t>(end - p), "bytes")) p += 5;
        uint64_t a = 0, b = 0, t = 0;
        if (parse_number(p, end, a) && p < end && *p == '-' && parse_number(++p, end, b) && b >= a) {
            r->first = a;
            r->last = b;
        } else {
            while (p < end && *p != '/') ++p;  // "*/total" (416) or a malformed range
        }
        if (p < end && *p == '/' && parse_number(++p, end, t)) r->total = t;
    }
    return n;
}

// A remembered whole file, read from memory.
class RememberedInput final : public InputFile {
public:
    RememberedInput(std::string url, std::string bytes) : name_(std::move(url)), bytes_(std::move(bytes)) {}
    size_t read(void *out, size_t n) override {
        if (pos_ >= bytes_.size()) return 0;
        size_t k = std::min<uint64_t>(n, bytes_.size() - pos_);
        std::memcpy(out, bytes_.data() + pos_, k);
        pos_ += k;
        return k;
    }
    bool seek(uint64_t offset) override {
        pos_ = offset;
        return true;
    }
    bool failed() const override { return false; }
    const std::string &name() const override { return name_; }

private:
    std::string name_, bytes_;
    uint64_t pos_ = 0;
};

// How the file's requests stand against its bounds while one runs.
struct Progress {
    Clock::time_point start;
    double spent_before = 0;       // seconds the file's earlier requests took
    uint64_t received_before = 0;  // bytes they brought
    uint64_t asked = 0;            // bytes this request asks for (0: the whole file)
    double allowance = 0;          // 4T
    const char *stopped = nullptr; // why the request was stopped
    double bound = 0;              // the bound that was passed
};

int on_progress(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    Progress *p = static_cast<Progress *>(user);
    if (interrupt_pending()) {
        p->stopped = "interrupted";
        return 1;
    }
    const uint64_t expected =
        p->asked ? p->asked : static_cast<uint64_t>(std::max<curl_off_t>({dltotal, dlnow, 0}));
    p->bound = p->allowance + static_cast<double>(p->received_before + expected) / slowest_average;
    if (p->spent_before + seconds_between(p->start, Clock::now()) > p->bound) {
        p->stopped = "too slow";
        return 1;
    }
    return 0;
}

class RemoteInput final : public InputFile {
public:
    RemoteInput(CURL *handle, std::string url, long timeout)
        : h_(handle), name_(std::move(url)), timeout_(timeout) {}
    ~RemoteInput() override { curl_easy_cleanup(h_); }

    // Whether the server could not be reached or stalled (its other
    // addresses would do the same), and whether the user stopped the read.
    bool server_unusable() const { return server_unusable_; }
    bool interrupted() const { return interrupted_; }
    long timeout() const { return timeout_; }

    // Instead of the first request: its remembered answer (the first pages
    // of a file served in ranges).
    void resume(long page, const RemoteAnswer &a) {
        page_ = static_cast<uint64_t>(page);
        data_.assign(a.bytes.begin(), a.bytes.end());
        data_start_ = 0;
        size_ = a.size;
        assembled_ = a.bytes;
    }

    // First request: tells whether the file exists and whether the server
    // honours ranges.
    bool start(long page) {
        page_ = static_cast<uint64_t>(page);
        Reply r;
        if (page_ == 0) {
            if (!get("", 0, r)) return false;
            if (r.status != 200) return refuse(r);
            keep_whole(r);
            return true;
        }
        if (!get("0-" + std::to_string(page_ - 1), page_, r)) return false;
        if (r.status == 200) {
            keep_whole(r);
        } else if (r.status == 206) {
            if (!partial_ok(r, 0, page_)) return false;
            data_ = std::move(r.body);
            data_start_ = 0;
            size_ = r.total;
            assemble();
        } else if (r.status == 416) {
            size_ = 0;  // an empty file: no byte can be asked for
        } else {
            return refuse(r);
        }
        return true;
    }

    size_t read(void *out, size_t n) override {
        char *dst = static_cast<char *>(out);
        size_t done = 0;
        while (done < n && !failed_) {
            if (pos_ >= data_start_ && pos_ < data_start_ + data_.size()) {
                size_t at = static_cast<size_t>(pos_ - data_start_);
                size_t k = std::min(n - done, data_.size() - at);
                std::memcpy(dst + done, data_.data() + at, k);
                done += k;
                pos_ += k;
                continue;
            }
            if (whole_ || pos_ >= size_) break;
            if (!fetch(n - done)) break;
        }
        return done;
    }

    bool seek(uint64_t offset) override {
        pos_ = offset;
        return true;
    }

    bool failed() const override { return failed_; }
    const std::string &name() const override { return name_; }

    // The whole file when one answer brought it and it is small enough to be
    // remembered (a file read in pages is remembered as they complete it).
    bool whole_file(std::string &bytes) const {
        if (whole_ && data_.size() <= largest_remembered) {
            bytes.assign(data_.begin(), data_.end());
            return true;
        }
        if (size_ == 0) {
            bytes.clear();
            return true;
        }
        return false;  // pages are remembered as they complete the file
    }

private:
    void keep_whole(Reply &r) {
        whole_ = true;
        data_ = std::move(r.body);
        data_start_ = 0;
        size_ = data_.size();
    }

    // Collects the pages of a small file read from its start in order.
    void assemble() {
        if (!assembling_) return;
        if (size_ == UINT64_MAX || size_ > largest_remembered || data_start_ != assembled_.size()) {
            assembling_ = false;
            assembled_.clear();
            return;
        }
        assembled_.append(data_.begin(), data_.end());
        remember(name_, false, assembled_, size_, timeout_);
    }

    void complain(const char *reason) {
        report("wfdb: can't read %s: %s\n", shown_url(name_).c_str(), reason);
    }

    // A final status that is not an answer: silent for a missing file (the
    // lookup goes on), reported otherwise.
    bool refuse(const Reply &r) {
        if (r.status == 404 || r.status == 410) return false;
        char why[64];
        if (r.status >= 300 && r.status < 400)
            std::snprintf(why, sizeof why, "redirected without a destination (HTTP %ld)", r.status);
        else
            std::snprintf(why, sizeof why, "the server answered HTTP %ld", r.status);
        complain(why);
        return false;
    }

    // A 206 answer to a request for `count` bytes from `first`: it must
    // carry that range (or its start, at the end of the file) and exactly its
    // bytes.
    bool partial_ok(const Reply &r, uint64_t first, uint64_t count) {
        const char *why = nullptr;
        if (!r.has_range || r.first == UINT64_MAX)
            why = "a partial answer without its range";
        else if (r.first != first || r.last - r.first >= count || (r.total != UINT64_MAX && r.last >= r.total))
            why = "a partial answer with another range than the one asked for";
        else if (r.body.size() != r.last - r.first + 1)
            why = "a partial answer whose length differs from its range";
        if (!why) return true;
        complain(why);
        return false;
    }

    // Fetches whole pages covering [pos_, pos_ + want), at most
    // largest_request bytes; false at the end of the file or on an error.
    bool fetch(size_t want) {
        uint64_t first = pos_ / page_ * page_;
        uint64_t end = pos_ + std::min<uint64_t>(want, largest_request);
        end = (end + page_ - 1) / page_ * page_;
        if (end - first > largest_request) end = first + largest_request / page_ * page_;
        if (end <= pos_) end = first + page_;
        if (size_ != UINT64_MAX) end = std::min(end, size_);
        if (end <= first) return false;
        Reply r;
        if (!get(std::to_string(first) + "-" + std::to_string(end - 1), end - first, r)) {
            failed_ = true;
            return false;
        }
        if (r.status == 206) {
            if (!partial_ok(r, first, end - first)) {
                failed_ = true;
                return false;
            }
            if (r.total != UINT64_MAX) size_ = r.total;
            data_ = std::move(r.body);
            data_start_ = first;
            assemble();
            return pos_ < data_start_ + data_.size();
        }
        if (r.status == 200) {  // ranges no longer honoured: the whole file came
            keep_whole(r);
            return pos_ < data_.size();
        }
        if (r.status == 416) {  // past the end
            size_ = std::min(size_, first);
            return false;
        }
        refuse(r);
        failed_ = true;
        return false;
    }

    // One request (a range "a-b", or the whole file when empty); false, with
    // the failure reported where it is the server's, when no final answer
    // came. A 206 answer may hold at most `count` bytes.
    bool get(const std::string &range, uint64_t count, Reply &r) {
        r.whole_limit = largest_whole;
        r.part_limit = static_cast<size_t>(std::min<uint64_t>(count, largest_whole));
        curl_easy_setopt(h_, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str());
        curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, &r);
        curl_easy_setopt(h_, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(h_, CURLOPT_HEADERDATA, &r);
        char detail[CURL_ERROR_SIZE] = "";
        curl_easy_setopt(h_, CURLOPT_ERRORBUFFER, detail);
        Progress progress;
        progress.start = Clock::now();
        progress.spent_before = spent_;
        progress.received_before = received_;
        progress.asked = count;
        progress.allowance = whole_file_windows * static_cast<double>(timeout_);
        curl_easy_setopt(h_, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(h_, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(h_, CURLOPT_NOPROGRESS, 0L);
        CURLcode rc = interrupt_pending() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(h_);
        if (rc == CURLE_ABORTED_BY_CALLBACK && !progress.stopped) progress.stopped = "interrupted";
        curl_easy_setopt(h_, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(h_, CURLOPT_XFERINFODATA, nullptr);
        spent_ += seconds_between(progress.start, Clock::now());
        received_ += r.body.size();
        if (std::getenv("WFDB_NET_DEBUG"))
            std::fprintf(stderr, "wfdb_net: GET %s bytes %s: %s %ld\n", shown_url(name_).c_str(),
                         range.empty() ? "all" : range.c_str(), curl_easy_strerror(rc), r.status);
        if (rc == CURLE_OK) {
            curl_easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &r.status);
            return true;
        }
        curl_off_t connected = 0;
        curl_easy_getinfo(h_, CURLINFO_CONNECT_TIME_T, &connected);
        switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            server_unusable_ = true;
            return false;  // no server there: the lookup goes on quietly
        case CURLE_OPERATION_TIMEDOUT:
            server_unusable_ = true;
            if (connected == 0) return false;  // none answered in time
            complain("the server stalled");
            return false;
        case CURLE_ABORTED_BY_CALLBACK:
            if (std::strcmp(progress.stopped, "interrupted") == 0) {
                interrupted_ = true;
                complain("interrupted");
                return false;
            }
            server_unusable_ = true;
            std::snprintf(detail, sizeof detail, "the server is too slow (the file's requests took over %.1f s)",
                          progress.bound);
            complain(detail);
            return false;
        case CURLE_TOO_MANY_REDIRECTS:
            complain("too many redirects");
            return false;
        case CURLE_PARTIAL_FILE:
            complain("the answer was cut short");
            return false;
        case CURLE_WRITE_ERROR:
            if (r.oversize) {
                complain("the answer is longer than the data asked for");
                return false;
            }
            break;
        default:
            break;
        }
        complain(detail[0] ? detail : curl_easy_strerror(rc));
        return false;
    }

    CURL *h_;
    std::string name_;
    long timeout_;
    double spent_ = 0;       // seconds all requests of this file took
    uint64_t received_ = 0;  // bytes they brought
    bool server_unusable_ = false, interrupted_ = false;
    std::string assembled_;  // the file's first bytes, while read in order
    bool assembling_ = true;
    uint64_t page_ = 0;
    bool whole_ = false;
    std::vector<char> data_;      // the bytes last fetched
    uint64_t data_start_ = 0;     // their offset in the file
    uint64_t size_ = UINT64_MAX;  // file size, when known
    uint64_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<InputFile> open_remote(const std::string &url) {
    if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0) return nullptr;
    const std::string server = server_of(url);
    if (const RemoteAnswer *a = remembered(server))
        if (a->missing) return nullptr;  // failed a moment ago: not waited on again
    const long page = page_size();
    const RemoteAnswer *known = remembered(url);
    if (known && known->missing) return nullptr;
    if (known && known->bytes.size() == known->size) return std::make_unique<RememberedInput>(url, known->bytes);
    CURL *h = curl_easy_init();
    if (!h) return nullptr;
    const long timeout = net_timeout();
    auto file = std::make_unique<RemoteInput>(h, url, timeout);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(max_redirects));
    // Only web addresses, also after a redirect.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, timeout);
    // A server that stalls or trickles (under 1 KiB in 2T seconds) ends the request.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1024L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 2 * timeout);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "libwfdb/10.4.25");
    std::string credentials = credentials_for(url);
    if (!credentials.empty()) {
        curl_easy_setopt(h, CURLOPT_USERPWD, credentials.c_str());
        // Never sent on to another host after a redirect.
        curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
    }
    if (known && page > 0 && known->bytes.size() >= static_cast<uint64_t>(page)) {
        file->resume(page, *known);
        return file;
    }
    if (!file->start(page)) {
        if (file->server_unusable())
            remember(server, true, std::string(), 0, timeout);
        else if (!file->interrupted())
            remember(url, true, std::string(), 0, timeout);
        return nullptr;
    }
    std::string bytes;
    if (file->whole_file(bytes)) {
        const uint64_t size = bytes.size();
        remember(url, false, std::move(bytes), size, timeout);
    }
    return file;
}

void forget_remote_answers() { instance().files.remote_answers.clear(); }

}  // namespace wfdb

using namespace wfdb;

// The host's interrupt request: while `pending` is nonzero every remote
// request stops within about a second and fails ("interrupted"). Only a flag
// is written, so a signal handler may call it.
WFDB_API void wfdb_set_interrupt(int pending) { instance().files.interrupt = pending != 0; }
