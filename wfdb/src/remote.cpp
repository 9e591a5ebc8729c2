// Remote input files over http and https (libcurl). Files are read in pages
// with range requests; a server that ignores ranges sends the whole file,
// which is then kept in memory. Remote files are read-only.
#include "files.hpp"

#include <curl/curl.h>

#include <algorithm>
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
    long status = 0;
    std::vector<char> body;
    size_t limit = 0;        // refuse bodies longer than this
    bool has_range = false;  // Content-Range seen in the final response
    uint64_t first = UINT64_MAX;  // first byte from Content-Range, if given
    uint64_t total = UINT64_MAX;  // total size from Content-Range, if given
};

size_t on_body(char *data, size_t size, size_t count, void *user) {
    Reply *r = static_cast<Reply *>(user);
    size_t n = size * count;
    if (r->body.size() + n > r->limit) return 0;  // aborts the transfer
    r->body.insert(r->body.end(), data, data + n);
    return n;
}

size_t on_header(char *data, size_t size, size_t count, void *user) {
    Reply *r = static_cast<Reply *>(user);
    size_t n = size * count;
    if (starts_with_nocase(data, n, "http/")) {
        // A new response (after a redirect): forget the previous one's fields.
        r->has_range = false;
        r->first = UINT64_MAX;
        r->total = UINT64_MAX;
        r->body.clear();
    } else if (starts_with_nocase(data, n, "content-range:")) {
        r->has_range = true;
        std::string line(data + 14, n - 14);
        size_t digit = line.find_first_of("0123456789*");
        if (digit != std::string::npos && line[digit] != '*') {
            errno = 0;
            unsigned long long a = std::strtoull(line.c_str() + digit, nullptr, 10);
            if (!errno) r->first = a;
        }
        size_t slash = line.find('/');
        if (slash != std::string::npos) {
            const char *p = line.c_str() + slash + 1;
            while (*p == ' ') ++p;
            if (std::isdigit(static_cast<unsigned char>(*p))) {
                errno = 0;
                unsigned long long t = std::strtoull(p, nullptr, 10);
                if (!errno) r->total = t;
            }
        }
    }
    return n;
}

class RemoteInput final : public InputFile {
public:
    RemoteInput(CURL *handle, std::string url) : h_(handle), name_(std::move(url)) {}
    ~RemoteInput() override { curl_easy_cleanup(h_); }

    // First request: tells whether the file exists and whether the server
    // honours ranges.
    bool start(long page) {
        page_ = static_cast<uint64_t>(page);
        Reply r;
        if (page_ == 0) {
            if (!get(nullptr, largest_whole, r) || r.status != 200) return false;
            keep_whole(r);
            return true;
        }
        std::string range = "0-" + std::to_string(page_ - 1);
        if (!get(range.c_str(), std::max<size_t>(page_, largest_whole), r)) return false;
        if (r.status == 200) {
            keep_whole(r);
        } else if (r.status == 206) {
            if (r.first != 0) return false;  // not the range asked for
            data_ = std::move(r.body);
            data_start_ = 0;
            size_ = r.total;
        } else if (r.status == 416) {
            size_ = 0;  // an empty file: no byte can be asked for
        } else {
            return false;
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

private:
    void keep_whole(Reply &r) {
        whole_ = true;
        data_ = std::move(r.body);
        data_start_ = 0;
        size_ = data_.size();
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
        std::string range = std::to_string(first) + "-" + std::to_string(end - 1);
        Reply r;
        if (!get(range.c_str(), largest_whole, r)) {
            failed_ = true;
            return false;
        }
        if (r.status == 206) {
            if (r.first != first) {  // not the range asked for
                failed_ = true;
                return false;
            }
            if (r.total != UINT64_MAX) size_ = r.total;
            data_ = std::move(r.body);
            data_start_ = first;
            if (data_.empty()) return false;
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
        failed_ = true;
        return false;
    }

    bool get(const char *range, size_t limit, Reply &r) {
        r.limit = limit;
        curl_easy_setopt(h_, CURLOPT_RANGE, range);
        curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, &r);
        curl_easy_setopt(h_, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(h_, CURLOPT_HEADERDATA, &r);
        CURLcode rc = curl_easy_perform(h_);
        if (rc == CURLE_OK) curl_easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &r.status);
        if (std::getenv("WFDB_NET_DEBUG"))
            std::fprintf(stderr, "wfdb_net: GET %s bytes %s: %s %ld\n", shown_url(name_).c_str(),
                         range ? range : "all", curl_easy_strerror(rc), r.status);
        return rc == CURLE_OK;
    }

    CURL *h_;
    std::string name_;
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
    CURL *h = curl_easy_init();
    if (!h) return nullptr;
    auto file = std::make_unique<RemoteInput>(h, url);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(max_redirects));
    // Only web addresses, also after a redirect.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled server (under 1 byte/s for a minute) ends the request.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "libwfdb/10.4.25");
    std::string credentials = credentials_for(url);
    if (!credentials.empty()) {
        curl_easy_setopt(h, CURLOPT_USERPWD, credentials.c_str());
        // Never sent on to another host after a redirect.
        curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
    }
    if (!file->start(page_size())) return nullptr;
    return file;
}

}  // namespace wfdb
