/*
 * Holds what transports have in common: the receive buffer, the checked server address and the
 * state report.
 */
#include "netfw/SocketBase.h"

#include <arpa/inet.h>

#include <stdexcept>

SocketBase::SocketBase() : m_readData(c_readBufferSize) {}

bool IsIPv4Literal(const std::string& text) {
    in_addr a{};
    // inet_pton returns 1 only for a full dotted address, so "localhost" gives false; no name is
    // looked up.
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

void SocketBase::SetIPAddress(const std::string& ip, int32_t port) {
    // Checked before anything is stored, so a rejected address leaves the previous server in
    // place.
    if (!IsIPv4Literal(ip)) throw std::invalid_argument("An invalid IP address was specified.");
    m_IPaddress = ip;
    m_port = port;
    endPoint = NetEndPoint{ip, port};
}

void SocketBase::ReportState(NetworkState state) {
    if (m_connectStatusCallback) m_connectStatusCallback(state);
}
