// The hall's routes and the guards every request passes: the rate limits, origins, the
// site folder's bounds, the headers of every answer.
#pragma once

#include <httplib.h>

#include <memory>

#include "hall/options.h"

namespace hall {

class Routes {
  public:
    // Opens the store (throws when it cannot).
    explicit Routes(const Options& options);
    ~Routes();
    void install(httplib::Server& svr);

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hall
