#pragma once
// The one connection to the game server: a WebSocket whose outgoing messages
// are request frames (Writer) and whose incoming ones are push frames
// (Reader), both scrambled with NetworkHelper::SECRET.
//
// A receive task per opened socket blocks in that socket's Dispatch and only
// appends frames to a locked queue. Each frame the main thread takes a
// snapshot of that queue (thinning runs of "sServerTimestamp" when more than
// 30 frames wait), and decodes at most one message, at the end of the frame:
// the id's registered factory decodes it and its Process raises it on the
// game event bus. Unreadable frames, unknown ids and parameters that do not
// fit their message are logged and dropped. Both queues are bounded (a drop
// is logged), and a request that awaits a reply closes a connection that
// stays silent for c_replyTimeout.
//
// A process-wide singleton kept across scene loads; a second instance
// destroys its object. Main thread only, except OnMessage (receive task).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/WebSocketClient.h"
#include "game/BaseProtocol.h"
#include "game/FrameQueue.h"
#include "game/Reader.h"
#include "game/SceneSingleton.h"
#include "game/Writer.h"

class Network : public engine::Behaviour, public SceneSingleton<Network> {
public:
    using Bytes = std::vector<std::uint8_t>;

    // More waiting frames than this and runs of timestamp pushes are thinned.
    static constexpr std::size_t c_filterThreshold = 30;
    static constexpr const char* c_closedText = "Remote server has closed the connection!";
    // Frames waiting to be decoded (one a frame) at most; more are dropped
    // with a warning.
    static constexpr std::size_t c_maxPending = 4096;
    // A request that awaits a reply closes the connection when no message
    // at all arrives within this time.
    static constexpr std::chrono::milliseconds c_replyTimeout{30000};

    // Opens a new connection to `url` ("ws://host:port") and returns at once.
    // A previous client is closed and replaced; the frame key goes back to
    // zeros until the new connection's "_login" is sent.
    void Connect(const std::string& url);
    // A client exists and its socket is open.
    bool IsConnected() const;
    // Closes the client; it is dropped (and its receive task ends) once the
    // close has finished. The operation is null when there is no client.
    std::shared_ptr<engine::WebSocketOperation> Disconnect();

    // Maps a server message id to a message class (replacing an earlier mapping).
    template <class T>
    void AddProtocol(const std::string& msgId) {
        AddProtocol(msgId, ProtocolFactoryOf<T>());
    }
    void AddProtocol(const std::string& msgId, ProtocolFactory factory);
    bool HasProtocol(const std::string& msgId) const { return m_ProtocolMapping.count(msgId) != 0; }

    // Sends one request; the operation completes when the socket has sent it
    // (failed() on a write error). When not connected, shows the notice
    // "Remote server has closed the connection!" and throws std::runtime_error
    // with that text; nothing is sent. Queuing the "_login" request switches
    // the frame key to the login key at once, so every reply is read with it.
    std::shared_ptr<engine::WebSocketOperation> Send(BaseProtocol& message);
    // The account's shared secret, handed over by the account storage before
    // it connects; none (or a wrong length) keeps the frame key at "_login".
    void SetLoginKey(std::optional<std::vector<std::uint8_t>> key) { m_LoginKey = std::move(key); }

    // Socket notifications (main thread), and the message notification (on
    // the receive task: only queues the frame).
    void OnOpen();
    void OnClose(engine::WebSocketCloseCode closeCode);
    void OnError(const std::string& error);
    void OnMessage(const Bytes& buffer);
    // Starts the receive task of the current client.
    void StartRecieve();

    // Moves the received frames to the decode queue (the per-frame filter).
    void MessageFilter();
    std::size_t PendingCount() const { return m_FilteredMessageQueue.size(); }
    std::size_t ReceivedCount() const { return m_MessageQueue.Count(); }
    engine::WebSocketClient* Connection() const { return m_Connection.get(); }

    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    ~Network() override;

private:
    struct ReceiveTask {
        std::shared_ptr<engine::WebSocketClient> socket;  // released on the main thread after join
        std::atomic<bool> stop{false};
        std::atomic<bool> finished{false};
        std::thread thread;
    };

    engine::Routine OnProcess();
    void Subscribe(const std::shared_ptr<engine::WebSocketClient>& client);
    void ReapTasks(bool all);
    void SwitchToLoginKey();
    void KeepForDecoding(Bytes frame);
    void ReportDropped();

    std::shared_ptr<engine::WebSocketClient> m_Connection;
    std::optional<std::vector<std::uint8_t>> m_LoginKey;
    std::map<std::string, ProtocolFactory> m_ProtocolMapping;
    FrameQueue m_MessageQueue;
    std::deque<Bytes> m_FilteredMessageQueue;
    std::size_t m_droppedPending = 0;  // in the current filter pass
    Reader m_Reader;
    Writer m_Writer;
    std::vector<std::unique_ptr<ReceiveTask>> m_Tasks;
    std::vector<std::shared_ptr<engine::WebSocketClient>> m_Retired;  // closed or replaced clients
};
