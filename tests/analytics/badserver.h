#pragma once
// A misbehaving HTTP server on loopback, as a games API or a probe address meets them in the field: one
// that refuses (nothing listens), resets the connection, answers garbage, accepts and never answers, is
// overloaded (429 with Retry-After), or answers without end. It serves on a thread of its own until
// stopped.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

enum class Answer { Refuse, Reset, Garbage, Hang, Overloaded, Endless, NoContent };

inline const char* Name(Answer b) {
    switch (b) {
        case Answer::Refuse:
            return "refused";
        case Answer::Reset:
            return "reset";
        case Answer::Garbage:
            return "garbage";
        case Answer::Hang:
            return "hung";
        case Answer::Overloaded:
            return "overloaded";
        case Answer::Endless:
            return "endless";
        case Answer::NoContent:
            return "no content";
    }
    return "?";
}

class BadServer {
  public:
    // Binds a free loopback port (or `port`); for Refuse the port is found free and left closed.
    explicit BadServer(Answer b, int port = 0, std::string status = "429 Too Many Requests",
                       std::string retryAfter = "1")
        : _answer(b), _status(std::move(status)), _retryAfter(std::move(retryAfter)) {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
        socklen_t len = sizeof addr;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        if (b == Answer::Refuse) {
            ::close(_fd);  // a port nobody listens on: the kernel answers with a reset
            _fd = -1;
            return;
        }
        ::listen(_fd, 16);
        _thread = std::thread([this] { Serve(); });
    }
    ~BadServer() { Stop(); }
    BadServer(const BadServer&) = delete;
    BadServer& operator=(const BadServer&) = delete;

    int port() const { return _port; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    int requests() const { return _requests; }
    // Closes the listening socket and every connection it holds; the port is free again.
    void Stop() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }

  private:
    void Serve() {
        std::vector<int> held;  // connections a hung server keeps open
        while (!_stop) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            ++_requests;
            switch (_answer) {
                case Answer::Reset: {
                    linger l{1, 0};  // closing with a zero linger sends a reset
                    ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                    ::close(c);
                    break;
                }
                case Answer::Garbage:
                    ReadRequest(c);
                    Send(c, "\x01\x02 not a protocol at all\r\n\r\n\xff\xfe");
                    ::close(c);
                    break;
                case Answer::Hang:
                    held.push_back(c);
                    break;
                case Answer::Overloaded:
                    ReadRequest(c);
                    Send(c, "HTTP/1.1 " + _status + "\r\n" +
                                (_retryAfter.empty() ? "" : "Retry-After: " + _retryAfter + "\r\n") +
                                "Content-Length: 0\r\nConnection: close\r\n\r\n");
                    ::close(c);
                    break;
                case Answer::NoContent:
                    ReadRequest(c);
                    Send(c, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
                    ::close(c);
                    break;
                case Answer::Endless: {
                    // 200 MB of answer, sent as long as the client reads.
                    ReadRequest(c);
                    const long long total = 200ll << 20;
                    Send(c, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(total) + "\r\nConnection: close\r\n\r\n");
                    std::string chunk(64 << 10, ' ');
                    for (long long sent = 0; sent < total && !_stop;
                         sent += static_cast<long long>(chunk.size()))
                        if (!Send(c, chunk)) break;
                    ::close(c);
                    break;
                }
                case Answer::Refuse:
                    ::close(c);
                    break;
            }
        }
        for (int c : held) ::close(c);
    }
    // The request head and as much of its body as its Content-Length says (or what arrives in a moment).
    static void ReadRequest(int c) {
        std::string in;
        char buf[4096];
        size_t want = std::string::npos;
        while (want == std::string::npos || in.size() < want) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) return;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, size_t(n));
            if (want == std::string::npos) {
                size_t end = in.find("\r\n\r\n");
                if (end == std::string::npos) continue;
                size_t length = 0;
                for (const char* h : {"Content-Length:", "content-length:"})
                    if (size_t at = in.find(h); at != std::string::npos && at < end)
                        length = std::stoul(in.substr(at + 15));
                want = end + 4 + length;
            }
        }
    }
    static bool Send(int c, const std::string& s) {
        size_t off = 0;
        while (off < s.size()) {
            ssize_t n = ::send(c, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += size_t(n);
        }
        return true;
    }

    Answer _answer;
    std::string _status, _retryAfter;
    int _fd = -1;
    int _port = -1;
    std::thread _thread;
    std::atomic<bool> _stop{false};
    std::atomic<int> _requests{0};
};

}  // namespace testnet
