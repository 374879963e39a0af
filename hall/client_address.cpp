/*
 * Reduces a connection's addresses to one text key per client. The peer is normalised first,
 * replaced by the last forwarded hop if it is the trusted proxy, and an IPv6 result is then cut to
 * its network half.
 */
#include "hall/client_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace hall {
namespace {

std::string trimmed(const std::string& text) {
    std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos) return "";
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

}  // namespace

std::optional<std::string> normal_address(const std::string& text) {
    char out[INET6_ADDRSTRLEN];
    in_addr v4;
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
    in6_addr v6;
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return std::nullopt;
    // The IPv4 address sits in the last 4 of the 16 bytes. Without this step one client could have
    // two spellings.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        return inet_ntop(AF_INET, &v4, out, sizeof out);
    }
    return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

std::string client_of(const std::string& peer, const std::string& forwarded_for,
                      const std::string& trusted_proxy) {
    std::string client = normal_address(peer).value_or(peer);
    // The comparison is on normalised text, so trusted_proxy must be in that form too.
    if (!trusted_proxy.empty() && client == trusted_proxy && !forwarded_for.empty()) {
        // The proxy appends the address it saw; the hops before it are the client's to write.
        std::size_t comma = forwarded_for.rfind(',');
        std::string hop =
            trimmed(comma == std::string::npos ? forwarded_for : forwarded_for.substr(comma + 1));
        // A hop that is no address leaves the proxy's own address as the client.
        if (auto address = normal_address(hop)) client = *address;
    }
    in6_addr v6;
    // IPv4 and unparsable peers are returned unchanged.
    if (inet_pton(AF_INET6, client.c_str(), &v6) != 1) return client;
    std::memset(v6.s6_addr + 8, 0, 8);
    char out[INET6_ADDRSTRLEN];
    return std::string(inet_ntop(AF_INET6, &v6, out, sizeof out)) + "/64";
}

}  // namespace hall
