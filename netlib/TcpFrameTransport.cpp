#include "netlib/TcpFrameTransport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include <boost/asio.hpp>

#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "netlib/NetDebug.h"

namespace SimpleNetCore {

namespace asio = boost::asio;
using asio::ip::tcp;

// ---- The package: connections, framing and the event queue

class TcpMessagePackage : public std::enable_shared_from_this<TcpMessagePackage> {
public:
    struct Event {
        ENetworkEvent type;
        int64_t id;
        std::vector<uint8_t> data;
    };

    struct Conn : std::enable_shared_from_this<Conn> {
        Conn(TcpMessagePackage* p, int64_t i)
            : pkg(p), id(i), socket(p->m_ioc), writeTimer(p->m_ioc), frameTimer(p->m_ioc) {}
        TcpMessagePackage* pkg;
        int64_t id;
        tcp::socket socket;
        // The write watchdog: armed once while writes go on, not per write.
        asio::steady_timer writeTimer;
        bool writeTimerArmed = false;
        std::chrono::steady_clock::time_point writeSince;
        // Runs from a frame's first byte to its last (the frame deadline).
        asio::steady_timer frameTimer;
        bool frameTimerArmed = false;
        std::chrono::steady_clock::time_point frameSince;
        bool inFrame = false;
        // Received bytes not yet cut into frames, from the front: a partial
        // frame at most between reads. Package thread; the read in flight
        // owns the free part.
        std::vector<uint8_t> in;
        size_t inLength = 0;
        int64_t heldBytes = 0;  // the partial frame's announced size, counted in m_bufferedBytes
        // A frame sent while nothing waits or is being written goes straight
        // to `directFd` on the sender's thread; what the socket does not
        // take then waits in `pending`, behind which later frames queue, and
        // the package thread swaps them into `outgoing` and writes them in
        // one go.
        std::mutex writeLock;
        std::vector<uint8_t> pending;  // under writeLock
        bool writeScheduled = false;   // under writeLock: a write is posted or in flight
        // Under writeLock: the socket's descriptor while it is open, -1 from
        // before it is closed. Senders use only this, never `socket`.
        int directFd = -1;
        std::vector<uint8_t> outgoing;  // package thread; owned by the write in flight
        bool writing = false;           // package thread: a write is in flight
        bool open = false;
        // Written on the package thread, read by senders on other threads.
        std::atomic<bool> closed{false};
        std::string remote;
    };

    TcpMessagePackage(std::function<void()> signal, TcpServerLimits limits)
        : m_limits(limits), m_signal(std::move(signal)) {
        m_thread = std::thread([this] { m_ioc.run(); });
    }
    ~TcpMessagePackage() { Shutdown(); }

    void Shutdown() {
        {
            std::lock_guard lock(m_lock);
            if (m_down) return;
            m_down = true;
            m_signal = nullptr;
        }
        m_work.reset();
        m_ioc.stop();
        if (m_thread.joinable()) m_thread.join();
        boost::system::error_code ec;
        if (m_acceptor) m_acceptor->close(ec);
        std::map<int64_t, std::shared_ptr<Conn>> conns;
        {
            std::lock_guard lock(m_lock);
            conns.swap(m_conns);
        }
        for (auto& [id, c] : conns) {
            c->closed = true;
            {
                std::lock_guard lock(c->writeLock);
                c->directFd = -1;
            }
            c->socket.close(ec);
            c->writeTimer.cancel();
            c->frameTimer.cancel();
        }
        conns.clear();
        // Run the aborted handlers so none keeps the package alive.
        m_ioc.restart();
        m_ioc.poll();
    }

    bool Listen(int port, const std::string& bindAddress) {
        try {
            tcp::acceptor a(m_ioc);
            tcp::endpoint ep(bindAddress.empty() ? asio::ip::address(asio::ip::address_v4::any())
                                                 : asio::ip::make_address(bindAddress),
                             uint16_t(port));
            a.open(ep.protocol());
            a.set_option(tcp::acceptor::reuse_address(true));
            a.bind(ep);
            a.listen();
            m_localPort = a.local_endpoint().port();
            m_acceptor.emplace(std::move(a));
        } catch (const std::exception& e) {
            NetDebug::LogError(std::string("TCP server start failed: ") + e.what());
            return false;
        }
        asio::post(m_ioc, [self = shared_from_this()] { self->Accept(); });
        return true;
    }

    bool ConnectTo(const std::string& address, int port) {
        std::shared_ptr<Conn> c;
        {
            std::lock_guard lock(m_lock);
            auto it = m_conns.find(0);
            if (it != m_conns.end() && !it->second->closed) return false;
            c = std::make_shared<Conn>(this, 0);
            m_conns[0] = c;
        }
        auto resolver = std::make_shared<tcp::resolver>(m_ioc);
        std::string host = address == "localhost" ? "127.0.0.1" : address;
        resolver->async_resolve(host, std::to_string(port),
                                [self = shared_from_this(), c, resolver](const boost::system::error_code& ec,
                                                                         tcp::resolver::results_type results) {
                                    if (ec) {
                                        self->Close(c);
                                        return;
                                    }
                                    asio::async_connect(c->socket, results,
                                                        [self, c](const boost::system::error_code& e, const tcp::endpoint&) {
                                                            if (e || c->closed) {
                                                                self->Close(c);
                                                                return;
                                                            }
                                                            self->Opened(c);
                                                        });
                                });
        return true;
    }

    // Writes a framed message at once when nothing waits or is being
    // written, as far as the socket takes it without blocking; the rest (or
    // the whole frame) is queued behind the ones waiting. False when refused.
    // Only the first queued frame of a run posts to the package thread.
    bool Send(int64_t id, std::span<const uint8_t> data) {
        if (data.size() > size_t(TcpFrameTransport::MaxMessageSize)) return false;
        std::shared_ptr<Conn> c = Find(id);
        if (!c || c->closed) return false;
        const uint32_t n = uint32_t(data.size());
        const uint8_t header[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        bool post = false;
        {
            std::lock_guard lock(c->writeLock);
            size_t sent = 0;
            if (!c->writeScheduled && c->pending.empty() && c->directFd >= 0 && !c->closed) {
                sent = WriteNow(c->directFd, header, data);
                if (sent == sizeof header + data.size()) return true;
            }
            if (sent < sizeof header) c->pending.insert(c->pending.end(), header + sent, header + sizeof header);
            const size_t bodySent = sent > sizeof header ? sent - sizeof header : 0;
            c->pending.insert(c->pending.end(), data.begin() + long(bodySent), data.end());
            post = !std::exchange(c->writeScheduled, true);
        }
        if (post) asio::post(m_ioc, [self = shared_from_this(), c] { self->WriteNext(c); });
        return true;
    }

    bool Disconnect(int64_t id) {
        std::shared_ptr<Conn> c = Find(id);
        if (!c) return false;
        asio::post(m_ioc, [self = shared_from_this(), c] { self->Close(c); });
        return true;
    }

    bool Next(Event& ev) {
        std::lock_guard lock(m_lock);
        if (m_events.empty()) return false;
        ev = std::move(m_events.front());
        m_events.pop_front();
        return true;
    }

    int LocalPort() const { return m_localPort; }
    int64_t BufferedBytes() const { return m_bufferedBytes.load(); }

    std::string RemoteAddress(int64_t id) {
        auto c = Find(id);
        return c ? c->remote : std::string();
    }

private:
    // One non-blocking write of the header and the packet; the bytes the
    // socket took. 0 also on an error: the package thread's write of the
    // rest meets it again and closes the connection as usual.
    static size_t WriteNow(int fd, const uint8_t (&header)[4], std::span<const uint8_t> data) {
        iovec parts[2] = {{const_cast<uint8_t*>(header), sizeof header},
                          {const_cast<uint8_t*>(data.data()), data.size()}};
        msghdr m{};
        m.msg_iov = parts;
        m.msg_iovlen = 2;
        for (;;) {
            const ssize_t n = ::sendmsg(fd, &m, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n >= 0) return size_t(n);
            if (errno != EINTR) return 0;
        }
    }

    std::shared_ptr<Conn> Find(int64_t id) {
        std::lock_guard lock(m_lock);
        auto it = m_conns.find(id);
        return it == m_conns.end() ? nullptr : it->second;
    }

    void Emit(ENetworkEvent type, int64_t id) {
        m_cut.push_back({type, id, {}});
        EmitAll();
    }

    // Queues the events gathered in m_cut, in order, and signals once (package thread).
    void EmitAll() {
        std::function<void()> signal;
        {
            std::lock_guard lock(m_lock);
            if (!m_down) {
                for (Event& e : m_cut) m_events.push_back(std::move(e));
                signal = m_signal;
            }
        }
        m_cut.clear();
        if (signal) signal();
    }

    void Accept() {
        if (!m_acceptor || !m_acceptor->is_open()) return;
        m_acceptor->async_accept([self = shared_from_this()](const boost::system::error_code& ec, tcp::socket s) {
            if (ec == asio::error::operation_aborted) return;
            if (!ec) {
                std::shared_ptr<Conn> c;
                size_t open = 0;
                {
                    std::lock_guard lock(self->m_lock);
                    open = self->m_conns.size();
                    if (open < size_t(std::max(self->m_limits.maxConnections, 0))) {
                        c = std::make_shared<Conn>(self.get(), ++self->m_nextId);
                        self->m_conns[c->id] = c;
                    }
                }
                if (!c) {
                    boost::system::error_code e;
                    auto ep = s.remote_endpoint(e);
                    NetDebug::LogWarning("TCP server full (" + std::to_string(open) + " connections): refusing " +
                                         (e ? std::string("a peer") : ep.address().to_string()));
                    s.close(e);
                    self->Accept();
                    return;
                }
                c->socket = std::move(s);
                self->Opened(c);
            }
            self->Accept();
        });
    }

    void Opened(const std::shared_ptr<Conn>& c) {
        boost::system::error_code ec;
        c->socket.set_option(tcp::no_delay(true), ec);
        auto ep = c->socket.remote_endpoint(ec);
        if (!ec) c->remote = ep.address().to_string();
        c->open = true;
        {
            std::lock_guard lock(c->writeLock);
            c->directFd = c->socket.native_handle();
        }
        c->in.resize(ReadChunk);
        Emit(ENetworkEvent::ConnectEvent, c->id);
        Read(c);
    }

    // One read of whatever has arrived, then the frames are cut in place. An
    // idle connection waits without a deadline (the heartbeat's business).
    void Read(const std::shared_ptr<Conn>& c) {
        c->socket.async_read_some(asio::buffer(c->in.data() + c->inLength, c->in.size() - c->inLength),
                                  [self = shared_from_this(), c](const boost::system::error_code& ec, size_t n) {
                                      if (ec || c->closed) {
                                          self->Close(c);
                                          return;
                                      }
                                      c->inLength += n;
                                      if (self->CutFrames(c)) self->Read(c);
                                  });
    }

    // Hands out every whole frame held, in order, with one signal; keeps the
    // partial one at the front of the buffer, which grows to hold it once its
    // length is checked and shrinks back after it. False when a bad length
    // closed the connection (the frames before it are handed out first).
    bool CutFrames(const std::shared_ptr<Conn>& c) {
        const uint8_t* d = c->in.data();
        const size_t length = c->inLength;
        size_t pos = 0;
        while (length - pos >= 4) {
            const int32_t n = FrameLength(d + pos);
            if (n < 0 || n > TcpFrameTransport::MaxMessageSize) {
                if (!m_cut.empty()) EmitAll();
                NetDebug::LogError("TCP message length " + std::to_string(n) + " out of range; closing connection " +
                                   std::to_string(c->id));
                Close(c);
                return false;
            }
            if (length - pos - 4 < size_t(n)) break;
            m_cut.push_back({ENetworkEvent::DataEvent, c->id, std::vector<uint8_t>(d + pos + 4, d + pos + 4 + n)});
            pos += 4 + size_t(n);
        }
        if (!m_cut.empty()) EmitAll();
        if (c->closed) return false;  // closed meanwhile: no further read
        KeepPartial(*c, pos);
        return true;
    }

    // Moves the partial frame at `pos` to the front, starts its deadline if
    // it began in this read, counts its announced size as held and sizes the
    // buffer for it (package thread).
    void KeepPartial(Conn& c, size_t pos) {
        const size_t rest = c.inLength - pos;
        if (pos > 0 && rest > 0) std::memmove(c.in.data(), c.in.data() + pos, rest);
        c.inLength = rest;
        int64_t held = 0;
        size_t size = ReadChunk;
        if (rest == 0) {
            c.inFrame = false;
        } else {
            if (pos > 0 || !c.inFrame) StartFrameDeadline(c);
            if (rest >= 4) {
                held = FrameLength(c.in.data());
                size = std::max(size, 4 + size_t(held));
            }
        }
        m_bufferedBytes += held - c.heldBytes;
        c.heldBytes = held;
        if (c.in.size() < size) {
            c.in.resize(size);
        } else if (c.in.size() > size) {
            std::vector<uint8_t> smaller(size);
            std::memcpy(smaller.data(), c.in.data(), rest);
            c.in.swap(smaller);
        }
    }

    static int32_t FrameLength(const uint8_t* p) {
        return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
    }

    // The frame deadline's timer is armed once while frames go on, not per
    // frame: when it fires it closes a frame older than the deadline, else
    // waits for the rest of the current frame's time.
    void StartFrameDeadline(Conn& c) {
        c.inFrame = true;
        c.frameSince = std::chrono::steady_clock::now();
        if (!c.frameTimerArmed)
            ArmFrameTimer(c.shared_from_this(), std::chrono::milliseconds(std::max(m_limits.frameTimeoutMs, 1)));
    }

    void ArmFrameTimer(const std::shared_ptr<Conn>& c, std::chrono::steady_clock::duration after) {
        c->frameTimerArmed = true;
        c->frameTimer.expires_after(after);
        c->frameTimer.async_wait([self = shared_from_this(), c](const boost::system::error_code& ec) {
            c->frameTimerArmed = false;
            if (ec || c->closed || !c->inFrame) return;
            const auto limit = std::chrono::milliseconds(std::max(self->m_limits.frameTimeoutMs, 1));
            const auto pending = std::chrono::steady_clock::now() - c->frameSince;
            if (pending < limit) {
                self->ArmFrameTimer(c, limit - pending);
                return;
            }
            NetDebug::LogWarning("TCP frame not finished within " + std::to_string(self->m_limits.frameTimeoutMs) +
                                 " ms; closing connection " + std::to_string(c->id));
            self->Close(c);
        });
    }

    // Takes the frames waiting as the next run and writes it; the run ends
    // when none wait (package thread). Frames for a connection not open are
    // dropped.
    void WriteNext(const std::shared_ptr<Conn>& c) {
        {
            std::lock_guard lock(c->writeLock);
            if (c->closed || !c->open) c->pending.clear();
            if (c->pending.empty()) {
                c->writeScheduled = false;
                c->writing = false;
                return;
            }
            c->outgoing.clear();
            c->outgoing.swap(c->pending);
        }
        c->writing = true;
        c->writeSince = std::chrono::steady_clock::now();
        if (!c->writeTimerArmed) ArmWriteTimer(c, std::chrono::milliseconds(TcpFrameTransport::SendTimeoutMs));
        asio::async_write(c->socket, asio::buffer(c->outgoing),
                          [self = shared_from_this(), c](const boost::system::error_code& ec, size_t) {
                              if (ec || c->closed) {
                                  c->writing = false;
                                  self->Close(c);
                                  return;
                              }
                              // A burst's buffer is not kept for the quiet times after it.
                              if (c->outgoing.capacity() > KeptWriteCapacity) std::vector<uint8_t>().swap(c->outgoing);
                              self->WriteNext(c);
                          });
    }
    // Closes the connection when one write has been pending for the send
    // timeout; when it fires early (a later write started since), it waits
    // for the rest of that write's time.
    void ArmWriteTimer(const std::shared_ptr<Conn>& c, std::chrono::steady_clock::duration after) {
        c->writeTimerArmed = true;
        c->writeTimer.expires_after(after);
        c->writeTimer.async_wait([self = shared_from_this(), c](const boost::system::error_code& ec) {
            c->writeTimerArmed = false;
            if (ec || c->closed || !c->writing) return;
            const auto limit = std::chrono::milliseconds(TcpFrameTransport::SendTimeoutMs);
            const auto pending = std::chrono::steady_clock::now() - c->writeSince;
            if (pending >= limit) self->Close(c);
            else self->ArmWriteTimer(c, limit - pending);
        });
    }

    // On the package thread.
    void Close(const std::shared_ptr<Conn>& c) {
        if (c->closed) return;
        c->closed = true;
        {
            // No sender writes to the descriptor once it is closed (or reused).
            // A write still in flight owns `outgoing` until its handler runs.
            std::lock_guard lock(c->writeLock);
            c->directFd = -1;
            c->pending.clear();
        }
        boost::system::error_code ec;
        c->socket.close(ec);
        c->writeTimer.cancel();
        c->inFrame = false;
        c->frameTimer.cancel();
        m_bufferedBytes -= c->heldBytes;
        c->heldBytes = 0;
        {
            std::lock_guard lock(m_lock);
            auto it = m_conns.find(c->id);
            if (it != m_conns.end() && it->second == c) m_conns.erase(it);
        }
        Emit(ENetworkEvent::DisconnectEvent, c->id);
    }

    // A read takes up to this much; a partial frame's buffer grows to hold it.
    static constexpr size_t ReadChunk = 4096;
    // A finished write keeps its buffer for the next one up to this size.
    static constexpr size_t KeptWriteCapacity = 64 * 1024;

    asio::io_context m_ioc;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> m_work{asio::make_work_guard(m_ioc)};
    std::thread m_thread;
    std::optional<tcp::acceptor> m_acceptor;
    std::mutex m_lock;
    std::map<int64_t, std::shared_ptr<Conn>> m_conns;
    std::deque<Event> m_events;
    std::vector<Event> m_cut;  // package thread: events gathered for one EmitAll
    int64_t m_nextId = 0;
    int m_localPort = 0;
    const TcpServerLimits m_limits;
    // Bytes of partial frames held across the connections.
    std::atomic<int64_t> m_bufferedBytes{0};
    bool m_down = false;
    std::function<void()> m_signal;
};

// ---- The adapter

TcpFrameTransport::TcpFrameTransport(bool isServer) : INetworkTransport(isServer) {}

TcpFrameTransport::~TcpFrameTransport() { Destroy(); }

std::shared_ptr<TcpMessagePackage> TcpFrameTransport::Package() const {
    std::lock_guard lock(m_lock);
    return m_package;
}

bool TcpFrameTransport::Start(int port) {
    std::shared_ptr<TcpMessagePackage> pkg;
    {
        std::lock_guard lock(m_lock);
        if (!m_package) m_package = std::make_shared<TcpMessagePackage>([this] { SignalEvent(); }, m_limits);
        pkg = m_package;
    }
    if (!IsServer()) return true;
    return pkg->Listen(port, m_bindAddress);
}

bool TcpFrameTransport::Connect(const std::string& address, int port) {
    try {
        std::shared_ptr<TcpMessagePackage> pkg;
        {
            std::lock_guard lock(m_lock);
            if (!m_package) m_package = std::make_shared<TcpMessagePackage>([this] { SignalEvent(); }, m_limits);
            pkg = m_package;
        }
        return pkg->ConnectTo(address, port);
    } catch (const std::exception& e) {
        NetDebug::LogError(e.what());
        return false;
    }
}

bool TcpFrameTransport::Receive(TransportEventData& eventData) {
    eventData = TransportEventData{};
    auto pkg = Package();
    if (!pkg) return false;
    TcpMessagePackage::Event ev;
    if (!pkg->Next(ev)) return false;
    eventData.type = ev.type;
    eventData.connectionId = ev.id;
    eventData.data = std::move(ev.data);
    std::lock_guard lock(m_lock);
    eventData.disconnectInfo = m_disconnectInfo;
    if (ev.type == ENetworkEvent::DisconnectEvent) m_disconnectInfo = EDisconnectInfo();
    return true;
}

void TcpFrameTransport::Destroy() {
    std::shared_ptr<TcpMessagePackage> pkg;
    {
        std::lock_guard lock(m_lock);
        pkg = std::move(m_package);
    }
    if (pkg) pkg->Shutdown();
}

bool TcpFrameTransport::Send(int64_t connectionId, std::span<const uint8_t> data) {
    auto pkg = Package();
    if (!pkg) return false;
    try {
        return pkg->Send(IsServer() ? connectionId : 0, data);
    } catch (const std::exception& e) {
        NetDebug::LogError(e.what());
        return false;
    }
}

bool TcpFrameTransport::Disconnect(int64_t connectionId, EDisconnectReason reason) {
    auto pkg = Package();
    if (!pkg) return false;
    if (IsServer()) return pkg->Disconnect(connectionId);
    {
        std::lock_guard lock(m_lock);
        m_disconnectInfo = EDisconnectInfo(reason, 0);
    }
    pkg->Disconnect(0);
    return true;
}

int64_t TcpFrameTransport::BufferedBytes() const {
    auto pkg = Package();
    return pkg ? pkg->BufferedBytes() : 0;
}

int TcpFrameTransport::LocalPort() const {
    auto pkg = Package();
    return pkg ? pkg->LocalPort() : 0;
}

std::string TcpFrameTransport::GetClientAddress(int64_t connectionId) const {
    auto pkg = Package();
    return pkg ? pkg->RemoteAddress(connectionId) : std::string();
}

}  // namespace SimpleNetCore
