// The hall's HTTP side: its routes, its guards (rate limits, the connection cap, origins)
// and a graceful stop.
#pragma once

#include "hall/options.h"

namespace hall {

// Serves until SIGTERM or SIGINT, then finishes the requests in flight; the exit status.
int serve(const Options& options);

}  // namespace hall
