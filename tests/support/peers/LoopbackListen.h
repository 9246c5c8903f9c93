#pragma once
// Opens an acceptor on 127.0.0.1 (port 0: an ephemeral one) and returns the
// bound port; throws std::runtime_error naming `who` when it cannot listen.
// For the local servers and test peers only (Boost headers).

#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace peers {

inline std::uint16_t ListenOnLoopback(boost::asio::ip::tcp::acceptor& acceptor, std::uint16_t port,
                                      const std::string& who) {
    namespace asio = boost::asio;
    boost::system::error_code ec;
    asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error(who + ": cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
    return acceptor.local_endpoint().port();
}

}  // namespace peers
