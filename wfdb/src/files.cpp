#include "files.hpp"

#include "edf.hpp"
#include "instance.hpp"

#include <wfdb/wfdb.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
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
        if (fd_ < 0 || failed_) return false;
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
        if (fd_ < 0 || failed_) return false;
        bool ok = raw_write(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

    bool close() override {
        if (fd_ < 0) return !failed_;
        bool ok = flush() && !failed_;
        if (owned_ && ::close(fd_) != 0) {
            if (error_ == 0) error_ = errno;
            ok = false;
        }
        fd_ = -1;
        if (!ok) failed_ = true;
        return ok;
    }

    bool failed() const override { return failed_; }
    int error_number() const override { return error_; }
    uint64_t durable_bytes() const override { return durable_; }
    bool cut(uint64_t bytes) override {
        buffer_.clear();
        struct stat st;
        if (fd_ < 0 || !owned_ || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
            bytes > static_cast<uint64_t>(INT64_MAX) || ::ftruncate(fd_, static_cast<off_t>(bytes)) != 0)
            return false;
        if (durable_ > bytes) durable_ = bytes;
        return true;
    }
    int descriptor() const { return fd_; }
    // Drops what is buffered and closes without writing it.
    void abandon() {
        buffer_.clear();
        if (fd_ >= 0 && owned_) ::close(fd_);
        fd_ = -1;
    }
    void set_name(std::string name) { name_ = std::move(name); }
    // Marks the file failed with `error` (a failure outside its own calls).
    void fail_with(int error) {
        if (error_ == 0) error_ = error;
        failed_ = true;
    }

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

// A candidate name that is never opened: one containing "..".
bool refused_candidate(const std::string &name) { return name.find("..") != std::string::npos; }

// One candidate name: refused (see above), else opened locally or through the
// network.
std::unique_ptr<InputFile> try_candidate(const std::string &name, size_t buffer_bytes) {
    note_built(name);
    if (refused_candidate(name)) return nullptr;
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

// A replacement written in place (devices, pipes): commit only flushes.
class InPlace final : public ReplacementFile {
public:
    InPlace(int fd, std::string name) : file_(fd, std::move(name), true) {}
    bool write(const void *data, size_t n) override { return file_.write(data, n); }
    bool flush() override { return file_.flush(); }
    bool close() override { return file_.close(); }
    const std::string &name() const override { return file_.name(); }
    bool failed() const override { return file_.failed(); }
    int error_number() const override { return file_.error_number(); }
    uint64_t durable_bytes() const override { return file_.durable_bytes(); }
    bool commit() override { return file_.flush(); }

private:
    LocalOutput file_;
};

// The temporary file of a replacement, renamed over its target at commit.
class Replacement final : public ReplacementFile {
public:
    Replacement(int fd, std::string temp, std::string target, std::string name)
        : file_(fd, name, true), temp_(std::move(temp)), target_(std::move(target)) {}
    ~Replacement() override {
        if (!committed_) discard();
    }
    bool write(const void *data, size_t n) override { return file_.write(data, n); }
    bool flush() override { return file_.flush(); }
    bool rewrite(uint64_t offset, const void *data, size_t n) override { return file_.rewrite(offset, data, n); }
    bool close() override {
        if (committed_) return file_.close();
        discard();
        return false;
    }
    const std::string &name() const override { return file_.name(); }
    bool failed() const override { return file_.failed(); }
    int error_number() const override { return file_.error_number(); }
    uint64_t durable_bytes() const override { return file_.durable_bytes(); }

    bool commit() override {
        if (committed_) return !file_.failed();
        if (file_.descriptor() < 0 || !file_.flush()) {
            discard();
            return false;
        }
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            file_.fail_with(errno);
            discard();
            return false;
        }
        committed_ = true;
        return true;
    }

private:
    void discard() {
        if (temp_.empty()) return;
        file_.abandon();
        ::unlink(temp_.c_str());
        temp_.clear();
    }

    LocalOutput file_;
    std::string temp_, target_;
    bool committed_ = false;
};

}  // namespace

namespace {

constexpr size_t most_homes = 16;

std::string folder_of(const std::string &file_name) {
    size_t slash = file_name.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? "/" : file_name.substr(0, slash);
}

std::string in_folder(const std::string &folder, const std::string &name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string without_folder(const std::string &name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void note_home(const std::string &record, const std::string &header_file) {
    std::vector<RecordHome> &homes = instance().path.homes;
    for (size_t i = 0; i < homes.size(); ++i)
        if (homes[i].record == record) {
            homes.erase(homes.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    RecordHome h;
    h.record = record;
    h.folder = folder_of(header_file);
    h.remote = is_url(header_file);
    homes.insert(homes.begin(), std::move(h));
    if (homes.size() > most_homes) homes.pop_back();
}

// The record whose header was found under `record`; with `by_base_name`,
// for a name without a folder (getinfo's current record) also the latest
// record of that name.
const RecordHome *known_home(const std::string &record, bool by_base_name) {
    const std::vector<RecordHome> &homes = instance().path.homes;
    for (const RecordHome &h : homes)
        if (h.record == record) return &h;
    if (by_base_name && record.find('/') == std::string::npos && !homes.empty() &&
        without_folder(homes.front().record) == record)
        return &homes.front();
    return nullptr;
}

// Only a file that try_candidate would open can be a record's home.
bool is_regular_file(const std::string &name) {
    struct stat st;
    return !refused_candidate(name) && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The home of the record a file belongs to. A header on this machine wins
// over one found at an address: the local components are looked through for
// it (names only, nothing opened, no address contacted). Null when the
// record's header is found nowhere local and was never fetched.
const RecordHome *record_home(const std::string &record) {
    const RecordHome *h = known_home(record, true);
    if (h && !h->remote) return h;
    // An EDF recording is its own header.
    const std::string header = is_edf_name(record) ? record : record + ".hea";
    const std::string &current = instance().record.current_record;
    for (const std::string &component : instance().path.search) {
        if (is_url(component)) continue;
        std::string candidate = component_prefix(component, current) + header;
        if (is_regular_file(candidate)) {
            note_home(record, candidate);
            return &instance().path.homes.front();
        }
    }
    return h;
}

// Looks `name` up (and its alternate, when it differs): first in the home's
// folder as `home_name`, then along the search list in order, leaving out
// candidates already tried and, when `local_only`, the remote components.
std::unique_ptr<InputFile> search_path(const std::string &name, const std::string &alternate,
                                       const RecordHome *home, const std::string &home_name,
                                       const std::string &home_alternate, bool local_only,
                                       size_t buffer_bytes) {
    std::unique_ptr<InputFile> file;
    std::vector<std::string> tried;
    auto attempt = [&](const std::string &candidate) {
        if (file) return;
        if (std::find(tried.begin(), tried.end(), candidate) != tried.end()) {
            note_built(candidate);  // wfdbfile(NULL, NULL) names the last one, as it would be
            return;
        }
        tried.push_back(candidate);
        file = try_candidate(candidate, buffer_bytes);
    };
    const bool has_alternate = alternate != name;
    if (home) {
        attempt(in_folder(home->folder, home_name));
        if (has_alternate) attempt(in_folder(home->folder, home_alternate));
    }
    // A copy: a successful open changes the search list.
    const std::vector<std::string> search = instance().path.search;
    const std::string &current = instance().record.current_record;
    for (size_t i = 0; !file && i < search.size(); ++i) {
        if (local_only && is_url(search[i])) continue;
        std::string prefix = component_prefix(search[i], current);
        attempt(prefix + name);
        if (has_alternate) attempt(prefix + alternate);
    }
    return file;
}

bool is_direct_address(const std::string &name) {
    return name.compare(0, 7, "http://") == 0 || name.compare(0, 8, "https://") == 0;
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
    if (is_direct_address(record)) {
        file = try_candidate(name, buffer_bytes);
        if (!file && has_alternate) file = try_candidate(alternate, buffer_bytes);
    }
    // Annotation and info files belong to a record: looked up beside its
    // header, and never at an address when that header is local. A header
    // read again is looked for where it was found first (the path after it,
    // in case it went away).
    const RecordHome *home = nullptr;
    bool local_only = false;
    if (!file && !type.empty() && !is_url(record)) {
        home = type == "hea" ? known_home(record, false) : record_home(record);
        local_only = home && !home->remote && type != "hea";
    }
    if (!file) {
        const std::string base = without_folder(record);
        file = search_path(name, alternate, home, join(base, type), base + "." + type.substr(0, 3),
                           local_only, buffer_bytes);
    }
    if (!file) return nullptr;
    if (type == "hea") note_home(record, file->name());
    path_note_found(file->name());
    return file;
}

std::unique_ptr<InputFile> open_signal_file(const std::string &name, size_t buffer_bytes,
                                            const std::string &header_file) {
    if (name == "-") {
        report("isigopen: a header may not name standard input ('-') as a signal file\n");
        return nullptr;
    }
    if (header_file.empty() || name.empty() || name[0] == '/' || is_url(name))
        return open_input("", name, buffer_bytes);
    path_ensure();
    RecordHome home;
    home.folder = folder_of(header_file);
    home.remote = is_url(header_file);
    std::unique_ptr<InputFile> file = search_path(name, name, &home, name, name, !home.remote, buffer_bytes);
    if (file) path_note_found(file->name());
    return file;
}

std::unique_ptr<InputFile> open_segment_header(const std::string &segment,
                                               const std::string &master_file) {
    if (master_file.empty() || segment.empty() || segment[0] == '/' || is_url(segment))
        return open_input("hea", segment);
    path_ensure();
    RecordHome home;
    home.folder = folder_of(master_file);
    home.remote = is_url(master_file);
    const std::string name = join(segment, "hea");
    std::unique_ptr<InputFile> file = search_path(name, name, &home, name, name, !home.remote, 0);
    if (!file) return nullptr;
    note_home(segment, file->name());
    path_note_found(file->name());
    return file;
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

std::unique_ptr<ReplacementFile> open_replacement(const std::string &type_in, const std::string &record_in) {
    std::string type, record;
    if (!file_name_parts(type_in, record_in, type, record)) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string name = join(record, type);
    note_built(name);
    if (record == "-" || is_url(name)) {
        errno = EINVAL;
        return nullptr;
    }
    // The file a link names is replaced, so the link keeps working; a link
    // to nothing is refused rather than guessed at.
    std::string target = name;
    struct stat st;
    bool exists = ::lstat(name.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        char *real = ::realpath(name.c_str(), nullptr);
        if (!real) return nullptr;
        target = real;
        std::free(real);
        exists = ::stat(target.c_str(), &st) == 0;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or pipe is written in place: renaming over it would
        // replace the node itself, and no reader races on it as on a file.
        int fd;
        do {
            fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return nullptr;
        return std::make_unique<InPlace>(fd, name);
    }
    if (exists && ::access(target.c_str(), W_OK) != 0) return nullptr;
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    unsigned long &made = instance().files.replacements;
    int fd = -1;
    std::string temp;
    bool folders_made = false;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "." + base + "." + std::to_string(static_cast<long>(::getpid())) + "-" +
               std::to_string(++made) + ".tmp";
        do {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) break;
        if (errno == ENOENT && !folders_made) {
            folders_made = true;
            if (make_parent_folders(temp)) continue;
        }
        if (errno != EEXIST) break;
    }
    if (fd < 0 && exists && (errno == EACCES || errno == EPERM)) {
        // A folder that takes no new file, around a file that may be
        // written: rewritten in place, as a file there always was.
        do {
            fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return nullptr;
        return std::make_unique<InPlace>(fd, name);
    }
    if (fd < 0) return nullptr;
    if (exists) {
        // The old file's mode and, where allowed, its owner.
        (void)!::fchown(fd, st.st_uid, st.st_gid);
        (void)!::fchmod(fd, st.st_mode & 07777);
    }
    return std::make_unique<Replacement>(fd, temp, target, name);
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
