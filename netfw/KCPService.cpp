/*
 * Carries messages over UDP with the KCP protocol. The receive thread only puts datagrams into
 * mRecvQueue; update, which has to be called regularly, feeds them to mKcp, lets it send what is
 * due and hands whole messages to m_byteCallBack. Send just queues in mKcp, so it needs an earlier
 * Connect and a later update. m_kcpLock guards mKcp and the contact flags across these calls.
 */
#include "netfw/KCPService.h"

#include <boost/asio.hpp>

#include <chrono>

#include "engine/Log.h"

namespace asio = boost::asio;
using boost::asio::ip::udp;

namespace {
std::mutex s_clockLock;
std::function<uint32_t()> s_clock;
}  // namespace

struct KCPService::Impl {
    asio::io_context io;
    udp::socket socket{io};
    udp::endpoint sender;
    udp::endpoint server;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(c_maxDatagram);
    std::atomic<bool> closing{false};
    std::atomic<bool> dropped{false};
};

KCPService::KCPService() : m_impl(std::make_unique<Impl>()) {}

KCPService::~KCPService() { StopReceiver(); }

uint32_t KCPService::iclock() {
    {
        std::lock_guard<std::mutex> lock(s_clockLock);
        // The replacement clock runs under s_clockLock, so it must not call iclock or SetClock.
        if (s_clock) return s_clock();
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    // Keeps the low 32 bits, which wrap about every 49.7 days; times are therefore compared by
    // difference.
    return static_cast<uint32_t>(ms);
}

void KCPService::SetClock(std::function<uint32_t()> clock) {
    std::lock_guard<std::mutex> lock(s_clockLock);
    s_clock = std::move(clock);
}

std::string KCPService::dump_bytes(const uint8_t* buf, size_t size) {
    std::string out;
    // Decimal values, each followed by a space: the bytes 1 and 255 give "1 255 ".
    for (size_t i = 0; i < size; ++i) out += std::to_string(buf[i]) + " ";
    return out;
}

void KCPService::StopReceiver() {
    // closing comes first so that a running handler does not start another receive; the join then
    // keeps the socket from being closed under it. On the receive thread itself the join is
    // skipped, as a thread cannot wait for itself.
    m_impl->closing = true;
    m_impl->io.stop();
    if (m_recvThread.joinable() && m_recvThread.get_id() != std::this_thread::get_id()) m_recvThread.join();
    boost::system::error_code ec;
    if (m_impl->socket.is_open()) m_impl->socket.close(ec);
}

void KCPService::reset_state() {
    mNeedUpdateFlag = false;
    mNextUpdateTime = mConnectStartTime = mLastSendConnectTime = 0;
    // Datagrams of the old connection must not reach the new mKcp.
    mRecvQueue.Clear();
    mKcp.reset();
    m_contacted = false;
    m_waitingContact = false;
}

void KCPService::init_kcp(uint32_t conv) {
    mKcp = std::make_unique<Kcp>(conv, [this](const uint8_t* data, size_t size) {
        boost::system::error_code ec;
        if (m_impl->socket.is_open()) m_impl->socket.send_to(asio::buffer(data, size), m_impl->server, 0, ec);
        if (ec) engine::Debug::LogError(ec.message());
    });
    // In KCP's terms: no-delay mode on, a 10 ms interval, fast resend after 2 skipped
    // acknowledgements and no congestion window.
    mKcp->NoDelay(1, 10, 2, 1);
    mKcp->SetMinRto(30);
    mKcp->WndSize(128, 128);
}

void KCPService::Connect() {
    engine::Debug::Log("Connect " + m_IPaddress + " : " + std::to_string(m_port));
    StopReceiver();
    std::lock_guard<std::mutex> lock(m_kcpLock);
    boost::system::error_code ec;
    // Takes a dotted IPv4 address, no host name; when it throws, the old receiver is already
    // stopped.
    auto addr = asio::ip::make_address_v4(m_IPaddress, ec);
    if (ec) throw std::invalid_argument("An invalid IP address was specified.");
    m_impl->server = udp::endpoint(addr, static_cast<unsigned short>(m_port));
    // After a stop, run would return at once without this.
    m_impl->io.restart();
    m_impl->closing = false;
    m_impl->socket.open(udp::v4());
    ReportState(NetworkState::Connecting);
    m_impl->socket.connect(m_impl->server, ec);
    if (ec) {
        engine::Debug::LogError(ec.message());
        isConnect = false;
    } else {
        // Sends may now go out; Connected waits for the server's first datagram.
        isConnect = true;
    }
    reset_state();
    init_kcp(1);
    mConnectStartTime = iclock();
    // The receive loop.
    auto* impl = m_impl.get();
    struct Loop {
        KCPService* self;
        Impl* impl;
        void operator()() const {
            impl->socket.async_receive_from(
                asio::buffer(impl->buffer), impl->sender,
                [self = self, impl = impl](const boost::system::error_code& e, size_t n) {
                    if (impl->closing || e == asio::error::operation_aborted) return;
                    if (!e) {
                        // The bytes are copied out because the next receive writes into the same
                        // buffer.
                        if (self->mRecvQueue.Push(std::vector<uint8_t>(impl->buffer.begin(), impl->buffer.begin() + n)) !=
                                engine::HandOverPush::Queued &&
                            !impl->dropped.exchange(true))
                            engine::Debug::LogWarning("KCP receive queue full: datagrams dropped");
                    }
                    // A refused datagram (no server yet) does not end the loop.
                    if (impl->socket.is_open()) Loop{self, impl}();
                });
        }
    };
    // The first receive is queued before the thread starts, as run returns when it has no work.
    Loop{this, impl}();
    m_recvThread = std::thread([impl] { impl->io.run(); });
}

void KCPService::Send(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(m_kcpLock);
    if (!mKcp) {
        engine::Debug::LogError("KCP Send before Connect: dropped");
        return;
    }
    if (mKcp->Send(bytes.data(), bytes.size()) < 0) {
        engine::Debug::LogError("KCP Send refused: " + std::to_string(bytes.size()) + " bytes");
        return;
    }
    // The time-out counts from the first send, not from Connect: connecting a UDP socket sends
    // nothing, so the server has nothing to answer before.
    if (!m_contacted && !m_waitingContact) {
        m_waitingContact = true;
        m_firstSendTime = iclock();
    }
    mNeedUpdateFlag = true;
}

void KCPService::Close() {
    StopReceiver();
    {
        std::lock_guard<std::mutex> lock(m_kcpLock);
        mKcp.reset();
        m_contacted = false;
        m_waitingContact = false;
    }
    isConnect = false;
    ReportState(NetworkState::ConnectBreak);
}

void KCPService::Update() { update(iclock()); }

void KCPService::Dispose() {
    StopReceiver();
    isConnect = false;
}

void KCPService::update(uint32_t current) {
    std::vector<std::vector<uint8_t>> messages;
    {
        std::lock_guard<std::mutex> lock(m_kcpLock);
        // A time-out clears isConnect, so later calls return here and the failure is not reported
        // again.
        if (!isConnect || !mKcp) return;
        bool wasContacted = m_contacted;
        process_recv_queue();
        // The signed difference holds across the wrap: with 4294967290 due and 4 now it is 10, so
        // the update runs.
        if (mNeedUpdateFlag || static_cast<int32_t>(current - mNextUpdateTime) >= 0) {
            mKcp->Update(current);
            mNextUpdateTime = mKcp->Check(current);
            mNeedUpdateFlag = false;
        }
        for (int n = mKcp->PeekSize(); n > 0; n = mKcp->PeekSize()) {
            std::vector<uint8_t> msg(static_cast<size_t>(n));
            if (mKcp->Recv(msg.data(), msg.size()) <= 0) break;
            messages.push_back(std::move(msg));
        }
        if (!wasContacted && m_contacted) {
            m_waitingContact = false;
        } else if (!m_contacted && m_waitingContact && current - m_firstSendTime > CONNECT_TIMEOUT) {
            m_waitingContact = false;
            isConnect = false;
            mKcp.reset();
            engine::Debug::LogError("KCP connect timed out: no answer from " + m_IPaddress + ":" + std::to_string(m_port));
        }
        // Reported before the messages are handed over, but with m_kcpLock held: whatever
        // ReportState calls directly must not come back into Send, Close or update.
        if (!wasContacted && m_contacted) ReportState(NetworkState::Connected);
        else if (!isConnect) ReportState(NetworkState::FaildToConnect);
    }
    // Handed over outside the lock: the message layer may send.
    for (auto& msg : messages) {
        int offset = 0;
        if (m_byteCallBack) m_byteCallBack(msg, offset, static_cast<int>(msg.size()));
    }
}

// Needs m_kcpLock held and mKcp set. A datagram that mKcp refuses does not count as contact; an
// accepted one also asks for an update, so that acknowledgements can go out in the same pass.
void KCPService::process_recv_queue() {
    for (const auto& datagram : mRecvQueue.TakeAll()) {
        int rc = mKcp->Input(datagram.data(), datagram.size());
        if (rc < 0) {
            engine::Debug::LogWarning("KCP datagram dropped (" + std::to_string(rc) + "), " +
                                      std::to_string(datagram.size()) + " bytes");
            continue;
        }
        m_contacted = true;
        mNeedUpdateFlag = true;
    }
}
