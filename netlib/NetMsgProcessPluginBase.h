#pragma once
// Packet plugins: one per property byte. ReceveProcess, PeerConnectedEvent and
// DisconnectedEvent run on the receive thread, SendProcess on the send thread,
// Update on the main thread.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "netlib/MsgPackest.h"
#include "netlib/NetTypes.h"

namespace SimpleNetCore {

class NetworkCommon;
class Session;

class NetMsgProcessPluginBase {
public:
    virtual ~NetMsgProcessPluginBase() = default;

    // Stores the engine and calls OnInit.
    void Init(NetworkCommon* networkCommon) {
        m_networkCommon = networkCommon;
        OnInit();
    }
    NetworkCommon* networkCommon() const { return m_networkCommon; }

    virtual void OnInit() = 0;
    virtual void Release() = 0;
    virtual uint8_t GetNetProperty() const = 0;
    virtual void Update(float /*deltaTime*/) {}
    virtual void ReceveProcess(MsgPackest& /*packet*/) {}
    // The finished packet, or nothing.
    virtual std::optional<std::vector<uint8_t>> SendProcess(const std::shared_ptr<Session>& /*session*/,
                                                            uint8_t /*property*/,
                                                            std::span<const uint8_t> /*bytes*/) {
        return std::nullopt;
    }
    virtual void PeerConnectedEvent(const std::shared_ptr<Session>& /*session*/) {}
    virtual void DisconnectedEvent(const std::shared_ptr<Session>& /*session*/, const EDisconnectInfo& /*info*/) {}

protected:
    NetworkCommon* m_networkCommon = nullptr;
};

// A plugin that keeps received packets for its own thread (locked queue).
class NetMsgProcessPackestPluginBase : public NetMsgProcessPluginBase {
public:
    void ReceveProcess(MsgPackest& packet) override {
        {
            std::lock_guard lock(m_msgLock);
            m_msgQueue.push_back(packet);
        }
        OnMsgReceve();
    }
    virtual void OnMsgReceve() {}

    size_t MsgCount() const {
        std::lock_guard lock(m_msgLock);
        return m_msgQueue.size();
    }

protected:
    mutable std::mutex m_msgLock;
    std::deque<MsgPackest> m_msgQueue;
};

// The plugin of property 0: counter, compression and encryption.
class DataTypeMsgProcessPlugin : public NetMsgProcessPluginBase {
public:
    void OnInit() override {}
    void Release() override {}
    uint8_t GetNetProperty() const override { return 0; }
    std::optional<std::vector<uint8_t>> SendProcess(const std::shared_ptr<Session>& session, uint8_t property,
                                                    std::span<const uint8_t> bytes) override;
    void ReceveProcess(MsgPackest& packet) override;
};

}  // namespace SimpleNetCore
