// The HTTP server with a deadline on each whole request: the library's read timeout counts
// each read alone, so a client sending a byte now and then would hold its worker for ever.
// Past the connection cap it answers 503 without reading the request at all.
#pragma once

#include <httplib.h>

namespace hall {

class DeadlineServer : public httplib::Server {
  public:
    // A request not read whole within this many seconds of its first byte is dropped.
    void set_request_deadline(int seconds) { deadline_seconds_ = seconds; }

  private:
    bool process_and_close_socket(socket_t sock) override;
    bool next_request(int fd, int idle_ms) const;

    int deadline_seconds_ = 10;
};

}  // namespace hall
