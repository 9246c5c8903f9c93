/*
 * Runs a WebSocket game server on loopback for tests, with one I/O thread that does the network
 * work. Accept makes a GameSession per client; each message it reads goes to OnFrame, which
 * decodes it, lets the world answer and sends the resulting pushes back through the session's
 * queue. Methods of GameServer run on the caller's thread and either take the core's mutex to
 * reach the world and the records, or post work to the I/O thread to reach sessions. Sending locks
 * that mutex itself, so pushes go out only after it is released.
 */
#include "support/peers/GameServer.h"
#include "support/peers/LoopbackListen.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "support/peers/GameServerSecrets.h"
#include "support/peers/GameServerWire.h"
#include "support/peers/GameServerWorld.h"

namespace peers {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using game_wire::Bytes;

namespace {

// Larger than any request frame, so an oversized one reaches the length check
// and is dropped with a note instead of failing the connection.
constexpr std::size_t kMessageLimit = 1 << 20;

}  // namespace

class GameSession;

// Everything the server owns; GameServer::Impl is this under the header's name.
struct GameServerCore {
    // Moves the rules, log and players out of `options`, so the caller must read what it still
    // needs beforehand. Without a registry in the options the server makes its own.
    explicit GameServerCore(GameServerOptions& options)
        : world(std::move(options.rules), options.clockStart),
          secrets(options.secrets ? options.secrets : std::make_shared<GameSecretRegistry>()),
          log(std::move(options.log)),
          timestampInterval(options.timestampInterval) {
        for (auto& p : options.players) world.AddPlayer(std::move(p));
    }

    // Called without the mutex held, so a log callback may query the server.
    void Log(const std::string& line) {
        if (log) log("game server: " + line);
    }

    // Called on the I/O thread for every received message.
    void OnFrame(GameSession& session, const Bytes& frame, bool binary);
    // Sends one push to a session (I/O thread), recording it.
    void Send(GameSession& session, const GamePush& push);
    void SendRaw(GameSession& session, Bytes bytes, bool scramble);
    // Runs `fn` on the I/O thread for every open session that matches `roleId`.
    void ForSessions(std::int64_t roleId, std::function<void(GameSession&)> fn);
    // Time-driven pushes and the timestamp to every logged-in session (I/O thread).
    void Tell();
    void Accept();
    void ArmTimer();
    void Run();

    // Guards the world, both record lists and both counters. `sessions` is not covered, which is
    // why other threads go through ForSessions or a post.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    GameServerWorld world;
    std::shared_ptr<GameSecretRegistry> secrets;
    std::function<void(const std::string&)> log;
    int timestampInterval = 0;
    std::vector<GameRequest> requests;
    std::vector<GameSent> sent;
    // Counts TCP connections, before the WebSocket handshake; `open` counts clients whose
    // handshake succeeded and who are not yet gone.
    int accepted = 0;
    int open = 0;

    // I/O thread only.
    std::map<int, std::weak_ptr<GameSession>> sessions;
    // Ids count up from 1 and are not reused, so a record's connection number stays unambiguous
    // after a client leaves.
    int nextSession = 1;

    // Must stay declared before the acceptor and timer, which are built on it and have to be
    // destroyed first.
    asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    asio::steady_timer timer{ioc};
    std::thread thread;
    std::uint16_t port = 0;
};

// One WebSocket client. Lives on the I/O thread only. On the stream, one
// write-kind operation at a time: the handshake's answer, a message, or the
// close, which waits until the handshake is done and the queued messages are
// out.
class GameSession : public std::enable_shared_from_this<GameSession> {
public:
    GameSession(tcp::socket socket, GameServerCore& server, int id)
        : m_ws(std::move(socket)), m_server(server), m_id(id) {}

    int Id() const { return m_id; }
    std::int64_t Role() const { return m_role; }
    const GameFrameKey& Key() const { return m_key; }
    bool SecretKey() const { return m_secretKey; }
    // Switches the key for both directions: later requests are decoded and later pushes encoded
    // with it. Until then Role() is 0 and SecretKey() is false.
    void LogIn(std::int64_t role, const GameFrameKey& key) {
        m_role = role;
        m_key = key;
        m_secretKey = true;
    }

    // The session must already be owned by a shared_ptr, because shared_from_this needs one. Each
    // pending operation holds such a pointer, and that is what keeps the session alive.
    void Start() {
        m_ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        m_ws.read_message_max(kMessageLimit);
        m_ws.binary(true);
        m_ws.async_accept([self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->Finish("handshake failed: " + ec.message());
            {
                std::lock_guard lock(self->m_server.mutex);
                ++self->m_server.open;
            }
            self->m_opened = true;
            self->m_server.changed.notify_all();
            self->m_server.Log("#" + std::to_string(self->m_id) + " connected");
            // Close may have been called during the handshake. Then nothing is read, and Pump
            // sends what was queued, followed by the close.
            if (!self->m_closing) self->Read();
            self->Pump();
        });
    }

    // Messages queue up while the handshake or another write is in progress. After Close new ones
    // are dropped, but those already queued still go out.
    void Write(Bytes bytes) {
        if (m_closing || m_finished) return;
        m_out.push_back(std::move(bytes));
        if (m_opened && !m_writing) WriteNext();
    }

    // The first call decides code and reason; later ones do nothing. If a write or the handshake
    // is still running, its handler calls Pump and the close goes out from there.
    void Close(websocket::close_code code, const std::string& why) {
        if (m_closing || m_finished) return;
        m_closing = true;
        m_closeCode = code;
        m_server.Log("#" + std::to_string(m_id) + " closing: " + why);
        if (m_opened && !m_writing) Pump();
    }

private:
    void Read() {
        m_ws.async_read(m_in, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Finish(ec == websocket::error::closed ? "closed by client" : ec.message());
            auto data = self->m_in.cdata();
            // The message is copied and the buffer emptied before OnFrame, so the next read starts
            // with an empty buffer.
            Bytes frame(static_cast<const std::uint8_t*>(data.data()),
                        static_cast<const std::uint8_t*>(data.data()) + data.size());
            self->m_in.consume(self->m_in.size());
            self->m_server.OnFrame(*self, frame, self->m_ws.got_binary());
            // Reading again only after OnFrame returns keeps a client's requests in order.
            if (!self->m_closing) self->Read();
        });
    }

    void WriteNext() {
        m_writing = true;
        // The write refers to the bytes inside the queue, so the front element is popped only in
        // the handler.
        m_ws.async_write(asio::buffer(m_out.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->m_writing = false;
            if (ec) return self->Finish("write failed: " + ec.message());
            self->m_out.pop_front();
            self->Pump();
        });
    }

    // After the handshake and after each write: the next message, else a
    // close that was asked for.
    void Pump() {
        if (m_finished || m_writing) return;
        if (!m_out.empty()) return WriteNext();
        if (m_closing && !m_closeSent) {
            // Set before the call, since a second async_close on the stream is not allowed.
            m_closeSent = true;
            m_ws.async_close(m_closeCode, [self = shared_from_this()](beast::error_code) { self->Finish("closed"); });
        }
    }

    // Read, write and close handlers can each end here; the first one wins and its reason is
    // logged. The caller's `self` keeps the session alive after it leaves the map.
    void Finish(const std::string& why) {
        if (m_finished) return;
        m_finished = true;
        m_closing = true;
        if (!m_writing) m_out.clear();  // a write in flight still reads its buffer
        m_server.sessions.erase(m_id);
        // `open` was raised only after a successful handshake, so a failed one must not lower it.
        if (m_opened) {
            {
                std::lock_guard lock(m_server.mutex);
                --m_server.open;
            }
            m_server.changed.notify_all();
        }
        m_server.Log("#" + std::to_string(m_id) + " gone: " + why);
    }

    websocket::stream<beast::tcp_stream> m_ws;
    beast::flat_buffer m_in;
    // A deque, because push_back leaves existing elements in place while a write is still reading
    // the front one; a vector could move them.
    std::deque<Bytes> m_out;
    GameServerCore& m_server;
    int m_id;
    std::int64_t m_role = 0;
    GameFrameKey m_key{};
    bool m_secretKey = false;
    bool m_opened = false;
    bool m_writing = false;
    bool m_closing = false;
    bool m_closeSent = false;
    websocket::close_code m_closeCode = websocket::close_code::normal;
    bool m_finished = false;
};

namespace {

// A request text fit for the log: the "_login" password is withheld.
std::string LogText(const std::string& text) {
    // Keeps only what follows the last space: "_login abc 42" is logged as "_login (role 42)".
    // Other texts are cut to 80 characters plus "...".
    if (text.rfind("_login ", 0) == 0) return "_login (role " + text.substr(text.rfind(' ') + 1) + ")";
    return text.size() > 80 ? text.substr(0, 80) + "..." : text;
}

}  // namespace

// Each frame leaves exactly one request record, refused ones included, with a note that says why.
// Role and key state are those at arrival, so a first login is recorded with the role the session
// had before it.
void GameServerCore::OnFrame(GameSession& session, const Bytes& frame, bool binary) {
    GameRequest request;
    request.connection = session.Id();
    request.roleId = session.Role();
    request.secretKey = session.SecretKey();

    GameAnswer answer;
    std::optional<GameFrameKey> loginKey;
    {
        // Held across world.Handle, so a test's EditPlayer or Script cannot change the world in
        // the middle of a request.
        std::lock_guard lock(mutex);
        if (!binary) {
            request.note = "text frame; requests are binary";
        } else {
            auto decoded = game_wire::DecodeRequest(frame, session.Key());
            if (!decoded.text) {
                request.note = decoded.error;
            } else {
                request.text = *decoded.text;
                answer = world.Handle(session.Role(), request.text);
                request.handled = answer.handled;
                request.note = answer.note;
                if (answer.loginRole > 0) {
                    // The world has accepted the login at this point, but without a secret there
                    // is no key to answer with. The request then counts as not handled, and the
                    // session is closed below.
                    loginKey = secrets->Get(answer.loginRole);
                    if (!loginKey) {
                        request.handled = false;
                        request.note = "no secret known for role " + std::to_string(answer.loginRole);
                    }
                }
            }
        }
        requests.push_back(request);
    }
    // Comes before the answers are sent, so when WaitForRequests returns, Sent() may not hold them
    // yet.
    changed.notify_all();

    const std::string what = request.text.empty() ? "frame of " + std::to_string(frame.size()) + " bytes"
                                                  : "\"" + LogText(request.text) + "\"";
    if (!request.note.empty()) Log("#" + std::to_string(session.Id()) + " dropped " + what + ": " + request.note);
    // Returns before the loop at the end, so the pushes of a refused login are not sent.
    if (answer.loginRole > 0 && !loginKey)
        return session.Close(websocket::close_code::policy_error, "login of an unknown player");
    // The answer to "_login" already uses the player's key.
    if (loginKey) session.LogIn(answer.loginRole, *loginKey);
    if (request.handled) {
        std::string ids;
        for (const auto& push : answer.pushes) ids += " " + push.id;
        Log("#" + std::to_string(session.Id()) + " " + what + " ->" + (ids.empty() ? " (no reply)" : ids));
    }
    // Empty for a frame that could not be decoded, as the world was not asked.
    for (const auto& push : answer.pushes) Send(session, push);
}

// Encodes with the key the session has now. A push that cannot be encoded is logged and leaves no
// record. A record means the push was encoded for this session, not that the client received it.
void GameServerCore::Send(GameSession& session, const GamePush& push) {
    Bytes bytes;
    try {
        bytes = game_wire::EncodePush(push.id, push.params, session.Key());
    } catch (const std::invalid_argument& e) {
        Log(std::string("push not sent: ") + e.what() + " (use PushRaw)");
        return;
    }
    {
        std::lock_guard lock(mutex);
        sent.push_back({session.Id(), push.id, push.params, session.SecretKey()});
    }
    changed.notify_all();
    session.Write(std::move(bytes));
}

// Takes the bytes by value because Scramble changes them in place. An empty id without params
// marks a raw entry in the records.
void GameServerCore::SendRaw(GameSession& session, Bytes bytes, bool scramble) {
    if (scramble) game_wire::Scramble(bytes, session.Key());
    {
        std::lock_guard lock(mutex);
        sent.push_back({session.Id(), "", std::nullopt, scramble && session.SecretKey()});
    }
    changed.notify_all();
    session.Write(std::move(bytes));
}

// Role 0 selects every session, logged in or not. The work is posted, so this returns before `fn`
// runs, and sessions are matched when it does run.
void GameServerCore::ForSessions(std::int64_t roleId, std::function<void(GameSession&)> fn) {
    asio::post(ioc, [this, roleId, fn = std::move(fn)] {
        // Copy first: a callback may close a session, which leaves the map.
        std::vector<std::shared_ptr<GameSession>> targets;
        for (auto& [id, weak] : sessions)
            if (auto s = weak.lock(); s && (roleId == 0 || s->Role() == roleId)) targets.push_back(s);
        for (auto& s : targets) fn(*s);
    });
}

// Pushes are built once per role, so two sessions of the same player get the same ones, with the
// timestamp last. Sessions without a login are passed over.
void GameServerCore::Tell() {
    std::map<std::int64_t, std::vector<GamePush>> byRole;
    std::vector<std::shared_ptr<GameSession>> targets;
    {
        std::lock_guard lock(mutex);
        for (auto& [id, weak] : sessions) {
            auto s = weak.lock();
            if (!s || s->Role() == 0) continue;
            targets.push_back(s);
            if (!byRole.count(s->Role())) {
                auto pushes = world.Refresh(s->Role());
                pushes.push_back(world.TimestampPush());
                byRole[s->Role()] = std::move(pushes);
            }
        }
    }
    for (auto& s : targets)
        for (const auto& push : byRole[s->Role()]) Send(*s, push);
}

void GameServerCore::Accept() {
    acceptor.async_accept(ioc, [this](beast::error_code ec, tcp::socket socket) {
        // The only way out of the accept chain; other errors skip this connection and accept the
        // next.
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (!ec) {
            // Answers are several small frames in a row; do not hold them back.
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            const int id = nextSession++;
            {
                std::lock_guard lock(mutex);
                ++accepted;
            }
            auto session = std::make_shared<GameSession>(std::move(socket), *this, id);
            // The map holds a weak pointer only. Once this handler ends, the session lives on
            // through the operation that Start begins.
            sessions[id] = session;
            session->Start();
        }
        Accept();
    });
}

// An interval of 0 or less turns the timer off. It is armed again after Tell, so the interval
// counts from the end of one round to the start of the next.
void GameServerCore::ArmTimer() {
    if (timestampInterval <= 0) return;
    timer.expires_after(std::chrono::seconds(timestampInterval));
    timer.async_wait([this](beast::error_code ec) {
        if (ec) return;
        Tell();
        ArmTimer();
    });
}

// An exception from a handler leaves run(), which may simply be called again, so one fault does
// not end service for the other clients. A normal return means the context was stopped or ran out
// of work.
void GameServerCore::Run() {
    for (;;) {
        try {
            ioc.run();
            return;
        } catch (const std::exception& e) {
            Log(std::string("I/O thread fault: ") + e.what());
        }
    }
}

struct GameServer::Impl : GameServerCore {
    using GameServerCore::GameServerCore;
};

// ---- GameServer

GameServer::GameServer(GameServerOptions options) {
    // Read first, because the next line moves other parts out of `options`.
    const std::uint16_t wanted = options.port;
    m_impl = std::make_unique<Impl>(options);
    m_impl->port = ListenOnLoopback(m_impl->acceptor, wanted, "game server");
    m_impl->Log("listening on " + Address());
    // Queued before the thread starts, so that run() finds work and does not return at once.
    m_impl->Accept();
    m_impl->ArmTimer();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->Run(); });
}

GameServer::~GameServer() {
    // Pending handlers do not run any more and clients get no closing handshake. The join must
    // follow before the core is destroyed, since the thread and its handlers use it.
    m_impl->ioc.stop();
    if (m_impl->thread.joinable()) m_impl->thread.join();
}

std::uint16_t GameServer::Port() const { return m_impl->port; }
std::string GameServer::Address() const { return "127.0.0.1:" + std::to_string(m_impl->port); }
std::string GameServer::Url() const { return "ws://" + Address(); }
GameSecretRegistry& GameServer::Secrets() const { return *m_impl->secrets; }

void GameServer::Push(const std::string& id, const nlohmann::ordered_json& params, std::int64_t roleId) {
    PushText(id, params.dump(-1, ' ', true), roleId);
}

void GameServer::PushText(const std::string& id, std::optional<std::string> params, std::int64_t roleId) {
    GamePush push{id, std::move(params)};
    // `push` is copied into the posted work, as the caller's arguments may be gone when it runs.
    m_impl->ForSessions(roleId, [impl = m_impl.get(), push](GameSession& s) { impl->Send(s, push); });
}

void GameServer::PushRaw(std::vector<std::uint8_t> bytes, bool scramble, std::int64_t roleId) {
    m_impl->ForSessions(roleId, [impl = m_impl.get(), bytes = std::move(bytes), scramble](GameSession& s) {
        impl->SendRaw(s, bytes, scramble);
    });
}

void GameServer::PushTimestampFlood(int count, std::int64_t roleId) {
    // Read once, so the times rise by exactly one second per push; the world's clock itself does
    // not move.
    const std::uint32_t now = Now();
    for (int i = 0; i < count; ++i) {
        const std::uint32_t t = now + static_cast<std::uint32_t>(i);
        // `date` is the start of the day that holds `t`. With a day of 86400 seconds, t = 100000
        // gives 100000 - 13600 = 86400.
        Push("sServerTimestamp", {{"time", t}, {"date", t - t % kOneDaySeconds}}, roleId);
    }
}

void GameServer::CloseConnections() {
    // Only posts the closes; WaitForConnections(0) tells when the clients are gone.
    m_impl->ForSessions(0, [](GameSession& s) { s.Close(websocket::close_code::normal, "closed by the test"); });
}

void GameServer::Script(GameScript script) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->world.Script(std::move(script));
}

void GameServer::ClearScript() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->world.ClearScript();
}

std::uint32_t GameServer::Now() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->world.Now();
}

// With `tell`, the pushes are sent later on the I/O thread; without it, clients learn the new time
// at the next timer round, if there is one.
void GameServer::AdvanceClock(std::uint32_t seconds, bool tell) {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->world.AdvanceClock(seconds);
    }
    if (tell) asio::post(m_impl->ioc, [impl = m_impl.get()] { impl->Tell(); });
}

void GameServer::AddPlayer(GamePlayer player) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->world.AddPlayer(std::move(player));
}

std::optional<GamePlayer> GameServer::Player(std::int64_t roleId) const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->world.Player(roleId);
}

std::vector<GamePlayer> GameServer::Players() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->world.Players();
}

// The mutex is held during the call, so `edit` must not call GameServer methods that lock it, or
// it would deadlock.
bool GameServer::EditPlayer(std::int64_t roleId, const std::function<void(GamePlayer&)>& edit) {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->world.EditPlayer(roleId, edit);
}

std::vector<int> GameServer::PreviewExcavate(std::int64_t roleId, int times) const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->world.PreviewExcavate(roleId, times);
}

const GameRules& GameServer::Rules() const { return m_impl->world.Rules(); }

std::vector<GameRequest> GameServer::Requests() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

// Leaves out frames that were never decoded, so positions may differ from Requests().
std::vector<std::string> GameServer::RequestTexts() const {
    std::lock_guard lock(m_impl->mutex);
    std::vector<std::string> texts;
    for (const auto& r : m_impl->requests)
        if (!r.text.empty()) texts.push_back(r.text);
    return texts;
}

std::vector<GameSent> GameServer::Sent() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->sent;
}

int GameServer::OpenConnections() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->open;
}

int GameServer::ConnectionsAccepted() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->accepted;
}

// `count` is the total since the server started, and records are never removed. False means the
// timeout passed first.
bool GameServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->requests.size() >= count; });
}

bool GameServer::WaitForSent(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->sent.size() >= count; });
}

// Waits for the exact number, not a minimum. Asking for 0 before a client has connected succeeds
// at once.
bool GameServer::WaitForConnections(int open, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->open == open; });
}

GameServerOptions LocalGameServerOptions(std::uint16_t port, std::shared_ptr<GameSecretRegistry> secrets,
                                         std::ostream& log) {
    GameServerOptions options;
    options.port = port;
    options.secrets = std::move(secrets);
    options.timestampInterval = 5;
    // Holds the stream by reference, so it must outlive the server. Most lines are written from
    // the I/O thread, and std::endl flushes each one.
    options.log = [&log](const std::string& line) { log << line << std::endl; };
    return options;
}

}  // namespace peers
