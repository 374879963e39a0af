#include "hall/deadline_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "hall/connection_pool.h"

namespace hall {
namespace {

using Clock = std::chrono::steady_clock;

int millis(time_t sec, time_t usec) {
    return int(sec * 1000 + usec / 1000);
}

bool wait_for(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        int n = poll(&p, 1, ms < 0 ? 0 : ms);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

void address_of(const sockaddr_storage& a, socklen_t len, std::string& ip, int& port) {
    char host[NI_MAXHOST];
    char serv[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&a), len, host, sizeof host, serv,
                    sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(serv);
    // An IPv4 client of a dual-stack socket is named as IPv4.
    if (ip.rfind("::ffff:", 0) == 0 && ip.find('.') != std::string::npos) ip = ip.substr(7);
}

// The library's socket stream, but every read waits at most until the request's deadline (a
// connection only reads while it reads a request).
class DeadlineStream : public httplib::Stream {
  public:
    DeadlineStream(int fd, int read_ms, int write_ms)
        : fd_(fd), read_ms_(read_ms), write_ms_(write_ms) {}
    void begin_request(Clock::time_point deadline) { deadline_ = deadline; }
    // A read of the request timed out or met the deadline.
    bool cut() const { return cut_; }

    // Past the deadline nothing more is read, even what has come.
    bool is_readable() const override {
        int ms = read_wait();
        bool ready = ms > 0 && wait_for(fd_, POLLIN, ms);
        if (!ready) cut_ = true;
        return ready;
    }
    bool is_writable() const override { return wait_for(fd_, POLLOUT, write_ms_); }
    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) return -1;
        for (;;) {
            ssize_t n = recv(fd_, ptr, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        for (;;) {
            ssize_t n = send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            address_of(a, len, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            address_of(a, len, ip, port);
    }
    socket_t socket() const override { return fd_; }

  private:
    int read_wait() const {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        return int(std::min<long>(read_ms_, left.count()));
    }

    int fd_, read_ms_, write_ms_;
    Clock::time_point deadline_ = Clock::now();
    mutable bool cut_ = false;
};

constexpr char kBusy[] =
    "HTTP/1.1 503 Service Unavailable\r\n"
    "Content-Type: application/json; charset=utf-8\r\n"
    "Retry-After: 1\r\n"
    "Connection: close\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Content-Security-Policy: default-src 'none'\r\n"
    "Content-Length: 62\r\n\r\n"
    "{\"error\":\"the hall has too many connections; try again soon\"}\n";

// Past the cap: the answer at once, then a short drain, so the client reads it rather than a
// reset for the request it is still sending.
void refuse(int fd) {
    send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(fd, SHUT_WR);
    auto until = Clock::now() + std::chrono::milliseconds(200);
    char sink[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0 || !wait_for(fd, POLLIN, int(left.count()))) break;
        if (recv(fd, sink, sizeof sink, 0) <= 0) break;
    }
}

}  // namespace

// Between requests a connection waits at most the keep-alive time, and not past a stop.
bool DeadlineServer::next_request(int fd, int idle_ms) const {
    for (int waited = 0; waited < idle_ms; waited += 100)
        if (svr_sock_ == INVALID_SOCKET)
            return false;
        else if (wait_for(fd, POLLIN, std::min(100, idle_ms - waited)))
            return true;
    return false;
}

bool DeadlineServer::process_and_close_socket(socket_t sock) {
    bool ok = false;
    if (ConnectionPool::refusing()) {
        refuse(sock);
    } else {
        DeadlineStream stream(sock, millis(read_timeout_sec_, read_timeout_usec_),
                              millis(write_timeout_sec_, write_timeout_usec_));
        int idle_ms = int(keep_alive_timeout_sec_ * 1000);
        for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET;
             --left) {
            if (!next_request(sock, idle_ms)) break;
            stream.begin_request(Clock::now() + std::chrono::seconds(deadline_seconds_));
            bool closed = false;
            ok = process_request(stream, left == 1, closed, nullptr);
            // A request cut off ends its connection: what follows would be its rest.
            if (!ok || closed || stream.cut()) break;
        }
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return ok;
}

}  // namespace hall
