#pragma once
// WebSocket client for a "ws://host[:port][/path]" URL (no extra headers).
//
//   auto ws = std::make_shared<engine::WebSocketClient>("ws://127.0.0.1:9000");
//   ws->OnOpen.Add(this, &Game::OnOpen);               // main thread
//   ws->AddOnMessage(Delegate::Bind(this, &Game::OnMessage));  // dispatch thread
//   ws->Connect();
//   // receive task:  while (alive) ws->Dispatch(std::chrono::milliseconds(100));
//
// Socket I/O runs on a thread of the client's own. Open, close and error
// notifications are queued to the main thread (Engine::Post) and delivered in
// the frame loop; received messages wait in an internal locked queue until
// some thread calls Dispatch, which hands them to the message listeners on
// that thread. Send, Connect and Close return operations that the frame loop
// sees complete (a routine can co_await them).
//
// Lifetime: the thread that calls Dispatch should hold its own reference
// (a shared_ptr) while it does, so the client is never destroyed under it;
// Close, or WakeDispatch, ends a blocked Dispatch. The last reference may be
// dropped on any thread but the client's own: a notification being delivered
// on the main thread finishes first, and none follows. The destructor drops
// the connection without a closing handshake.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Routine.h"

namespace engine {

enum class WebSocketState { Connecting, Open, Closing, Closed };

// Close codes of the WebSocket protocol; registered with their names, which
// the log texts use. A code without a name reads as its number.
enum class WebSocketCloseCode : std::uint16_t {
    NotSet = 0,
    Normal = 1000,
    Away = 1001,
    ProtocolError = 1002,
    UnsupportedData = 1003,
    Undefined = 1004,
    NoStatus = 1005,
    Abnormal = 1006,
    InvalidData = 1007,
    PolicyViolation = 1008,
    TooBig = 1009,
    MandatoryExtension = 1010,
    ServerError = 1011,
    TlsHandshakeFailure = 1015,
};

// "Normal", "Abnormal", ... or the decimal number for other codes. Any thread.
std::string WebSocketCloseCodeName(WebSocketCloseCode code);

// Completion of a connect, send or close. Completes on the main thread, in
// the frame loop; error() is empty on success.
class WebSocketOperation : public AsyncOperation {
public:
    bool isDone() const override { return m_done; }
    bool failed() const { return m_done && !m_error.empty(); }
    const std::string& error() const { return m_error; }

    // Main thread (the client calls it from posted work).
    void Internal_Finish(std::string error) {
        m_error = std::move(error);
        m_done = true;
    }

private:
    bool m_done = false;
    std::string m_error;
};

class WebSocketClient {
public:
    using Bytes = std::vector<std::uint8_t>;
    using MessageHandler = Delegate<void(const Bytes& message)>;

    static constexpr std::size_t kDefaultMaxMessageSize = 1u << 20;  // 1 MiB
    // Received messages waiting for Dispatch; past either cap a message is
    // dropped with a warning.
    static constexpr std::size_t kMaxQueuedMessages = 4096;
    static constexpr std::size_t kMaxQueuedBytes = std::size_t{64} << 20;

    // Main thread. Nothing connects until Connect.
    explicit WebSocketClient(std::string url);
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    const std::string& url() const { return m_url; }

    // Notifications, raised on the main thread. Subscribe on the main thread.
    Delegate<void()> OnOpen;
    Delegate<void(WebSocketCloseCode closeCode)> OnClose;  // once, when the socket is closed
    Delegate<void(const std::string& error)> OnError;     // then OnClose when the socket is lost

    // Message listeners, called by Dispatch on its calling thread with the
    // bytes of one binary (or text) message. Any thread; locked.
    void AddOnMessage(const MessageHandler& handler);
    void RemoveOnMessage(const MessageHandler& handler);

    // Largest message accepted; a bigger one is refused: OnError, then the
    // socket closes with TooBig. Set before Connect. Main thread.
    void SetMaxMessageSize(std::size_t bytes) { m_maxMessageSize = bytes; }
    std::size_t maxMessageSize() const { return m_maxMessageSize; }

    // After a send made with replyAwaited, some message must arrive within
    // `timeout`; otherwise OnError ("WebSocket idle time-out: ...") and the
    // socket closes (Abnormal). Zero, the default, waits for ever. Set before
    // Connect. Main thread.
    void SetIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }

    // Starts connecting and returns at once; the operation completes when the
    // socket is open or fails (OnError, OnClose follow). A client connects
    // once: a second call fails the operation. Main thread.
    std::shared_ptr<WebSocketOperation> Connect();

    // Current state; Closed before Connect. Any thread.
    WebSocketState State() const;

    // Sends `message` as one binary message; sends keep their order. The
    // operation fails with an error text when the socket is not open or the
    // write fails. `replyAwaited` starts the idle time-out once it is sent.
    // Main thread.
    std::shared_ptr<WebSocketOperation> Send(Bytes message, bool replyAwaited = false);

    // Starts the closing handshake (or drops a socket still connecting); the
    // operation completes once the socket is closed, after OnClose. Main thread.
    std::shared_ptr<WebSocketOperation> Close(WebSocketCloseCode code = WebSocketCloseCode::Normal,
                                              std::string reason = "");

    // Hands every queued message, in arrival order, to the message listeners
    // on the calling thread and returns how many. With nothing queued it
    // first waits up to `maxWait` for a message, the socket being closed, or
    // WakeDispatch. One thread at a time (the receive task).
    std::size_t Dispatch(std::chrono::milliseconds maxWait = std::chrono::milliseconds(0));

    // Ends a Dispatch that is waiting. Any thread.
    void WakeDispatch();

    // Messages handed to Send while open, and messages received and queued
    // for Dispatch (dropped ones left out). Any thread.
    std::uint64_t MessagesSent() const;
    std::uint64_t MessagesReceived() const;

    struct Impl;

private:
    std::string m_url;
    std::size_t m_maxMessageSize = kDefaultMaxMessageSize;
    std::chrono::milliseconds m_idleTimeout{0};
    std::shared_ptr<Impl> m_impl;
};

}  // namespace engine
