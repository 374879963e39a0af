// Which client a request counts against: the peer's address, or behind the hall's own proxy
// the hop that proxy added; IPv6 clients by their /64, as one host gets a whole one.
#pragma once

#include <optional>
#include <string>

namespace hall {

// The address in its one written form (IPv4-mapped IPv6 as IPv4), or none when it is not one.
std::optional<std::string> normal_address(const std::string& text);

// peer: the connection's address; forwarded_for: the last X-Forwarded-For header, taken only
// when the peer is trusted_proxy (empty: none is).
std::string client_of(const std::string& peer, const std::string& forwarded_for,
                      const std::string& trusted_proxy);

}  // namespace hall
