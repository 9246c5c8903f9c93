/*
 * Runs the game server's WebSocket link, with a receive thread for each opened connection and
 * decoding on the main thread. Frames go from OnMessage into m_MessageQueue; Update moves them
 * through MessageFilter into the bounded m_FilteredMessageQueue and starts OnProcess, which
 * decodes and handles one of them. Both directions depend on the key in NetworkHelper::SECRET,
 * which Connect zeroes and a sent "_login" replaces.
 */
#include "game/Network.h"

#include <chrono>
#include <stdexcept>

#include "app/Upward.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/EventHelper.h"
#include "game/NetworkHelper.h"
#include "game/ProtocolRegister.h"
#include "game/IScreenServices.h"

MUSEUM_REGISTER_TYPE(Network, engine::Behaviour);

namespace {

constexpr auto c_dispatchWait = std::chrono::milliseconds(1000);
constexpr const char* c_timestampId = "sServerTimestamp";
constexpr std::size_t c_maxLoggedId = 64;

// A server-sent id made safe for one log line.
std::string printableId(const std::string& id) {
    // Control characters such as line breaks become '?', and a 70-byte id is logged as its first
    // 64 bytes plus "...".
    std::string out;
    for (char c : id.substr(0, c_maxLoggedId)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    if (id.size() > c_maxLoggedId) out += "...";
    return out;
}

}  // namespace

void Network::Awake() {
    if (!ClaimInstance(this)) return;
    // The message register of the start scene maps its ids through us.
    ProtocolRegister::s_Target = [](const std::string& msgId, ProtocolFactory factory) {
        // The instance is looked up at each registration, so the stored function holds no pointer
        // to this object.
        Network::Instance()->AddProtocol(msgId, std::move(factory));
    };
}

// ---- Connection

void Network::Connect(const std::string& url) {
    // The old client is set aside, not released, so that it can finish closing; ReapTasks lets it
    // go once it is closed.
    if (m_Connection) {
        if (m_Connection->State() != engine::WebSocketState::Closed) m_Connection->Close();
        m_Retired.push_back(std::move(m_Connection));
    }
    // A new connection starts with the zero key: its "_login" goes out under
    // zeros, whatever the previous connection had switched to.
    NetworkHelper::SECRET = {};
    m_Connection = std::make_shared<engine::WebSocketClient>(url);
    m_Connection->SetIdleTimeout(c_replyTimeout);
    // The handlers are attached before Connect, so an event raised early already finds them.
    Subscribe(m_Connection);
    m_Connection->Connect();
}

void Network::Subscribe(const std::shared_ptr<engine::WebSocketClient>& client) {
    // Notifications of a client that has since been replaced are ignored.
    engine::WebSocketClient* raw = client.get();
    engine::Ref<Network> self(this);
    // raw serves for comparison only. Capturing the shared_ptr instead would make the client own
    // itself through its handler and never be freed.
    client->OnOpen.Add(raw, [self, raw] {
        if (Network* n = self.get(); n && n->m_Connection.get() == raw) n->OnOpen();
    });
    client->OnClose.Add(raw, [self, raw](engine::WebSocketCloseCode code) {
        if (Network* n = self.get(); n && n->m_Connection.get() == raw) n->OnClose(code);
    });
    client->OnError.Add(raw, [self, raw](const std::string& error) {
        if (Network* n = self.get(); n && n->m_Connection.get() == raw) n->OnError(error);
    });
    client->AddOnMessage(engine::WebSocketClient::MessageHandler::Bind(this, &Network::OnMessage));
}

bool Network::IsConnected() const {
    return m_Connection && m_Connection->State() == engine::WebSocketState::Open;
}

std::shared_ptr<engine::WebSocketOperation> Network::Disconnect() {
    if (!m_Connection) return nullptr;
    auto op = m_Connection->Close();
    // The lambda takes parameters and captures nothing: parameters are kept in the coroutine
    // frame, while captures would be gone with the temporary lambda once the routine suspends.
    StartCoroutine([](Network* self, std::shared_ptr<engine::WebSocketClient> client,
                      std::shared_ptr<engine::WebSocketOperation> closing) -> engine::Routine {
        co_await closing;
        // Connect may have put a new client in place during the wait. The old one is then in
        // m_Retired already, and the new one must stay.
        if (self->m_Connection == client) {
            self->m_Retired.push_back(std::move(self->m_Connection));
            self->m_Connection = nullptr;
        }
    }(this, m_Connection, op));
    return op;
}

void Network::OnOpen() {
    engine::Debug::Log("SERVER CONNECTED!");
    EventHelper::Emit(GameEvents::Connected);
    StartRecieve();
}

void Network::OnClose(engine::WebSocketCloseCode closeCode) {
    engine::Debug::Log("WebSocketCloseCode: " + engine::WebSocketCloseCodeName(closeCode));
    if (m_Connection) engine::Debug::Log("SERVER CLOSED!");
}

void Network::OnError(const std::string& error) {
    engine::Debug::LogError(error);
    EventHelper::Emit(GameEvents::Error, error);
}

// Runs when the receive thread dispatches, so it only queues the frame. Decoding here would use
// m_Reader from two threads.
void Network::OnMessage(const Bytes& buffer) { m_MessageQueue.Push(buffer); }

void Network::StartRecieve() {
    if (!m_Connection) return;
    auto task = std::make_unique<ReceiveTask>();
    // This reference keeps the client alive for the thread, even after m_Connection and m_Retired
    // have let it go.
    task->socket = m_Connection;
    ReceiveTask* t = task.get();
    // Tied to its own socket: it ends when that socket closes, whatever
    // m_Connection holds by then.
    t->thread = std::thread([t] {
        engine::WebSocketClient& socket = *t->socket;
        while (!t->stop.load()) {
            if (socket.State() == engine::WebSocketState::Closed) {
                socket.Dispatch();  // what arrived before the close
                break;
            }
            // The limited wait makes the loop test stop and the socket state again at least when
            // it runs out; WakeDispatch is there to end it sooner.
            socket.Dispatch(c_dispatchWait);
        }
        // Set as the thread's last act, so the join in ReapTasks(false) has next to nothing to
        // wait for.
        t->finished = true;
    });
    m_Tasks.push_back(std::move(task));
}

void Network::ReapTasks(bool all) {
    for (auto it = m_Tasks.begin(); it != m_Tasks.end();) {
        ReceiveTask& t = **it;
        if (all) {
            // stop is set before the wake-up; in the other order the thread could wake, still read
            // false and go back to waiting.
            t.stop = true;
            t.socket->WakeDispatch();
        }
        if (all || t.finished.load()) {
            if (t.thread.joinable()) t.thread.join();
            it = m_Tasks.erase(it);
        } else {
            ++it;
        }
    }
    // A retired client goes once it is closed and no task uses it (a task
    // holds its own reference).
    std::erase_if(m_Retired, [all](const std::shared_ptr<engine::WebSocketClient>& c) {
        return all || c->State() == engine::WebSocketState::Closed;
    });
}

// ---- Messages

void Network::AddProtocol(const std::string& msgId, ProtocolFactory factory) {
    // Registering an id again replaces its earlier factory.
    m_ProtocolMapping[msgId] = std::move(factory);
}

std::shared_ptr<engine::WebSocketOperation> Network::Send(BaseProtocol& message) {
    if (!IsConnected()) {
        CallUpward(&IScreenServices::Notice, c_closedText, "", 0.75f);
        throw std::runtime_error(c_closedText);
    }
    m_Writer.Clear();
    message.Encode(m_Writer);
    Bytes frame = m_Writer.GetBuffer();
    if (frame.empty()) throw std::logic_error("a message without a request was sent");
    auto op = m_Connection->Send(std::move(frame), message.AwaitsReply());
    // The switch comes after the frame is built, so "_login" itself still goes out under the old
    // key and later messages use the new one.
    if (m_Writer.RequestId() == "_login") SwitchToLoginKey();
    return op;
}

void Network::SwitchToLoginKey() {
    const auto& secret = m_LoginKey;
    // The length must match exactly: a shorter secret would leave bytes of the old key at the end
    // of SECRET.
    if (!secret || secret->size() != NetworkHelper::KeyLength) {
        engine::Debug::LogWarning("game login sent without a shared secret; the frame key stays as it is");
        return;
    }
    std::copy(secret->begin(), secret->end(), NetworkHelper::SECRET.begin());
}

void Network::KeepForDecoding(Bytes frame) {
    // At the limit the newest frame is refused and the queued ones stay in order. Drops are only
    // counted here, so that a batch gives one warning.
    if (m_FilteredMessageQueue.size() >= c_maxPending) {
        ++m_droppedPending;
        return;
    }
    m_FilteredMessageQueue.push_back(std::move(frame));
}

void Network::MessageFilter() {
    std::deque<Bytes> batch = m_MessageQueue.TakeAll();
    if (batch.empty()) return;
    m_droppedPending = 0;
    // A small batch skips the thinning below, which has to read the id of every frame.
    if (batch.size() <= c_filterThreshold) {
        for (auto& frame : batch) KeepForDecoding(std::move(frame));
        ReportDropped();
        return;
    }
    // A run of consecutive timestamp pushes keeps its last frame, in the
    // place where the run began.
    std::vector<Bytes> kept;
    kept.reserve(batch.size());
    bool lastIsTimestamp = false;
    // With T for a timestamp push, T1 T2 A T3 T4 T5 B becomes T2 A T5 B: A ends the first run, so
    // T3 takes a new place.
    for (auto& frame : batch) {
        const auto& id = m_Reader.SetBuffer(frame);
        const bool timestamp = id && *id == c_timestampId;
        if (timestamp && lastIsTimestamp)
            kept.back() = std::move(frame);
        else
            kept.push_back(std::move(frame));
        lastIsTimestamp = timestamp;
    }
    for (auto& frame : kept) KeepForDecoding(std::move(frame));
    ReportDropped();
}

void Network::ReportDropped() {
    if (m_droppedPending)
        engine::Debug::LogWarning("game frames waiting to be decoded reached " + std::to_string(c_maxPending) + ": " +
                                  std::to_string(m_droppedPending) + " received frames dropped");
}

void Network::Update() {
    ReapTasks(false);
    MessageFilter();
    // One routine, and so one message, is started per Update: a burst of 10 frames is spread over
    // 10 updates. Without a connection the frames stay queued.
    if (m_Connection && !m_FilteredMessageQueue.empty()) StartCoroutine(OnProcess());
}

engine::Routine Network::OnProcess() {
    // The frame is taken out before the wait, so a routine started later cannot pick the same one.
    Bytes frame = std::move(m_FilteredMessageQueue.front());
    m_FilteredMessageQueue.pop_front();
    co_await engine::EndOfFrame{};
    // Read with the key of this moment: a "_login" sent earlier in this frame
    // has switched it already.
    const std::optional<std::string> msgId = m_Reader.SetBuffer(frame);
    if (!msgId) {
        engine::Debug::LogError("game server frame without a message id dropped");
        co_return;
    }
    auto it = m_ProtocolMapping.find(*msgId);
    if (it == m_ProtocolMapping.end()) {
        engine::Debug::LogWarning("game server message " + printableId(*msgId) + " is not known; dropped");
        co_return;
    }
    std::unique_ptr<BaseProtocol> message;
    try {
        // The factory reads on from the frame just set in m_Reader. That reader is shared, so no
        // co_await may come between SetBuffer and this call, or another routine could load its own
        // frame.
        message = it->second(m_Reader);
    } catch (const std::exception& e) {
        // The id matched a registered one here, so it is logged without printableId.
        engine::Debug::LogError("game server message " + *msgId + " dropped: " + engine::ExceptionFullText(e));
        co_return;
    }
    message->Process(*msgId);
}

// ---- Engine hooks

void Network::OnApplicationQuit() {
    // This only starts the close; the receive threads are joined in OnDestroy or the destructor.
    if (m_Connection && m_Connection->State() != engine::WebSocketState::Closed) m_Connection->Close();
}

void Network::OnDestroy() {
    ReapTasks(true);
}

Network::~Network() {
    // Threads must not outlive the queue they write to.
    for (auto& t : m_Tasks) {
        // After OnDestroy the list is already empty and this loop does nothing. Otherwise the join
        // is essential, because destroying a joinable std::thread ends the program.
        t->stop = true;
        t->socket->WakeDispatch();
        if (t->thread.joinable()) t->thread.join();
    }
}
