/*
 * Keeps named values of any type on a session and stamps its connect and disconnect times. The
 * attribute methods work under m_lock and return copies, so a key list may be out of date once
 * returned. The time methods do not take that lock and act only when statistics are in use.
 */
#include "netlib/Session.h"

#include "netlib/NetTime.h"

namespace SimpleNetCore {

std::vector<std::string> Session::GetAttributeKeys() const {
    std::lock_guard lock(m_lock);
    std::vector<std::string> keys;
    for (const auto& [k, v] : m_attributeDatas) keys.push_back(k);
    return keys;
}

std::any Session::GetAttribute(const std::string& key) const {
    std::lock_guard lock(m_lock);
    auto it = m_attributeDatas.find(key);
    // An empty result means a missing key or a stored empty value; ContainsAttributeKey tells them
    // apart.
    return it == m_attributeDatas.end() ? std::any() : it->second;
}

void Session::SetAttribute(const std::string& key, std::any value) {
    std::lock_guard lock(m_lock);
    m_attributeDatas[key] = std::move(value);
}

void Session::RemoveAttribute(const std::string& key) {
    std::lock_guard lock(m_lock);
    m_attributeDatas.erase(key);
}

bool Session::ContainsAttributeKey(const std::string& key) const {
    std::lock_guard lock(m_lock);
    return m_attributeDatas.count(key) != 0;
}

void Session::SetConnectTimeInStatistic() {
    if (m_useStatistics) m_statistics->SetConnectTime(NetTime::NowTicks());
}

void Session::SetDisconnectTimeInStatistic() {
    if (m_useStatistics) m_statistics->SetDisconnectTime(NetTime::NowTicks());
}

}  // namespace SimpleNetCore
