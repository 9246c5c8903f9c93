/*
 * Turns a host name into distinct IPv4 texts through getaddrinfo, and throws instead of returning
 * an empty list.
 */
#include "netfw/NetAddress.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <stdexcept>

namespace netaddress {

std::vector<std::string> ResolveIPv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;  // the sockets are IPv4 only
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &res);
    if (rc != 0) throw std::runtime_error(std::string("No such host is known: ") + gai_strerror(rc));
    std::vector<std::string> out;
    for (addrinfo* p = res; p; p = p->ai_next) {
        if (p->ai_family != AF_INET) continue;
        char buf[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr, buf, sizeof buf);
        if (std::find(out.begin(), out.end(), buf) == out.end()) out.emplace_back(buf);
    }
    // The texts are copies, so the list can go now, ahead of the throw below that would otherwise
    // leak it.
    freeaddrinfo(res);
    if (out.empty()) throw std::runtime_error("No such host is known: " + host);
    return out;
}

}  // namespace netaddress
