#pragma once
// Host-name resolution for the IPv4 transports. Any thread.

#include <string>
#include <vector>

namespace netaddress {

// The IPv4 addresses of `host` in the resolver's order; throws
// std::runtime_error with the resolver's text when it fails or finds none.
std::vector<std::string> ResolveIPv4(const std::string& host);

}  // namespace netaddress
