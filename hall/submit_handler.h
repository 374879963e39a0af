// POST /api/games: a recording checked by a verifier of the pool, its finished games stored.
#pragma once

#include <httplib.h>

#include <string>

#include "hall/clock.h"
#include "hall/metrics.h"
#include "hall/options.h"
#include "hall/store.h"
#include "hall/top_cache.h"
#include "hall/verifier.h"
#include "hall/verifier_pool.h"

namespace hall {

class SubmitHandler {
  public:
    SubmitHandler(const Options& o, Store& store, Clock& clock, Metrics& metrics, TopCache& top);
    // client: whom the submission counts against, for the log.
    void answer(const httplib::Request& req, httplib::Response& res, const std::string& client);
    const VerifierPool& verifiers() const { return verifiers_; }

  private:
    const Options& options_;
    Store& store_;
    Clock& clock_;
    Metrics& metrics_;
    TopCache& top_;
    VerifierPool verifiers_;
    CheckLimits limits_;
};

}  // namespace hall
