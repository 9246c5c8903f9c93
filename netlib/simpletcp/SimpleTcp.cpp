/*
 * Moves length-prefixed messages over blocking sockets with two threads per connection. Outgoing
 * messages wait in a queue until SendLoop frames a batch into one write; incoming bytes go from
 * RunReceive through Feed, which cuts out the frames, into the queue GetNextMessage drains. A
 * connection ends through TCPSession::Disconnect, which shuts the socket so that both threads
 * leave their loops; ReleaseSocket closes the descriptor later. Client runs its send thread inside
 * its receive thread, while Server keeps a token per connection and joins the token's threads in
 * Stop.
 */
#include "netlib/simpletcp/SimpleTcp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace SimpleTCP {

namespace {
void SetSocketOptions(int fd, bool noDelay, int sendTimeoutMs) {
    int one = noDelay ? 1 : 0;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
    timeval tv{sendTimeoutMs / 1000, (sendTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}
}  // namespace

// ---- Send signal

void SendSignal::Set() {
    {
        std::lock_guard l(lock);
        pending = true;
    }
    // Notifying after the lock is released lets the woken thread take it without blocking again.
    cv.notify_all();
}

void SendSignal::Reset() {
    std::lock_guard l(lock);
    pending = false;
}

void SendSignal::Wait(const std::function<bool()>& stop) {
    std::unique_lock l(lock);
    // The 100 ms limit matters because `stop` can become true without a Set, for example when the
    // peer drops. The call may therefore return with neither condition met, and the caller has to
    // check again.
    cv.wait_for(l, std::chrono::milliseconds(100), [&] { return pending || stop(); });
}

// ---- Session

TCPSession::TCPSession() : m_readData(size_t(BufferSize)) {}

TCPSession::~TCPSession() { ReleaseSocket(); }

bool TCPSession::Connect(const std::string& ip, int port) {
    ReleaseSocket();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(ip.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res) return false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0 && ::connect(fd, res->ai_addr, res->ai_addrlen) == 0;
    ::freeaddrinfo(res);
    if (!ok) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    SetSocketOptions(fd, true, 5000);
    {
        std::lock_guard lock(m_bufferLock);
        receiveBuffer.Clear();
    }
    {
        std::lock_guard lock(m_handlerLock);
        // A drop reason left over from the previous connection would otherwise be raised as if it
        // belonged to this one.
        m_unreported.reset();
    }
    m_fd = fd;
    _Connected = true;
    return true;
}

// The session owns the descriptor from here on and closes it in ReleaseSocket.
void TCPSession::Attach(int fd) {
    ReleaseSocket();
    {
        std::lock_guard lock(m_handlerLock);
        m_unreported.reset();
    }
    m_fd = fd;
    _Connected = true;
}

void TCPSession::ReleaseSocket() {
    // The exchange lets one caller alone obtain the descriptor, so it is not closed twice, which
    // could hit an unrelated file that had reused the number.
    int fd = m_fd.exchange(-1);
    if (fd >= 0) ::close(fd);
}

std::string TCPSession::RemoteAddress() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int fd = m_fd;
    if (fd < 0 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return {};
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, buf, sizeof buf);
    return buf;
}

void TCPSession::RunReceive() {
    for (;;) {
        int fd = m_fd;
        if (fd < 0 || !_Connected) return;
        // Blocks until data comes, the peer closes (0) or an error occurs. The shutdown in
        // Disconnect also wakes it, which is how another thread ends this loop.
        ssize_t n = ::recv(fd, m_readData.data(), m_readData.size(), 0);
        if (n > 0) {
            Feed({m_readData.data(), size_t(n)});
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The peer closed or the socket failed.
        Disconnect(DisconnectReason::ConnectionFailed);
        return;
    }
}

void TCPSession::Feed(std::span<const uint8_t> bytes) {
    Feed(bytes, [this](std::span<const uint8_t> f) {
        // The frame is copied because the view is valid only during the call, while the handler
        // keeps the bytes.
        if (OnRecevePackets) OnRecevePackets(std::vector<uint8_t>(f.begin(), f.end()));
    });
}

// Works in three stages: complete a frame held over from earlier calls, cut whole frames directly
// out of `bytes`, then store the incomplete tail. Frames ahead of a bad length are still delivered
// before the connection is closed.
void TCPSession::Feed(std::span<const uint8_t> bytes, engine::FunctionRef<void(std::span<const uint8_t>)> onFrame) {
    const uint8_t* d = bytes.data();
    const size_t size = bytes.size();
    size_t pos = 0;
    int64_t badLeft = -1;  // bytes from a bad length on, when one is met
    // A frame begun earlier is finished in the buffer first.
    bool buffered = false;
    {
        std::lock_guard lock(m_bufferLock);
        if (receiveBuffer.Length > 0) {
            auto take = [&](size_t want) {
                size_t n = std::min(want, size - pos);
                receiveBuffer.WriteBuffer(bytes, int(pos), int(n));
                pos += n;
            };
            // The header is completed first, since the payload size is unknown until then. With 2
            // bytes held and 10 arriving for a length of 5, this takes 2, the next take adds 5,
            // and the last 3 bytes go on to the scan below.
            if (receiveBuffer.Length < 4) take(size_t(4 - receiveBuffer.Length));
            if (receiveBuffer.Length < 4) return;
            const int32_t l = Utils::BytesToIntBigEndian(receiveBuffer.Data());
            if (l < 0 || l > MaxPacketLength) {
                badLeft = int64_t(receiveBuffer.Length) + int64_t(size - pos);
            } else {
                take(size_t(l) + 4 - size_t(receiveBuffer.Length));
                if (receiveBuffer.Length < l + 4) return;
                // Copying the frame out lets the buffer be cleared and the lock released before
                // onFrame runs.
                m_frame.assign(receiveBuffer.Data() + 4, receiveBuffer.Data() + 4 + l);
                receiveBuffer.Clear();
                buffered = true;
            }
        }
    }
    if (buffered) onFrame(m_frame);
    // The rest in place, one scan.
    while (badLeft < 0 && size - pos >= 4) {
        const int32_t l = Utils::BytesToIntBigEndian(d + pos);
        if (l < 0 || l > MaxPacketLength) {
            badLeft = int64_t(size - pos);
            break;
        }
        // The header is left unconsumed too, so the stored tail starts at a frame boundary. From
        // 12 bytes whose first length is 3, 7 are consumed and 5 remain for the next round.
        if (size - pos < size_t(l) + 4) break;
        onFrame({d + pos + 4, size_t(l)});
        pos += size_t(l) + 4;
    }
    if (badLeft >= 0) {
        Logger::Log("Buffer异常保护：" + std::to_string(badLeft));
        {
            std::lock_guard lock(m_bufferLock);
            receiveBuffer.Clear();
        }
        // A bad length leaves the stream out of step: the connection is closed.
        Disconnect(DisconnectReason::ConnectionFailed);
        return;
    }
    if (pos < size) {
        std::lock_guard lock(m_bufferLock);
        receiveBuffer.WriteBuffer(bytes, int(pos), int(size - pos));
    }
}

// Loops because send may accept only part of the data. A write that exceeds the socket's send
// time-out returns an error and ends the connection like any other failure, since a half-sent
// frame would leave the peer out of step.
bool TCPSession::Send(std::span<const uint8_t> data) {
    int fd = m_fd;
    size_t off = 0;
    while (off < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the process.
        ssize_t w = fd < 0 ? -1 : ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            Logger::LogError(std::string("TCPSession.Send: ") + (fd < 0 ? "no socket" : std::strerror(errno)));
            Disconnect(DisconnectReason::ConnectionFailed);
            return false;
        }
        off += size_t(w);
    }
    return true;
}

void TCPSession::Disconnect(DisconnectReason reason) {
    // Only the caller that flips the flag goes on, so concurrent disconnects raise one event, with
    // the first caller's reason.
    bool was = _Connected.exchange(false);
    if (!was) return;
    int fd = m_fd;
    // Shut down but not closed: the other thread may still be using the descriptor, and its number
    // must not be reused under it.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    std::function<void(DisconnectReason)> handler;
    {
        std::lock_guard lock(m_handlerLock);
        if (OnDisconnect) handler = OnDisconnect;
        else m_unreported = reason;
    }
    // Called outside the lock, so a handler may itself call SetOnDisconnect without deadlock.
    if (handler) handler(reason);
}

void TCPSession::SetOnDisconnect(std::function<void(DisconnectReason)> handler) {
    std::optional<DisconnectReason> missed;
    {
        std::lock_guard lock(m_handlerLock);
        OnDisconnect = std::move(handler);
        // An empty handler leaves a stored reason in place for the next real one.
        if (OnDisconnect) missed = std::exchange(m_unreported, std::nullopt);
        // `handler` was moved from above, so it is refilled with a copy that can be called after
        // the lock is released.
        if (missed) handler = OnDisconnect;
    }
    if (missed) handler(*missed);
}

void TCPSession::Close(DisconnectReason reason) {
    Disconnect(reason);
    std::lock_guard lock(m_bufferLock);
    receiveBuffer.Clear();
}

// ---- Common

void Common::ReceiveLoop(int32_t id, TCPSession& session, std::function<void()> onDropped) {
    // Queued before the handlers are installed, so Connected comes ahead of this connection's Data
    // and Disconnected. A drop that happens before then is replayed by SetOnDisconnect.
    receiveQueue.Enqueue(Message(id, EventType::Connected, {}));
    // This field has no lock, so it must be set before the thread that runs RunReceive begins
    // reading.
    session.OnRecevePackets = [this, id](std::vector<uint8_t> data) {
        receiveQueue.Enqueue(Message(id, EventType::Data, std::move(data)));
    };
    session.SetOnDisconnect([this, id, onDropped = std::move(onDropped)](DisconnectReason reason) {
        receiveQueue.Enqueue(Message(id, EventType::Disconnected, {}, reason));
        if (onDropped) onDropped();
    });
}

bool Common::SendMessagesBlocking(TCPSession& session, const std::vector<std::vector<uint8_t>>& messages) {
    try {
        // Sizing the buffer first allows a single write: messages of 3 and 5 bytes need 16 bytes,
        // with the second header at offset 7.
        size_t total = 0;
        for (const auto& m : messages) total += 4 + m.size();
        std::vector<uint8_t> payload(total);
        size_t pos = 0;
        for (const auto& m : messages) {
            Utils::IntToBytesBigEndianNonAlloc(int32_t(m.size()), payload.data() + pos);
            // An empty message is sent as its header alone; its data pointer may be null, which
            // memcpy must not be given.
            if (!m.empty()) std::memcpy(payload.data() + pos + 4, m.data(), m.size());
            pos += 4 + m.size();
        }
        return session.Send(payload);
    } catch (const std::exception& e) {
        Logger::Log(std::string("Send: stream.Write exception: ") + e.what());
        return false;
    }
}

void Common::SendLoop(int32_t id, TCPSession& session, SafeQueue<std::vector<uint8_t>>& queue, SendSignal& signal) {
    try {
        std::vector<std::vector<uint8_t>> batch;
        while (session.Connected()) {
            // Must come before the queue is drained. A message added after the last dequeue then
            // sets the signal again and Wait returns at once; resetting after the drain could
            // erase that wake-up and delay the message.
            signal.Reset();
            bool ok = true;
            while (queue.TryDequeueNum(batch, 50)) {
                if (!SendMessagesBlocking(session, batch)) {
                    ok = false;
                    break;
                }
            }
            if (!ok) break;
            signal.Wait([&] { return !session.Connected(); });
        }
    } catch (const std::exception& e) {
        Logger::Log("SendLoop Exception: connectionId=" + std::to_string(id) + " reason: " + e.what());
    }
    // Does nothing if the session has already ended; after a send failure or exception it makes
    // sure the receive thread wakes and ends too.
    session.Disconnect(DisconnectReason::ConnectionFailed);
}

// ---- Client

Client::Client() : m_session(std::make_unique<TCPSession>()) {}

Client::~Client() { Disconnect(); }

void Client::JoinThreads() {
    auto self = std::this_thread::get_id();
    if (receiveThread.joinable()) {
        // A thread cannot join itself, so a call made on the receive thread detaches it instead.
        if (receiveThread.get_id() == self) receiveThread.detach();
        else receiveThread.join();
    }
}

void Client::Connect(const std::string& ip, int port) {
    // m_connecting covers the time before the session counts as connected, when a second call
    // would otherwise start over.
    if (m_session->Connected() || m_connecting) return;
    // A finished thread stays joinable, and assigning over it below would terminate the process.
    // Joining first also means the socket is released and the queues are cleared with no thread
    // using them.
    JoinThreads();
    m_session->ReleaseSocket();
    receiveQueue.Clear();
    sendQueue.Clear();
    m_connecting = true;
    m_disconnectAsked = false;
    // The last connection's handler goes: a drop before ReceiveLoop has queued
    // this connection's connect event waits for the new handler, after it.
    m_session->SetOnDisconnect({});
    receiveThread = std::thread([this, ip, port] {
        if (!m_session->Connect(ip, port)) {
            // A failed attempt yields Disconnected with no Connected before it, so readers must
            // not expect the two in pairs.
            receiveQueue.Enqueue(Message(0, EventType::Disconnected, {}, DisconnectReason::ConnectionFailed));
            m_connecting = false;
            return;
        }
        ReceiveLoop(0, *m_session);
        // A Disconnect that came before the session counted as connected.
        if (m_disconnectAsked) m_session->Disconnect(DisconnectReason::DisconnectPeerCalled);
        m_connecting = false;
        // The send thread lives inside the receive thread's run.
        std::thread sender([this] { SendLoop(0, *m_session, sendQueue, sendPending); });
        m_session->RunReceive();
        // Wakes the sender so that the join need not sit out its wait.
        sendPending.Set();
        sender.join();
    });
}

bool Client::Send(std::vector<uint8_t> data) {
    if (!m_session->Connected()) return false;
    // True means queued, not delivered: the connection may end before the message is written.
    sendQueue.Enqueue(std::move(data));
    sendPending.Set();
    return true;
}

void Client::Disconnect() {
    // Set before the session call, which does nothing while a connect is still in progress; the
    // receive thread sees the flag once connected and disconnects then.
    m_disconnectAsked = true;
    m_session->Disconnect(DisconnectReason::DisconnectPeerCalled);
    sendPending.Set();
    // A connect still in progress finishes first (bounded by the system's connect time-out).
    JoinThreads();
}

// ---- Server

Server::~Server() { Stop(); }

bool Server::Start(int port) {
    if (m_listening) return false;
    receiveQueue.Clear();
    Logger::Log("Server: Start port=" + std::to_string(port));
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR allows a restart on the same port while connections of the last run linger in
    // TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(uint16_t(port));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
        Logger::Log(std::string("Server Exception: ") + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    // With port 0 the system picks a free one, so the real number is read back for LocalPort.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_listenFd = fd;
    m_listening = true;
    listenerThread = std::thread([this] { ListenLoop(); });
    return true;
}

int32_t Server::NextConnectionId() {
    // Incremented before use, so the first connection gets id 1. The counter is not reset by
    // Start, so ids are not reused after a restart.
    int32_t id = ++counter;
    if (id == INT32_MAX) throw std::runtime_error("connection id limit reached: " + std::to_string(id));
    return id;
}

void Server::ListenLoop() {
    Logger::Log("Server: listening port=" + std::to_string(m_port));
    while (m_listening) {
        pollfd p{m_listenFd, POLLIN, 0};
        // The 50 ms limit lets the loop notice that Stop has cleared m_listening, as no connection
        // may ever arrive to wake it.
        int r = ::poll(&p, 1, 50);
        if (r <= 0) continue;
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (!m_listening) break;
            continue;
        }
        SetSocketOptions(fd, NoDelay, SendTimeout);
        try {
            int32_t id = NextConnectionId();
            auto token = std::make_shared<ClientToken>();
            token->session.Attach(fd);
            {
                std::lock_guard lock(m_clientsLock);
                // Registered before the Connected event is queued, so a reader who answers that
                // event at once finds the id, and the drop handler finds its entry.
                clients[id] = token;
            }
            // The session's own disconnect also drops its registration.
            ReceiveLoop(id, token->session, [this, id] {
                std::lock_guard lock(m_clientsLock);
                auto it = clients.find(id);
                if (it != clients.end()) {
                    // Threads are joined by Stop; the token stays alive until then.
                    m_finished.push_back(it->second);
                    clients.erase(it);
                }
            });
            TCPSession* s = &token->session;
            // The threads hold plain pointers into the token; it stays in `clients` or m_finished
            // until Stop has joined them.
            token->sendThread = std::thread([id, s, t = token.get()] { SendLoop(id, *s, t->sendQueue, t->sendPending); });
            token->receiveThread = std::thread([s] { s->RunReceive(); });
        } catch (const std::exception& e) {
            Logger::Log(std::string("Server Exception: ") + e.what());
            ::close(fd);
        }
    }
    Logger::Log("Server Thread stopped. That's okay. listener closed");
}

bool Server::Send(int32_t id, std::vector<uint8_t> data) {
    std::shared_ptr<ClientToken> t;
    {
        std::lock_guard lock(m_clientsLock);
        auto it = clients.find(id);
        if (it == clients.end()) return false;
        // The shared pointer keeps the token alive once the lock is released, even if the
        // connection drops meanwhile.
        t = it->second;
    }
    t->sendQueue.Enqueue(std::move(data));
    t->sendPending.Set();
    return true;
}

bool Server::Disconnect(int32_t id) {
    std::shared_ptr<ClientToken> t;
    {
        std::lock_guard lock(m_clientsLock);
        auto it = clients.find(id);
        if (it == clients.end()) return false;
        t = it->second;
    }
    // Must run without m_clientsLock, because the drop handler takes that same non-recursive
    // mutex.
    t->session.Disconnect(DisconnectReason::DisconnectPeerCalled);
    t->sendPending.Set();
    Logger::Log("Server.Disconnect connectionId:" + std::to_string(id));
    return true;
}

std::string Server::GetClientAddress(int32_t id) const {
    std::lock_guard lock(m_clientsLock);
    auto it = clients.find(id);
    return it == clients.end() ? std::string() : it->second->session.RemoteAddress();
}

void Server::Stop() {
    if (!m_listening) return;
    Logger::Log("Server: stopping...");
    m_listening = false;
    // The listener ends first, so its descriptor is no longer polled when closed and no client can
    // be added after the list is collected.
    if (listenerThread.joinable()) listenerThread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    std::vector<std::shared_ptr<ClientToken>> all;
    {
        std::lock_guard lock(m_clientsLock);
        for (auto& [id, t] : clients) all.push_back(t);
        // With the map empty, the drop handlers run below find no entry and put nothing more in
        // m_finished.
        clients.clear();
        for (auto& t : m_finished) all.push_back(t);
        m_finished.clear();
    }
    // All sessions are shut before any thread is joined, so they wind down together rather than
    // one after another.
    for (auto& t : all) {
        t->session.Disconnect(DisconnectReason::ConnectionFailed);
        t->sendPending.Set();
    }
    for (auto& t : all) {
        if (t->sendThread.joinable()) t->sendThread.join();
        if (t->receiveThread.joinable()) t->receiveThread.join();
        // Only after both joins is the descriptor free of users.
        t->session.ReleaseSocket();
    }
}

}  // namespace SimpleTCP
