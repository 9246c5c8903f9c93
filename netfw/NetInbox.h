#pragma once
// The locked drain of the two network facades (NetworkManager and the
// dispatcher plugin of NetClientManager): messages and connection states
// raised on the socket threads wait here until the frame tick dispatches
// them into InputNetworkEventProxy.
//
// Threads: PushMessage and PushState from any thread; Drain and Clear on the
// main thread. Bound: c_maxPending of each; past it a message is dropped
// with a warning, a state silently.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/HandOverQueue.h"
#include "netfw/NetWorkMessage.h"
#include "ui/NetworkState.h"

class NetInbox {
public:
    // Messages (or states) waiting for a frame; beyond it a stalled frame
    // loop drops them.
    static constexpr std::size_t c_maxPending = 65536;

    // `owner` opens the drop warning.
    explicit NetInbox(std::string owner) : m_owner(std::move(owner)) {}

    // A message without a type is refused with an error.
    void PushMessage(const NetWorkMessage& message);
    void PushState(NetworkState state);

    // Dispatches the messages waiting now, then the states waiting now; each
    // list is taken out under its lock and dispatched without it, so a
    // handler may send, disconnect or cause new states.
    void Drain();
    void Clear();

    std::vector<NetWorkMessage> PendingMessages() const { return m_messages.Snapshot(); }
    std::vector<NetworkState> PendingStates() const { return m_states.Snapshot(); }

    // One message into the proxy; a failing handler is logged with the
    // message's type and size (never its content).
    static void Dispatch(const NetWorkMessage& message);
    static void Dispatch(NetworkState state);

private:
    const std::string m_owner;
    engine::HandOverQueue<NetWorkMessage> m_messages{{c_maxPending}};
    engine::HandOverQueue<NetworkState> m_states{{c_maxPending}};
};
