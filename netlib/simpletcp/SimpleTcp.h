#pragma once
// The library's own length-framed TCP layer: frames are a four-byte
// big-endian signed length and that many bytes. A Client connects one
// session; a Server listens and serves each accepted session. Events
// (Connected, Data, Disconnected) wait in a locked queue for GetNextMessage.
//
// Threads: each session has a receive thread (blocking reads, frame
// extraction) and a send thread (batches of up to 50 queued messages in one
// write), the server a listener thread. Connect, Send, Disconnect, Stop and
// GetNextMessage may be called from any thread; Disconnect and Stop join the
// threads they end (unless called on one of them).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/FunctionRef.h"
#include "netlib/simpletcp/SimpleTcpBase.h"

namespace SimpleTCP {

// Wakes a send thread.
struct SendSignal {
    std::mutex lock;
    std::condition_variable cv;
    bool pending = false;
    void Set();
    void Reset();
    // Waits until set or `stop` holds.
    void Wait(const std::function<bool()>& stop);
};

class TCPSession {
public:
    static constexpr int BufferSize = 1048576;

    TCPSession();
    ~TCPSession();

    int MaxPacketLength = 52428800;
    std::function<void(std::vector<uint8_t>)> OnRecevePackets;
    // Set before the session is shared between threads, or through
    // SetOnDisconnect once it is.
    std::function<void(DisconnectReason)> OnDisconnect;

    // Blocking IPv4 connect (numeric address or host name); false on failure.
    bool Connect(const std::string& ip, int port);
    // Takes an accepted socket.
    void Attach(int fd);
    // Reads until the connection ends (on the calling thread).
    void RunReceive();
    // One blocking write of all bytes; an error logs and disconnects.
    bool Send(std::span<const uint8_t> data);
    // When connected: shuts the socket and raises OnDisconnect once.
    void Disconnect(DisconnectReason reason);
    // Sets OnDisconnect while other threads may disconnect. A drop that came
    // while no handler was set is raised at once, with its reason.
    void SetOnDisconnect(std::function<void(DisconnectReason)> handler);
    void Close(DisconnectReason reason);
    // Releases the socket; call when no thread uses the session any more.
    void ReleaseSocket();
    bool Connected() const { return m_fd >= 0 && _Connected.load(); }
    std::string RemoteAddress() const;

    // Cuts received bytes into frames and raises OnRecevePackets with each
    // complete one. A negative or oversized length clears the buffer with
    // "Buffer异常保护：" and closes the connection.
    void Feed(std::span<const uint8_t> bytes);
    // The same cut in one pass over `bytes`: `onFrame` gets a view of each
    // frame, valid only during the call, in place in `bytes` (a frame begun
    // by an earlier Feed comes from the session's buffer). Only the tail of
    // an incomplete frame is kept. One feeding thread; `onFrame` must not
    // call Feed.
    void Feed(std::span<const uint8_t> bytes, engine::FunctionRef<void(std::span<const uint8_t>)> onFrame);
    const DynamicBuffer& Buffer() const { return receiveBuffer; }

private:
    std::atomic<int> m_fd{-1};
    std::atomic<bool> _Connected{false};
    std::mutex m_handlerLock;  // OnDisconnect and m_unreported
    std::optional<DisconnectReason> m_unreported;
    std::mutex m_bufferLock;
    DynamicBuffer receiveBuffer{BufferSize};
    std::vector<uint8_t> m_readData;
    // The frame completed out of the buffer (feeding thread only).
    std::vector<uint8_t> m_frame;
};

class Common {
public:
    virtual ~Common() = default;
    bool NoDelay = true;
    int SendTimeout = 5000;

    bool GetNextMessage(Message& message) { return receiveQueue.TryDequeue(message); }
    // All messages framed in one buffer, one write; false on failure (logged).
    static bool SendMessagesBlocking(TCPSession& session, const std::vector<std::vector<uint8_t>>& messages);

protected:
    // Queues the connect event and installs the session's handlers;
    // `onDropped` runs after the disconnect event is queued.
    void ReceiveLoop(int32_t connectionId, TCPSession& session, std::function<void()> onDropped = {});
    static void SendLoop(int32_t connectionId, TCPSession& session, SafeQueue<std::vector<uint8_t>>& queue,
                         SendSignal& signal);

    SafeQueue<Message> receiveQueue;
};

class Client : public Common {
public:
    Client();
    ~Client() override;
    // Nothing when connected; else connects on a new receive thread.
    void Connect(const std::string& ip, int port);
    // Queues the message; false while not connected (nothing is kept then).
    bool Send(std::vector<uint8_t> data);
    void Disconnect();
    bool Connected() const { return m_session->Connected(); }
    TCPSession& Session() { return *m_session; }

private:
    void JoinThreads();

    std::unique_ptr<TCPSession> m_session;
    SafeQueue<std::vector<uint8_t>> sendQueue;
    SendSignal sendPending;
    std::thread receiveThread;  // runs the send thread inside
    std::atomic<bool> m_connecting{false};
    std::atomic<bool> m_disconnectAsked{false};  // a Disconnect that may have come during the connect
};

class Server : public Common {
public:
    ~Server() override;
    // False when already listening or the port cannot be bound.
    bool Start(int port);
    void Stop();
    bool Active() const { return m_listening; }
    bool Send(int32_t connectionId, std::vector<uint8_t> data);
    bool Disconnect(int32_t connectionId);
    std::string GetClientAddress(int32_t connectionId) const;
    int LocalPort() const { return m_port; }

private:
    struct ClientToken {
        TCPSession session;
        SafeQueue<std::vector<uint8_t>> sendQueue;
        SendSignal sendPending;
        std::thread receiveThread, sendThread;
    };
    void ListenLoop();
    int32_t NextConnectionId();

    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_listening{false};
    std::thread listenerThread;
    mutable std::mutex m_clientsLock;
    std::map<int32_t, std::shared_ptr<ClientToken>> clients;
    std::vector<std::shared_ptr<ClientToken>> m_finished;  // disconnected, threads joined by Stop
    std::atomic<int32_t> counter{0};
};

}  // namespace SimpleTCP
