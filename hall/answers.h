// The hall's JSON answers, and the parameters its routes share.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "hall/store.h"

namespace hall {

inline constexpr const char* kJson = "application/json; charset=utf-8";

void log_line(const std::string& line);
// {"error": reason} with the status.
void error(httplib::Response& res, int status, const std::string& reason);
void reply(httplib::Response& res, int status, const nlohmann::json& body);

nlohmann::json entry_json(const Entry& e);
// The entries of a submission, with their ranks.
nlohmann::json entries_json(const std::vector<RankedEntry>& entries);

std::optional<Period> period_of(const std::string& text);
const char* period_name(Period p);
// A positive decimal number, whole.
std::optional<std::int64_t> id_of(const std::string& text);

}  // namespace hall
