#include "hall/top_cache.h"

#include <cstdio>

#include "hall/answers.h"

namespace hall {
namespace {

using nlohmann::json;

// An ETag from the body: FNV-1a, enough to tell two tables apart.
std::string etag_of(const std::string& body) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : body) h = (h ^ c) * 1099511628211ull;
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace

void TopCache::answer(const httplib::Request& req, httplib::Response& res) {
    auto period = period_of(req.get_param_value("period"));
    int limit = 100;
    if (req.has_param("limit")) {
        auto n = id_of(req.get_param_value("limit"));
        if (!n || *n > 100) return error(res, 400, "limit must be 1 to 100");
        limit = int(*n);
    }
    if (!period) return error(res, 400, "period must be all, day, week or challenge");
    auto [body, etag] = made(*period, limit);
    res.set_header("ETag", etag);
    res.set_header("Cache-Control", "max-age=5");
    if (req.get_header_value("If-None-Match") == etag) {
        res.status = 304;
        return;
    }
    res.set_content(body, kJson);
}

// The tables are read far more often than they change: each is made again only after a
// submission to this hall, or a second on (for what other halls of the store took).
std::pair<std::string, std::string> TopCache::made(Period period, int limit) {
    // The day is part of the key: a table of the day ends with it.
    std::int64_t now_ms = clock_.now_ms();
    std::string key =
        std::string(period_name(period)) + "/" + std::to_string(limit) + "/" + utc_day(now_ms);
    auto now = std::chrono::steady_clock::now();
    long generation = generation_.load();
    {
        std::lock_guard lock(mutex_);
        auto it = tables_.find(key);
        if (it != tables_.end() && it->second.generation == generation &&
            now - it->second.made < std::chrono::seconds(1))
            return {it->second.body, it->second.etag};
    }
    json entries = json::array();
    for (const Entry& e : store_.top(period, limit, -1, now_ms)) entries.push_back(entry_json(e));
    std::string body = json{{"period", period_name(period)}, {"entries", entries}}.dump() + "\n";
    std::string etag = etag_of(body);
    std::lock_guard lock(mutex_);
    tables_[key] = {body, etag, now, generation};
    return {body, etag};
}

}  // namespace hall
