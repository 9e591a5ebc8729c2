// The parts of the loopback HTTP servers that the remote-file tests start:
// a listening socket on 127.0.0.1, a bounded accept loop, a request's head
// and its header values.
#pragma once

#include <atomic>
#include <cctype>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loopback_http {

// A socket bound to 127.0.0.1 at a free port (stored in `port`), not yet
// listening (a port that refuses, or one whose backlog a test fills), or -1.
inline int bind_loopback(int &port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// A socket listening on 127.0.0.1 at a free port, or -1.
inline int listen_on_loopback(int &port) {
    int fd = bind_loopback(port);
    if (fd >= 0 && ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Serves connections one at a time until `stop` is set or `most` have been
// served: a test's server never outlives it, whatever the client does.
template <class Serve>
void accept_connections(int fd, const std::atomic<bool> &stop, int most, Serve serve) {
    for (int served = 0; !stop && served < most;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int c = ::accept(fd, nullptr, nullptr);
        if (c < 0) continue;
        serve(c);
        ::close(c);
        ++served;
    }
}

// The request line and headers (up to the blank line, at most 16 KiB, 5 s of
// silence at most); false when the client sent no whole head.
inline bool read_head(int c, std::string &head) {
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) return false;
        head.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// Sends all of p[0, n); false when the client went away.
inline bool send_all(int c, const char *p, size_t n) {
    while (n > 0) {
        ssize_t k = ::send(c, p, n, MSG_NOSIGNAL);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// The value of header `name` (lower case) in a request head, '' if absent.
inline std::string header_value(const std::string &head, const char *name) {
    std::string lower = head;
    for (char &ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string key = std::string("\r\n") + name + ":";
    size_t at = lower.find(key);
    if (at == std::string::npos) return "";
    size_t start = at + key.size();
    while (start < head.size() && head[start] == ' ') ++start;
    return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace loopback_http
