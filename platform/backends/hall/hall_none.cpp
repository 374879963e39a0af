// The Windows program sends to no hall: it says so, and the games stay on the machine.
#include <cstdio>

#include "platform/backends/hall/hall_backend.h"
#include "platform/backends/hall/hall_send.h"

namespace hall_client {

Answer send(const std::string&, const std::string&, const std::string&) {
    return {Answer::Kind::NotSent, "this build sends to no hall"};
}

}  // namespace hall_client

std::unique_ptr<Backend> make_hall_sender(std::unique_ptr<Backend> window, std::string,
                                          std::string) {
    std::fputs("bloxen: this build sends to no hall; the games are not sent\n", stderr);
    return window;
}
