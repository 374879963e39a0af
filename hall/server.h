// The hall's HTTP side: listening with its workers and the connection cap, and a graceful
// stop.
#pragma once

#include "hall/options.h"

namespace hall {

// Serves until SIGTERM or SIGINT, then finishes the requests in flight; the exit status.
int serve(const Options& options);

}  // namespace hall
