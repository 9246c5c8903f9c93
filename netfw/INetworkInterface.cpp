/*
 * Forwards connection calls to the owned transport and does nothing without one. Both sends are
 * empty here, so a message layer overrides the ones it supports.
 */
#include "netfw/INetworkInterface.h"

void INetworkInterface::Dispose() {
    // The transport's threads stop before the callback they call goes.
    if (m_socketService) {
        m_socketService->Dispose();
        // Drops only this object's share of the transport; from here on the forwarding calls do
        // nothing and GetIPAddress gives a default end point.
        m_socketService.reset();
    }
    m_messageCallBack = nullptr;
}

NetEndPoint INetworkInterface::GetIPAddress() { return m_socketService ? m_socketService->endPoint : NetEndPoint{}; }

void INetworkInterface::SetIPAddress(const std::string& ip, int32_t port) {
    if (m_socketService) m_socketService->SetIPAddress(ip, port);
}

void INetworkInterface::Connect() {
    if (m_socketService) m_socketService->Connect();
}

void INetworkInterface::Close() {
    if (m_socketService) m_socketService->Close();
}

void INetworkInterface::Update() {
    if (m_socketService) m_socketService->Update();
}

void INetworkInterface::SendMessage(const std::string&, const NetMessageData&) {}

void INetworkInterface::SendMessage(const std::string&, const std::string&) {}
