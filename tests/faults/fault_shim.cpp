// I/O fault injection for tests: interposes the libc calls through which the
// library reaches its files (open, read, write, pwrite, fsync, fdatasync,
// close, rename and stdio's fopen, fread, fwrite, fflush, fclose), counts
// those on files inside one folder and fails a chosen one. Loaded with
// LD_PRELOAD, or linked into a test program (which then comes first in the
// symbol lookup just the same).
//
//   VORD_FAULT_DIR  the folder whose files count (nothing counts without it)
//   VORD_FAULT      <kind>:<k>:<error>  fail the k-th call (from 1) of <kind>
//                   (open, read, write, flush, close, rename) with ENOSPC,
//                   EIO or EACCES; <error> "short" writes half of the k-th
//                   write and fails every later write with ENOSPC, as a disk
//                   that fills up does.
//
// A program linked with it calls vord_fault_reset() after changing the
// environment, vord_fault_calls(kind) for the calls counted so far and
// vord_fault_injected() for the calls failed.
#include "fault_shim.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *const kKindNames[VORD_FAULT_KINDS] = {"open", "read", "write", "flush", "close", "rename"};

constexpr int kMaxFd = 4096;

struct State {
    bool configured = false;
    char dir[4096] = "";
    size_t dir_len = 0;
    int kind = -1;
    unsigned long k = 0;
    int error = 0;
    bool disk_full = false;  // "short": after the k-th write, every write fails
    bool full_now = false;
    unsigned long calls[VORD_FAULT_KINDS] = {};
    unsigned long injected = 0;
    bool tracked[kMaxFd] = {};
};

State &state() {
    static State s;
    return s;
}

void configure() {
    State &s = state();
    bool keep_tracked[kMaxFd];
    std::memcpy(keep_tracked, s.tracked, sizeof keep_tracked);
    s = State();
    std::memcpy(s.tracked, keep_tracked, sizeof keep_tracked);  // open files stay known
    s.configured = true;
    const char *dir = std::getenv("VORD_FAULT_DIR");
    if (dir && *dir && std::strlen(dir) < sizeof s.dir - 1) {
        std::strcpy(s.dir, dir);
        s.dir_len = std::strlen(s.dir);
        while (s.dir_len > 1 && s.dir[s.dir_len - 1] == '/') s.dir[--s.dir_len] = '\0';
    }
    const char *setting = std::getenv("VORD_FAULT");
    if (!setting || !*setting) return;
    char kind[16] = "", error[16] = "";
    unsigned long k = 0;
    if (std::sscanf(setting, "%15[a-z]:%lu:%15[A-Za-z]", kind, &k, error) != 3 || k == 0) return;
    for (int i = 0; i < VORD_FAULT_KINDS; ++i)
        if (std::strcmp(kind, kKindNames[i]) == 0) s.kind = i;
    if (std::strcmp(error, "ENOSPC") == 0) s.error = ENOSPC;
    else if (std::strcmp(error, "EIO") == 0) s.error = EIO;
    else if (std::strcmp(error, "EACCES") == 0) s.error = EACCES;
    else if (std::strcmp(error, "short") == 0 && s.kind == VORD_FAULT_WRITE) {
        s.error = ENOSPC;
        s.disk_full = true;
    }
    if (s.error == 0) s.kind = -1;
    s.k = k;
}

State &ready() {
    State &s = state();
    if (!s.configured) configure();
    return s;
}

bool inside(const char *path) {
    State &s = ready();
    if (s.dir_len == 0 || !path) return false;
    char buf[8192];
    const char *full = path;
    if (path[0] != '/') {
        if (!getcwd(buf, sizeof buf - 1)) return false;
        size_t n = std::strlen(buf);
        if (n + 1 + std::strlen(path) >= sizeof buf) return false;
        buf[n] = '/';
        std::strcpy(buf + n + 1, path);
        full = buf;
    }
    return std::strncmp(full, s.dir, s.dir_len) == 0 && (full[s.dir_len] == '/' || full[s.dir_len] == '\0');
}

bool tracked(int fd) { return fd >= 0 && fd < kMaxFd && ready().tracked[fd]; }

void track(int fd, bool on) {
    if (fd >= 0 && fd < kMaxFd) ready().tracked[fd] = on;
}

// Counts one call of `kind`; returns the error to fail it with, or 0.
int count(int kind) {
    State &s = ready();
    unsigned long n = ++s.calls[kind];
    if (kind == s.kind && n == s.k) {
        ++s.injected;
        return s.error;
    }
    return 0;
}

template <class F>
F real(const char *name) {
    void *p = dlsym(RTLD_NEXT, name);
    if (!p) {
        static const char msg[] = "fault shim: a libc function is missing\n";
        (void)!::write(2, msg, sizeof msg - 1);
        std::abort();
    }
    return reinterpret_cast<F>(p);
}

#define REAL(name) static auto real_##name = real<decltype(&::name)>(#name)

// A write counted on a tracked file: the injected error, a short write on
// the disk that fills up, or the real call.
template <class Call>
ssize_t counted_write(size_t n, Call call) {
    State &s = ready();
    if (s.full_now) {
        ++s.calls[VORD_FAULT_WRITE];
        ++s.injected;
        errno = ENOSPC;
        return -1;
    }
    if (int e = count(VORD_FAULT_WRITE)) {
        if (s.disk_full) {
            s.full_now = true;
            if (n > 1) return call(n / 2);
        }
        errno = e;
        return -1;
    }
    return call(n);
}

}  // namespace

extern "C" {

void vord_fault_reset(void) {
    configure();
}

unsigned long vord_fault_calls(int kind) {
    return kind >= 0 && kind < VORD_FAULT_KINDS ? ready().calls[kind] : 0;
}

unsigned long vord_fault_injected(void) { return ready().injected; }

int vord_fault_open_files(void) {
    int n = 0;
    for (bool t : ready().tracked) n += t;
    return n;
}

const char *vord_fault_kind_name(int kind) {
    return kind >= 0 && kind < VORD_FAULT_KINDS ? kKindNames[kind] : "?";
}

int open(const char *path, int flags, ...) {
    REAL(open);
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    const bool in = inside(path);
    if (in) {
        if (int e = count(VORD_FAULT_OPEN)) {
            errno = e;
            return -1;
        }
    }
    int fd = real_open(path, flags, mode);
    if (in && fd >= 0) track(fd, true);
    return fd;
}

// One function on 64-bit Linux, where off_t is 64 bits already.
int open64(const char *path, int flags, ...) __attribute__((alias("open")));

ssize_t read(int fd, void *buf, size_t n) {
    REAL(read);
    if (tracked(fd)) {
        if (int e = count(VORD_FAULT_READ)) {
            errno = e;
            return -1;
        }
    }
    return real_read(fd, buf, n);
}

ssize_t write(int fd, const void *buf, size_t n) {
    REAL(write);
    if (!tracked(fd)) return real_write(fd, buf, n);
    return counted_write(n, [&](size_t m) { return real_write(fd, buf, m); });
}

ssize_t pwrite(int fd, const void *buf, size_t n, off_t offset) {
    REAL(pwrite);
    if (!tracked(fd)) return real_pwrite(fd, buf, n, offset);
    return counted_write(n, [&](size_t m) { return real_pwrite(fd, buf, m, offset); });
}

ssize_t pwrite64(int fd, const void *buf, size_t n, off_t offset) { return pwrite(fd, buf, n, offset); }

// A flush of a tracked descriptor, failed when it is the one chosen.
static int counted_flush(int fd, int (*flush)(int)) {
    if (tracked(fd)) {
        if (int e = count(VORD_FAULT_FLUSH)) {
            errno = e;
            return -1;
        }
    }
    return flush(fd);
}

int fsync(int fd) {
    REAL(fsync);
    return counted_flush(fd, real_fsync);
}

int fdatasync(int fd) {
    REAL(fdatasync);
    return counted_flush(fd, real_fdatasync);
}

int close(int fd) {
    REAL(close);
    if (!tracked(fd)) return real_close(fd);
    track(fd, false);
    int e = count(VORD_FAULT_CLOSE);
    int rc = real_close(fd);  // the descriptor is gone even when close fails
    if (e) {
        errno = e;
        return -1;
    }
    return rc;
}

int rename(const char *from, const char *to) {
    REAL(rename);
    if (inside(to) || inside(from)) {
        if (int e = count(VORD_FAULT_RENAME)) {
            errno = e;
            return -1;
        }
    }
    return real_rename(from, to);
}

FILE *fopen(const char *path, const char *mode) {
    REAL(fopen);
    const bool in = inside(path);
    if (in) {
        if (int e = count(VORD_FAULT_OPEN)) {
            errno = e;
            return nullptr;
        }
    }
    FILE *f = real_fopen(path, mode);
    if (in && f) track(fileno(f), true);
    return f;
}

FILE *fopen64(const char *path, const char *mode) { return fopen(path, mode); }

size_t fread(void *buf, size_t size, size_t n, FILE *f) {
    REAL(fread);
    if (f && tracked(fileno(f))) {
        if (int e = count(VORD_FAULT_READ)) {
            errno = e;
            f->_flags |= 0x20;  // _IO_ERR_SEEN: ferror() tells it
            return 0;
        }
    }
    return real_fread(buf, size, n, f);
}

size_t fwrite(const void *buf, size_t size, size_t n, FILE *f) {
    REAL(fwrite);
    if (f && tracked(fileno(f))) {
        if (int e = count(VORD_FAULT_WRITE)) {
            errno = e;
            f->_flags |= 0x20;
            return 0;
        }
    }
    return real_fwrite(buf, size, n, f);
}

int fflush(FILE *f) {
    REAL(fflush);
    if (f && tracked(fileno(f))) {
        if (int e = count(VORD_FAULT_FLUSH)) {
            errno = e;
            return EOF;
        }
    }
    return real_fflush(f);
}

int fclose(FILE *f) {
    REAL(fclose);
    if (!f || !tracked(fileno(f))) return real_fclose(f);
    track(fileno(f), false);
    int e = count(VORD_FAULT_CLOSE);
    int rc = real_fclose(f);
    if (e) {
        errno = e;
        return EOF;
    }
    return rc;
}

}  // extern "C"
