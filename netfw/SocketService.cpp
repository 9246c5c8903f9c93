/*
 * Runs a TCP or UDP connection on one background thread. Connect clears the remains of the last
 * connection and starts the thread; RequestConnect opens the socket, queues the first receive and
 * then stays in io.run(), where each completion hands its bytes to DealByte and queues the next
 * receive. Close and Dispose set `closing`, stop the io_context, join the thread and only then
 * close the sockets. The life lock serialises Connect, Close and Dispose, the send lock guards
 * writes and socket closing, and the state lock keeps flags and state reports in step.
 */
#include "netfw/SocketService.h"

#include <boost/asio.hpp>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"

namespace asio = boost::asio;
using boost::asio::ip::tcp;
using boost::asio::ip::udp;

struct SocketService::Impl {
    asio::io_context io;
    tcp::socket tcpSocket{io};
    udp::socket udpSocket{io};
    std::atomic<bool> pending{false};  // a connect thread is running its connect
    std::atomic<bool> closing{false};
    // Orders the state reports of the I/O thread (connected, broken) against
    // Close's, and makes `pending` and `isConnect` change together.
    std::mutex stateLock;

    // Uses the error_code overloads, so a socket that is already broken cannot make closing throw.
    // Linger with a zero timeout drops unsent data and resets the TCP connection instead of
    // waiting for it to drain.
    void CloseSockets() {
        boost::system::error_code ec;
        if (tcpSocket.is_open()) {
            tcpSocket.set_option(asio::socket_base::linger(true, 0), ec);
            tcpSocket.close(ec);
        }
        if (udpSocket.is_open()) udpSocket.close(ec);
    }
};

SocketService::SocketService() : m_impl(std::make_unique<Impl>()) {}

SocketService::~SocketService() {
    // The thread stops before anything it may call goes away.
    m_impl->closing = true;
    m_impl->io.stop();
    if (m_connThread.joinable()) m_connThread.join();
    m_impl->CloseSockets();
}

void SocketService::Init() {}

void SocketService::Dispose() {
    std::lock_guard<std::mutex> life(m_lifeLock);
    isConnect = false;
    m_impl->closing = true;
    m_impl->io.stop();
    // A thread cannot join itself, so the join is skipped when the call comes from a callback on
    // the connection thread.
    if (m_connThread.joinable() && m_connThread.get_id() != std::this_thread::get_id()) m_connThread.join();
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_impl->CloseSockets();
}

void SocketService::Connect() {
    std::lock_guard<std::mutex> life(m_lifeLock);
    bool pending, connected;
    {
        // Both flags are read under one lock. Read separately, they could show a connect that has
        // just finished as neither pending nor connected.
        std::lock_guard<std::mutex> state(m_impl->stateLock);
        pending = m_impl->pending;
        connected = isConnect;
    }
    if (pending) {
        engine::Debug::LogWarning("Connect ignored: a connect is already pending");
        return;
    }
    if (connected) CloseLocked();
    // A thread whose connect failed or whose stream ended has finished but is still joinable, and
    // assigning a new thread over a joinable one terminates the program.
    if (m_connThread.joinable()) m_connThread.join();
    {
        // A socket left by a failed connect or a broken stream.
        std::lock_guard<std::mutex> lock(m_sendLock);
        m_impl->CloseSockets();
    }
    // Once run() has returned or stop() was called, the io_context stays stopped; without restart
    // the new thread's run() would return at once.
    m_impl->io.restart();
    m_impl->closing = false;
    // Set before the thread starts, so a Connect that follows immediately already sees it.
    m_impl->pending = true;
    m_connThread = std::thread([this] { RequestConnect(); });
}

namespace {
// One receive on `socket` into buf[offset..]; `deal` gets each non-empty
// completion; `ended` runs once when the loop ends other than by Close.
template <class Socket>
struct ReceiveLoop {
    Socket& socket;
    SocketService& owner;
    std::atomic<bool>& closing;
    std::function<void()> ended;
    bool stream;

    void Start() {
        auto& buf = owner.m_readData;
        size_t at = static_cast<size_t>(owner.m_offset);
        // With the offset at the buffer's end, 1048576, the receive would have no room and
        // complete with 0 bytes, which a stream takes for the peer closing. It starts at 0
        // instead.
        if (at >= buf.size()) at = 0;
        // The loop object is a temporary at its call sites, so the handler carries its own copy.
        // The references inside it point to members of the service, which joins the thread before
        // they go.
        socket.async_receive(asio::buffer(buf.data() + at, buf.size() - at),
                             [self = *this](const boost::system::error_code& ec, size_t n) mutable {
                                 self.Done(ec, n);
                             });
    }
    void Done(const boost::system::error_code& ec, size_t n) {
        // Returning without Start ends the loop silently; Close makes its own report.
        if (closing || ec == asio::error::operation_aborted) return;
        if (ec) {
            // The stream ended (n == 0 on a stream is the peer closing).
            ended();
            return;
        }
        // An empty datagram is valid in UDP and the loop goes on; only on a stream do 0 bytes mean
        // the end.
        if (n > 0 || !stream) {
            // The offset is passed by reference: the value DealByte leaves there is where the next
            // Start places its bytes.
            if (n > 0) owner.DealByte(owner.m_readData, owner.m_offset, static_cast<int>(n));
            Start();
            return;
        }
        ended();
    }
};
}  // namespace

void SocketService::RequestConnect() {
    ReportState(NetworkState::Connecting);
    const std::string ip = m_IPaddress;
    const int32_t port = m_port;
    // Called with the state lock held.
    auto fail = [&](const std::string& what) {
        engine::Debug::LogError("IP :" + ip + " Port: " + std::to_string(port) + " :" + what);
        isConnect = false;
        m_impl->pending = false;
        ReportState(NetworkState::FaildToConnect);
    };
    auto broken = [this] {
        // The peer closed or the socket failed: the connection is gone.
        std::lock_guard<std::mutex> state(m_impl->stateLock);
        // exchange lets one report through. If a failed Send has already cleared isConnect and
        // reported the break, the receive loop adds no second one.
        if (m_impl->closing || !isConnect.exchange(false)) return;
        ReportState(NetworkState::ConnectBreak);
    };
    try {
        boost::system::error_code ec;
        auto addr = asio::ip::make_address_v4(ip, ec);
        if (ec) throw std::runtime_error("An invalid IP address was specified.");
        if (m_protocolType == ProtocolType::Udp) {
            udp::endpoint ep(addr, static_cast<unsigned short>(port));
            m_impl->udpSocket.open(udp::v4());
            // Connecting a UDP socket only fixes the peer address, with no handshake, so Connected
            // is reported without any answer from the server.
            m_impl->udpSocket.connect(ep);
            m_offset = 0;
            std::lock_guard<std::mutex> state(m_impl->stateLock);
            // Queued before io.run() below, which would return at once with no work outstanding.
            ReceiveLoop<udp::socket>{m_impl->udpSocket, *this, m_impl->closing, broken, false}.Start();
            isConnect = true;
            m_impl->pending = false;
            ReportState(NetworkState::Connected);
        } else {
            tcp::endpoint ep(addr, static_cast<unsigned short>(port));
            m_impl->tcpSocket.open(tcp::v4());
            // Asynchronous so that io.stop() can end a connect still in progress; a blocking one
            // would hold Close in its join. `fail` refers to locals of this function, so the
            // function must not return while the handler may still run.
            m_impl->tcpSocket.async_connect(ep, [this, fail, broken](const boost::system::error_code& e) {
                std::lock_guard<std::mutex> state(m_impl->stateLock);
                if (m_impl->closing) {
                    m_impl->pending = false;
                    return;
                }
                if (e) {
                    fail(e.message());
                    return;
                }
                boost::system::error_code ignored;
                // Turns off Nagle's algorithm so small messages leave without delay. A failure is
                // ignored because the connection works without it.
                m_impl->tcpSocket.set_option(tcp::no_delay(true), ignored);
                m_offset = 0;
                ReceiveLoop<tcp::socket>{m_impl->tcpSocket, *this, m_impl->closing, broken, true}.Start();
                isConnect = true;
                m_impl->pending = false;
                ReportState(NetworkState::Connected);
            });
        }
    } catch (const std::exception& e) {
        // Unwinding has already released a state lock taken inside the try block, so locking it
        // here cannot deadlock.
        std::lock_guard<std::mutex> state(m_impl->stateLock);
        fail(e.what());
        return;
    }
    m_impl->io.run();
    m_impl->pending = false;
}

void SocketService::Send(const std::vector<uint8_t>& bytes) {
    // Keeps messages from two threads from mixing in the stream, and keeps Close from closing the
    // socket in the middle of a write.
    std::lock_guard<std::mutex> lock(m_sendLock);
    try {
        boost::system::error_code ec;
        if (m_protocolType == ProtocolType::Udp) {
            if (!m_impl->udpSocket.is_open()) throw std::runtime_error("The socket is not connected.");
            m_impl->udpSocket.send(asio::buffer(bytes), 0, ec);
        } else {
            if (!m_impl->tcpSocket.is_open()) throw std::runtime_error("The socket is not connected.");
            // write repeats until the whole array is sent or an error occurs; a single send on a
            // stream may take only part of it.
            asio::write(m_impl->tcpSocket, asio::buffer(bytes), ec);
        }
        if (ec) throw std::runtime_error(ec.message());
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Send Error: ") + e.what());
        // The state lock is taken inside the send lock here, so code holding the state lock must
        // never wait for the send lock.
        std::lock_guard<std::mutex> state(m_impl->stateLock);
        isConnect = false;
        ReportState(NetworkState::ConnectBreak);
    }
}

void SocketService::Close() {
    std::lock_guard<std::mutex> life(m_lifeLock);
    CloseLocked();
}

// The caller holds the life lock. ConnectBreak is reported even if nothing was connected.
void SocketService::CloseLocked() {
    {
        // `closing` is set under the same lock as the report, so the connection thread cannot
        // report Connected or a second break afterwards. The state callback runs with this lock
        // held and must not call Connect or Close itself.
        std::lock_guard<std::mutex> state(m_impl->stateLock);
        isConnect = false;
        ReportState(NetworkState::ConnectBreak);
        m_impl->closing = true;
    }
    m_impl->io.stop();
    if (m_connThread.joinable() && m_connThread.get_id() != std::this_thread::get_id()) m_connThread.join();
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        m_impl->CloseSockets();
    }
    m_impl->pending = false;
}

void SocketService::DealByte(const std::vector<uint8_t>& data, int& offset, int length) {
    if (m_byteCallBack) m_byteCallBack(data, offset, length);
}
