#include "files.hpp"

#include "instance.hpp"

#include <wfdb/wfdb.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wfdb {

namespace {

constexpr size_t block_size = 64 * 1024;
constexpr size_t seek_fill = 16 * 1024;  // first read after a seek
constexpr size_t smallest_buffer = 1024;

// The process's descriptor limit, or 0 when it has none.
long descriptor_limit() {
    struct rlimit rl;
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return 0;
    return rl.rlim_cur > static_cast<rlim_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(rl.rlim_cur);
}

// Descriptors below the limit that the library never takes: its host (the
// MEX host, a program) must still be able to open files of its own.
long descriptor_reserve(long limit) { return std::max(16L, limit / 8); }

// False (the descriptor closed, errno EMFILE) when fd lies in the reserve:
// descriptors are handed out lowest first, so every one below it is in use.
bool keep_descriptor(int fd) {
    long limit = descriptor_limit();
    if (limit == 0 || fd < limit - descriptor_reserve(limit)) return true;
    ::close(fd);
    errno = EMFILE;
    return false;
}

std::pair<uint64_t, uint64_t> identity(const struct stat &st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// A local file (or standard input) read through one buffer, allocated at the
// first read that needs it.
class LocalInput final : public InputFile {
public:
    LocalInput(int fd, std::string name, bool owned, size_t buffer_bytes = block_size)
        : fd_(fd), owned_(owned), name_(std::move(name)),
          buffer_bytes_(std::max(smallest_buffer, std::min(buffer_bytes ? buffer_bytes : block_size, block_size))) {
        struct stat st;
        bool known = ::fstat(fd_, &st) == 0;
        // A wait on a pipe, terminal or socket ends at a signal instead of
        // being resumed: the host's interrupt must be able to stop it.
        regular_ = known && S_ISREG(st.st_mode);
        if (owned_ && regular_) {
            id_ = identity(st);
            registered_ = true;
            instance().files.open_inputs.push_back(id_);
        }
    }
    ~LocalInput() override {
        if (registered_) {
            auto &open = instance().files.open_inputs;
            auto it = std::find(open.begin(), open.end(), id_);
            if (it != open.end()) open.erase(it);
        }
        if (owned_) ::close(fd_);
    }

    size_t read(void *out, size_t n) override {
        char *dst = static_cast<char *>(out);
        size_t done = 0;
        while (done < n) {
            if (pos_ < end_) {
                size_t k = std::min(n - done, end_ - pos_);
                std::memcpy(dst + done, buffer_.data() + pos_, k);
                pos_ += k;
                done += k;
                continue;
            }
            if (eof_ || failed_) break;
            size_t want = n - done;
            if (want >= buffer_bytes_ / 8) {
                // Requests of a block or more go straight into the caller's memory.
                ssize_t got = raw_read(dst + done, want);
                if (got <= 0) break;
                done += static_cast<size_t>(got);
                continue;
            }
            if (buffer_.empty()) buffer_.resize(buffer_bytes_);
            // The first fill after a seek is small: a seek is usually
            // followed by a short read.
            size_t fill = buffer_.size();
            if (after_seek_) {
                fill = std::min(fill, std::max<size_t>(want, seek_fill));
                after_seek_ = false;
            }
            ssize_t got = raw_read(buffer_.data(), fill);
            if (got <= 0) break;
            pos_ = 0;
            end_ = static_cast<size_t>(got);
        }
        return done;
    }

    bool seek(uint64_t offset) override {
        if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
        off_t where = ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET);
        if (where < 0) return false;
        pos_ = end_ = 0;
        eof_ = false;
        after_seek_ = true;
        return true;
    }

    bool failed() const override { return failed_; }
    bool size(uint64_t &bytes) const override {
        struct stat st;
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return false;
        bytes = static_cast<uint64_t>(st.st_size);
        return true;
    }
    const std::string &name() const override { return name_; }

private:
    ssize_t raw_read(char *dst, size_t n) {
        for (;;) {
            ssize_t got = ::read(fd_, dst, n);
            if (got < 0 && errno == EINTR && regular_) continue;
            if (got < 0) failed_ = true;
            if (got == 0) eof_ = true;
            return got;
        }
    }

    int fd_;
    bool owned_;
    std::string name_;
    size_t buffer_bytes_;
    std::vector<char> buffer_;
    size_t pos_ = 0, end_ = 0;
    bool eof_ = false, failed_ = false;
    bool regular_ = true;
    bool after_seek_ = false;
    bool registered_ = false;
    std::pair<uint64_t, uint64_t> id_{};
};

// A local file (or standard output) written through one large buffer.
class LocalOutput final : public OutputFile {
public:
    LocalOutput(int fd, std::string name, bool owned)
        : fd_(fd), owned_(owned), name_(std::move(name)) {
        buffer_.reserve(block_size);
    }
    ~LocalOutput() override { close(); }

    bool write(const void *data, size_t n) override {
        if (fd_ < 0) return false;
        const char *src = static_cast<const char *>(data);
        if (buffer_.size() + n <= block_size) {
            buffer_.insert(buffer_.end(), src, src + n);
            return true;
        }
        if (!flush()) return false;
        if (n >= block_size) return raw_write(src, n);
        buffer_.insert(buffer_.end(), src, src + n);
        return true;
    }

    bool flush() override {
        if (fd_ < 0) return false;
        bool ok = raw_write(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

    bool close() override {
        if (fd_ < 0) return !failed_;
        bool ok = flush();
        if (owned_ && ::close(fd_) != 0) {
            if (error_ == 0) error_ = errno;
            ok = false;
        }
        fd_ = -1;
        if (!ok) failed_ = true;
        return ok;
    }

    int error_number() const override { return error_; }
    uint64_t durable_bytes() const override { return durable_; }

    bool rewrite(uint64_t offset, const void *data, size_t n) override {
        if (fd_ < 0 || !flush()) return false;
        const char *src = static_cast<const char *>(data);
        while (n > 0) {
            ssize_t put = ::pwrite(fd_, src, n, static_cast<off_t>(offset));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                // Pipes and terminals cannot do this; a real file that cannot
                // take the bytes has failed.
                if (put < 0 && errno != ESPIPE && errno != EINVAL) {
                    if (error_ == 0) error_ = errno;
                    failed_ = true;
                }
                return false;
            }
            src += put;
            n -= static_cast<size_t>(put);
            offset += static_cast<uint64_t>(put);
        }
        return true;
    }

    const std::string &name() const override { return name_; }

private:
    bool raw_write(const char *src, size_t n) {
        while (n > 0) {
            ssize_t put = ::write(fd_, src, n);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                if (error_ == 0) error_ = put < 0 ? errno : ENOSPC;
                failed_ = true;
                return false;
            }
            src += put;
            n -= static_cast<size_t>(put);
            durable_ += static_cast<uint64_t>(put);
        }
        return true;
    }

    int fd_;
    bool owned_;
    std::string name_;
    std::vector<char> buffer_;
    bool failed_ = false;
    int error_ = 0;
    uint64_t durable_ = 0;
};

void note_built(const std::string &name) {
    PathState &p = instance().path;
    p.last_file = name;
    p.any_file = true;
}

// Opens one local candidate for reading; directories are not files.
std::unique_ptr<InputFile> open_local(const std::string &name, size_t buffer_bytes) {
    int fd;
    do {
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 || !keep_descriptor(fd)) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<LocalInput>(fd, name, true, buffer_bytes);
}

// One candidate name: refused when it contains "..", else opened locally or
// through the network.
std::unique_ptr<InputFile> try_candidate(const std::string &name, size_t buffer_bytes) {
    note_built(name);
    if (name.find("..") != std::string::npos) return nullptr;
    if (is_url(name)) return open_remote(name);
    return open_local(name, buffer_bytes);
}

// Standard input, for a name "-" that the caller gave. A terminal is never
// read: it is the host's own command input, and no record file is typed.
std::unique_ptr<InputFile> open_standard_input() {
    note_built("-");
    if (::isatty(0)) {
        report("wfdb: standard input is a terminal; no record file is read from it\n");
        return nullptr;
    }
    return std::make_unique<LocalInput>(0, "-", false);
}

// `mitdb/100/` stands for `mitdb/100/100`.
std::string expand_trailing_slash(const std::string &record) {
    if (record.size() <= 1 || record.back() != '/') return record;
    std::string body = record.substr(0, record.size() - 1);
    size_t slash = body.rfind('/');
    std::string last = slash == std::string::npos ? body : body.substr(slash + 1);
    return record + last;
}

// Normalises (type, record) as the lookup does: an empty record takes the
// type's place. False when both are empty.
bool file_name_parts(const std::string &type_in, const std::string &record_in, std::string &type,
                     std::string &record) {
    type = type_in;
    record = record_in;
    if (record.empty()) {
        record = type;
        type.clear();
    }
    if (record.empty()) return false;
    record = expand_trailing_slash(record);
    return true;
}

std::string join(const std::string &record, const std::string &type) {
    return type.empty() ? record : record + "." + type;
}

bool make_parent_folders(const std::string &name) {
    bool made = false;
    for (size_t slash = name.find('/', 1); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
        std::string dir = name.substr(0, slash);
        if (::mkdir(dir.c_str(), 0755) == 0) made = true;
    }
    return made;
}

}  // namespace

std::unique_ptr<InputFile> open_input(const std::string &type_in, const std::string &record_in,
                                      size_t buffer_bytes) {
    std::string type, record;
    if (!file_name_parts(type_in, record_in, type, record)) return nullptr;
    if (record == "-") return open_standard_input();
    path_ensure();
    const std::string name = join(record, type);
    // The alternate candidate: the type cut to its first three characters.
    const std::string alternate = record + "." + type.substr(0, 3);
    const bool has_alternate = alternate != name;

    std::unique_ptr<InputFile> file;
    if (is_url(record) && (record.compare(0, 7, "http://") == 0 ||
                           record.compare(0, 8, "https://") == 0)) {
        file = try_candidate(name, buffer_bytes);
        if (!file && has_alternate) file = try_candidate(alternate, buffer_bytes);
    }
    // A copy: a successful open changes the search list.
    const std::vector<std::string> search = instance().path.search;
    const std::string &current = instance().record.current_record;
    for (size_t i = 0; !file && i < search.size(); ++i) {
        std::string prefix = component_prefix(search[i], current);
        file = try_candidate(prefix + name, buffer_bytes);
        if (!file && has_alternate) file = try_candidate(prefix + alternate, buffer_bytes);
    }
    if (file) path_note_found(file->name());
    return file;
}

std::unique_ptr<InputFile> open_signal_file(const std::string &name, size_t buffer_bytes) {
    if (name == "-") {
        report("isigopen: a header may not name standard input ('-') as a signal file\n");
        return nullptr;
    }
    return open_input("", name, buffer_bytes);
}

long input_files_available() {
    long limit = descriptor_limit();
    if (limit == 0) return LONG_MAX;
    long open_now = 0;
    if (DIR *d = ::opendir("/proc/self/fd")) {
        while (struct dirent *e = ::readdir(d))
            if (e->d_name[0] != '.') ++open_now;
        ::closedir(d);
        --open_now;  // the listing's own descriptor
    } else {
        // No listing: the lowest free descriptor, a lower bound of those in use.
        int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        open_now = fd;
        ::close(fd);
    }
    return std::max(0L, limit - descriptor_reserve(limit) - open_now);
}

std::unique_ptr<OutputFile> open_output(const std::string &type_in, const std::string &record_in) {
    std::string type, record;
    if (!file_name_parts(type_in, record_in, type, record)) return nullptr;
    if (record == "-") {
        note_built("-");
        return std::make_unique<LocalOutput>(1, "-", false);
    }
    const std::string name = join(record, type);
    note_built(name);
    if (is_url(name)) return nullptr;  // remote files are read-only
    auto create = [&] {
        int fd;
        do {
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    // Truncating a file that is being read would destroy its data.
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) {
        const auto &open = instance().files.open_inputs;
        if (std::find(open.begin(), open.end(), identity(st)) != open.end()) {
            report("%s is open for reading: it is not overwritten\n", name.c_str());
            return nullptr;
        }
    }
    int fd = create();
    if (fd < 0 && make_parent_folders(name)) fd = create();
    if (fd < 0) return nullptr;
    return std::make_unique<LocalOutput>(fd, name, true);
}

std::string output_failure_text(const OutputFile &file) {
    int e = file.error_number();
    return file.name() + ": " + (e != 0 ? std::strerror(e) : "write error");
}

}  // namespace wfdb

using namespace wfdb;

WFDB_API char *wfdbfile(char *file_type, char *record) {
    return guarded("wfdbfile", static_cast<char *>(nullptr), [&]() -> char * {
        PathState &p = instance().path;
        if (!file_type && !record) return p.any_file ? &p.last_file[0] : nullptr;
        // ".hea" is cut from a copy: the caller's text is never written into.
        const std::string name = record ? strip_hea(record) : std::string();
        auto file = open_input(file_type ? file_type : "", name);
        if (!file) return nullptr;
        p.file_result = file->name();
        return &p.file_result[0];
    });
}
