#include "hall/server.h"

#include <signal.h>
#include <sys/socket.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "hall/answers.h"
#include "hall/connection_pool.h"
#include "hall/deadline_server.h"
#include "hall/routes.h"
#include "hall/submission.h"

namespace hall {

int serve(const Options& options) {
    // The signals are taken by one thread of their own; every other thread keeps them blocked.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Under a file-size limit (LimitFSIZE=, say) a write past it fails like a full disk, and
    // the submission is answered 503, instead of the hall being killed in the middle.
    signal(SIGXFSZ, SIG_IGN);

    std::unique_ptr<Routes> routes;
    try {
        routes = std::make_unique<Routes>(options);
    } catch (const std::exception& e) {
        log_line(std::string("cannot open the store: ") + e.what());
        return 1;
    }
    DeadlineServer svr;
    std::size_t threads = std::size_t(options.threads);
    std::size_t cap = std::size_t(options.max_connections);
    svr.new_task_queue = [threads, cap] { return new ConnectionPool(threads, cap); };
    svr.set_request_deadline(options.timeout_seconds);
    svr.set_read_timeout(options.timeout_seconds, 0);
    svr.set_write_timeout(options.timeout_seconds, 0);
    svr.set_keep_alive_timeout(2);
    svr.set_keep_alive_max_count(100);
    svr.set_payload_max_length(kMaxRecording);
    routes->install(svr);

    // The library listens with a backlog of 5, which drops the connections of a burst of
    // clients into the kernel's seconds-long retries: the socket is noted as it is made and
    // given a longer backlog once it listens.
    int listen_fd = -1;
    svr.set_socket_options([&listen_fd](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listen_fd = sock;
    });
    // Port 0: any free one (the tests' way), printed below.
    int port = options.port;
    if (port == 0)
        port = svr.bind_to_any_port(options.host);
    else if (!svr.bind_to_port(options.host, port))
        port = -1;
    if (port <= 0) {
        log_line("cannot listen on " + options.host + ":" + std::to_string(options.port));
        return 1;
    }
    if (listen_fd >= 0) ::listen(listen_fd, 1024);
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stop_signals, &sig);
        log_line("stopping: finishing the requests in flight");
        svr.stop();
    });
    std::printf("bloxen-hall %s listening on http://%s:%d/ (store %s)\n", BLOXEN_VERSION,
                options.host.c_str(), port,
                options.db.rfind("postgres", 0) == 0 ? "postgresql" : options.db.c_str());
    std::fflush(stdout);
    bool ok = svr.listen_after_bind();
    if (!ok && svr.is_running()) log_line("the server stopped");
    // The stopper is still waiting when listening failed by itself: wake it.
    if (stopper.joinable()) {
        kill(getpid(), SIGTERM);
        stopper.join();
    }
    return 0;
}

}  // namespace hall
