// The message library: a 64-byte round trip between two endpoints on loopback
// (plain and with gzip + RC4) beside a raw Boost.Asio echo of the same framed
// bytes, with a raw Asio breakdown of the library's thread hops; the send
// path of one 200-byte message beside deflate with a reused stream plus
// OpenSSL RC4; the serializer beside memcpy of its output; frame extraction
// beside one scan of the same bytes.
#include <benchmark/benchmark.h>

#include <utility>

#include <boost/asio.hpp>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <zlib.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "engine/TypeRegistry.h"
#include "netlib/MessageDispatcher.h"
#include "netlib/NetDataReader.h"
#include "netlib/NetDataWriter.h"
#include "netlib/NetCustomSerializer.h"
#include "netlib/NetworkClientManager.h"
#include "netlib/TcpFrameTransport.h"
#include "netlib/simpletcp/SimpleTcp.h"

using namespace SimpleNetCore;
using namespace SimpleNetManager;

namespace {

struct BenchBlob : INetSerializable {
    std::vector<uint8_t> bytes;
    void Serialize(NetDataWriter& w) const override { w.Put(std::vector<uint8_t>(bytes)); }
    void Deserialize(NetDataReader& r) override { bytes = r.GetByteArray(); }
};

}  // namespace

MUSEUM_REGISTER_TYPE(BenchBlob, SimpleNetCore::INetSerializable);

namespace {

// ---- Round trip

struct Pair {
    explicit Pair(bool layers, bool gzipOnly = false) {
        auto sd = std::make_shared<MessageDispatcher>(false);  // no login gate for the echo
        auto sc = ServerConfiguration::NewDefaultConfiguration(std::make_shared<TcpFrameTransport>(true),
                                                               std::make_shared<NetCustomSerializer>(), sd);
        auto cd = std::make_shared<MessageDispatcher>(false);
        auto cc = ClientConfiguration::NewDefaultConfiguration(std::make_shared<TcpFrameTransport>(false),
                                                               std::make_shared<NetCustomSerializer>(), cd);
        if (layers) {
            sc->SetMsgCompress("gzip");
            cc->SetMsgCompress("gzip");
            if (!gzipOnly) {
                sc->EnableEncryption();
                cc->SetIsEncryption(true);
            }
        }
        server = std::make_unique<NetworkServerManager>(sc);
        server->Start(0);
        client = std::make_unique<NetworkClientManager>(cc);
        client->Start();
        sd->RegisterMsgEvent<BenchBlob>(MessageHandlerDelegate::Bind(this, [this](const NetMessageData& d) {
            server->Send(d.session, *d.msgData);
        }));
        cd->RegisterMsgEvent<BenchBlob>(MessageHandlerDelegate::Bind(this, [this](const NetMessageData&) { ++echoes; }));
        client->Connect("127.0.0.1", server->Transport()->LocalPort());
        while (!client->IsConnected()) Pump();
    }
    ~Pair() {
        client->Stop();
        server->Stop();
    }
    void Pump() {
        server->Update(0);
        client->Update(0);
    }
    std::unique_ptr<NetworkServerManager> server;
    std::unique_ptr<NetworkClientManager> client;
    int echoes = 0;
};

void RoundTrip(benchmark::State& state, bool layers, bool gzipOnly = false) {
    Pair p(layers, gzipOnly);
    BenchBlob msg;
    msg.bytes.assign(64, 0x5A);
    for (auto _ : state) {
        int want = p.echoes + 1;
        p.client->Send(msg);
        while (p.echoes < want) p.Pump();
    }
}
void BM_RoundTrip64_Plain(benchmark::State& s) { RoundTrip(s, false); }
void BM_RoundTrip64_GzipRc4(benchmark::State& s) { RoundTrip(s, true); }
BENCHMARK(BM_RoundTrip64_Plain)->UseRealTime();
BENCHMARK(BM_RoundTrip64_GzipRc4)->UseRealTime();
void BM_RoundTrip64_GzipOnly(benchmark::State& s) { RoundTrip(s, true, true); }
BENCHMARK(BM_RoundTrip64_GzipOnly)->UseRealTime();

// Floor: a raw Boost.Asio echo of the same framed bytes (the plain packet of a
// 64-byte message: 4-byte length + 5-byte header + counter + name + field).
void BM_RoundTrip64_RawAsioEchoFloor(benchmark::State& state) {
    namespace asio = boost::asio;
    using asio::ip::tcp;
    asio::io_context ioc;
    tcp::acceptor acceptor(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    int port = acceptor.local_endpoint().port();
    std::thread echo([&] {
        tcp::socket s = acceptor.accept();
        s.set_option(tcp::no_delay(true));
        uint8_t buf[4096];
        boost::system::error_code ec;
        for (;;) {
            uint8_t h[4];
            asio::read(s, asio::buffer(h), ec);
            if (ec) return;
            size_t n = size_t(h[0]) << 24 | size_t(h[1]) << 16 | size_t(h[2]) << 8 | h[3];
            asio::read(s, asio::buffer(buf, n), ec);
            if (ec) return;
            asio::write(s, asio::buffer(h), ec);
            asio::write(s, asio::buffer(buf, n), ec);
        }
    });
    tcp::socket c(ioc);
    c.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)));
    c.set_option(tcp::no_delay(true));
    std::vector<uint8_t> frame(4 + 5 + 4 + 4 + 9 + 4 + 64, 0x5A);
    uint32_t n = uint32_t(frame.size() - 4);
    frame[0] = uint8_t(n >> 24), frame[1] = uint8_t(n >> 16), frame[2] = uint8_t(n >> 8), frame[3] = uint8_t(n);
    std::vector<uint8_t> in(frame.size());
    for (auto _ : state) {
        asio::write(c, asio::buffer(frame));
        asio::read(c, asio::buffer(in));
    }
    c.close();
    echo.join();
}
BENCHMARK(BM_RoundTrip64_RawAsioEchoFloor)->UseRealTime();

namespace asio = boost::asio;
using asio::ip::tcp;

// Breakdown: the thread hops the library's thread rules require, with raw
// Asio and nothing else. Each side's reads run on an I/O thread of its own
// (one read of what has arrived, frames cut in place, handed to a locked
// queue); the handlers run on the main thread, which polls both queues as the
// round trip pumps both endpoints; a send with no write in flight is written
// at once on the main thread without blocking, and only what the socket does
// not take is posted to the I/O thread, which writes it. Two thread wake-ups
// a round trip, as the floor has, plus the hand-overs to the main thread.
class HopSide {
public:
    HopSide() : m_thread([this] { m_ioc.run(); }) {}
    ~HopSide() {
        asio::post(m_ioc, [this] {
            boost::system::error_code ec;
            m_socket.close(ec);
        });
        m_work.reset();
        m_thread.join();
    }
    asio::io_context& Context() { return m_ioc; }
    void Open(tcp::socket s) {
        m_socket = std::move(s);
        m_socket.set_option(tcp::no_delay(true));
        asio::post(m_ioc, [this] { Read(); });
    }
    // Main thread.
    void Send(const std::vector<uint8_t>& frame) {
        std::lock_guard lock(m_writeLock);
        size_t sent = 0;
        if (!m_writing) {
            ssize_t n;
            do n = ::send(m_socket.native_handle(), frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            while (n < 0 && errno == EINTR);
            sent = n > 0 ? size_t(n) : 0;
            if (sent == frame.size()) return;
        }
        m_pending.insert(m_pending.end(), frame.begin() + long(sent), frame.end());
        if (!std::exchange(m_writing, true)) asio::post(m_ioc, [this] { WriteNext(); });
    }
    // Main thread: the next message body, if one waits.
    bool Take(std::vector<uint8_t>& body) {
        if (!m_waiting.load(std::memory_order_acquire)) return false;
        std::lock_guard lock(m_lock);
        if (m_got.empty()) return false;
        body = std::move(m_got.front());
        m_got.pop_front();
        m_waiting.store(!m_got.empty(), std::memory_order_release);
        return true;
    }

private:
    // I/O thread: writes what waits until nothing does.
    void WriteNext() {
        {
            std::lock_guard lock(m_writeLock);
            if (m_pending.empty()) {
                m_writing = false;
                return;
            }
            m_out.clear();
            m_out.swap(m_pending);
        }
        asio::async_write(m_socket, asio::buffer(m_out), [this](const boost::system::error_code& ec, size_t) {
            if (!ec) WriteNext();
        });
    }

    void Read() {
        m_socket.async_read_some(asio::buffer(m_in.data() + m_have, m_in.size() - m_have),
                                 [this](const boost::system::error_code& ec, size_t n) {
                                     if (ec) return;
                                     m_have += n;
                                     size_t pos = 0;
                                     while (m_have - pos >= 4) {
                                         const uint8_t* d = m_in.data() + pos;
                                         size_t len = size_t(d[0]) << 24 | size_t(d[1]) << 16 | size_t(d[2]) << 8 | d[3];
                                         if (m_have - pos - 4 < len) break;
                                         {
                                             std::lock_guard lock(m_lock);
                                             m_got.emplace_back(d + 4, d + 4 + len);
                                         }
                                         m_waiting.store(true, std::memory_order_release);
                                         pos += 4 + len;
                                     }
                                     std::memmove(m_in.data(), m_in.data() + pos, m_have - pos);
                                     m_have -= pos;
                                     Read();
                                 });
    }

    asio::io_context m_ioc;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> m_work{asio::make_work_guard(m_ioc)};
    tcp::socket m_socket{m_ioc};
    std::vector<uint8_t> m_in = std::vector<uint8_t>(4096);
    size_t m_have = 0;
    std::vector<uint8_t> m_out;  // I/O thread: the write in flight
    std::mutex m_writeLock;
    std::vector<uint8_t> m_pending;  // under m_writeLock
    bool m_writing = false;          // under m_writeLock: a write is posted or in flight
    std::mutex m_lock;
    std::deque<std::vector<uint8_t>> m_got;
    std::atomic<bool> m_waiting{false};
    std::thread m_thread;
};

void BM_RoundTrip64_RawAsioThreadHops(benchmark::State& state) {
    HopSide server, client;
    {
        asio::io_context setup;
        tcp::acceptor acceptor(setup, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        tcp::socket c(client.Context());
        c.connect(acceptor.local_endpoint());
        tcp::socket s(server.Context());
        acceptor.accept(s);
        server.Open(std::move(s));
        client.Open(std::move(c));
    }
    std::vector<uint8_t> frame(4 + 5 + 4 + 4 + 9 + 4 + 64, 0x5A);
    uint32_t n = uint32_t(frame.size() - 4);
    frame[0] = uint8_t(n >> 24), frame[1] = uint8_t(n >> 16), frame[2] = uint8_t(n >> 8), frame[3] = uint8_t(n);
    std::vector<uint8_t> body;
    for (auto _ : state) {
        client.Send(frame);
        for (;;) {
            if (server.Take(body)) server.Send(frame);
            if (client.Take(body)) break;
        }
    }
}
BENCHMARK(BM_RoundTrip64_RawAsioThreadHops)->UseRealTime();

// ---- Send path of one 200-byte message

class NullTransport : public INetworkTransport {
public:
    NullTransport() : INetworkTransport(false) {}
    bool Start(int) override { return true; }
    bool Connect(const std::string&, int) override { return true; }
    bool Receive(TransportEventData& e) override {
        e = {};
        return false;
    }
    void Destroy() override {}
    bool Send(int64_t, std::span<const uint8_t>) override { return true; }
    bool Disconnect(int64_t, EDisconnectReason) override { return true; }
};

void BM_SendPath200_SerializeCounterGzipRc4Header(benchmark::State& state) {
    auto cfg = ClientConfiguration::NewDefaultConfiguration(std::make_shared<NullTransport>(),
                                                            std::make_shared<NetCustomSerializer>(), nullptr);
    cfg->SetMsgCompress("gzip");
    cfg->SetIsEncryption(true);
    cfg->DisableMultithreading();
    NetworkClientManager engine(cfg);
    auto session = std::make_shared<Session>(0);
    BenchBlob msg;
    msg.bytes.resize(200);
    for (size_t i = 0; i < msg.bytes.size(); ++i) msg.bytes[i] = uint8_t(i * 31);
    NetMsgProcessPluginBase* data = cfg->GetPlugin(0);
    INetMsgSerializer* ser = cfg->GetMsgSerializer();
    for (auto _ : state) {
        auto body = ser->Serialize("BenchBlob", &msg);
        auto packet = data->SendProcess(session, 0, body);
        benchmark::DoNotOptimize(packet);
    }
    engine.Stop();
}
BENCHMARK(BM_SendPath200_SerializeCounterGzipRc4Header);

void BM_SendPath200_DeflateReusedStreamPlusRc4Floor(benchmark::State& state) {
    std::vector<uint8_t> in(4 + 4 + 9 + 4 + 200);
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 31);
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())) + 32), enc(out.size());
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(ctx, "legacy");
    EVP_CIPHER* rc4 = EVP_CIPHER_fetch(ctx, "RC4", nullptr);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (auto _ : state) {
        deflateReset(&z);
        z.next_in = in.data();
        z.avail_in = uInt(in.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        int len = 0;
        EVP_EncryptInit_ex2(c, rc4, key, nullptr, nullptr);
        EVP_EncryptUpdate(c, enc.data(), &len, out.data(), int(z.total_out));
        benchmark::DoNotOptimize(enc.data());
    }
    EVP_CIPHER_CTX_free(c);
    EVP_CIPHER_free(rc4);
    OSSL_PROVIDER_unload(legacy);
    OSSL_LIB_CTX_free(ctx);
    deflateEnd(&z);
}
BENCHMARK(BM_SendPath200_DeflateReusedStreamPlusRc4Floor);

// ---- Serializer

const std::vector<int32_t>& Ints() {
    static const std::vector<int32_t> ints = [] {
        std::vector<int32_t> v(10000);
        for (int32_t i = 0; i < 10000; ++i) v[size_t(i)] = i;
        return v;
    }();
    return ints;
}

void WriteBatch(NetDataWriter& w) {
    w.PutValues(std::span<const int32_t>(Ints()));
    for (int i = 0; i < 100; ++i) w.Put(std::string_view("a string of some thirty bytes.."));
}

// The batch written into one writer kept across the loop, the bytes taken
// out by `out` each time.
template <class Out>
void WriteRows(benchmark::State& state, Out out) {
    NetDataWriter w;
    for (auto _ : state) {
        w.Reset();
        WriteBatch(w);
        auto bytes = out(w);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// The row: the ints as one batch, the strings one copy each, the bytes taken
// out as an owned vector (no copy) from a writer the caller keeps; its next
// message gets a buffer of the same capacity at once (as the floor makes its
// one output vector).
void BM_Serializer_10000IntsAnd100Strings(benchmark::State& state) {
    WriteRows(state, [](NetDataWriter& w) { return w.TakeData(); });
}
BENCHMARK(BM_Serializer_10000IntsAnd100Strings);

// Breakdown: the bytes copied out instead (CopyData). The copy is the cost:
// see MemcpyOutOfA64KiBBuffer.
void BM_Serializer_10000IntsAnd100StringsCopiedOut(benchmark::State& state) {
    WriteRows(state, [](NetDataWriter& w) { return w.CopyData(); });
}
BENCHMARK(BM_Serializer_10000IntsAnd100StringsCopiedOut);

// Breakdown: a fresh writer each time, grown from 64 bytes to 64 KiB and
// taken out, as the message serializer does.
void BM_Serializer_10000IntsAnd100StringsFreshWriter(benchmark::State& state) {
    for (auto _ : state) {
        NetDataWriter w;
        WriteBatch(w);
        auto out = w.TakeData();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Serializer_10000IntsAnd100StringsFreshWriter);

// Breakdown: the same bytes with one Put per int (a capacity check each).
void BM_Serializer_10000IntsOneByOneAnd100Strings(benchmark::State& state) {
    for (auto _ : state) {
        NetDataWriter w;
        for (int32_t i : Ints()) w.Put(i);
        for (int i = 0; i < 100; ++i) w.Put(std::string_view("a string of some thirty bytes.."));
        auto out = w.TakeData();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Serializer_10000IntsOneByOneAnd100Strings);

// Breakdown: the writing alone, into a writer reused at its size (no growth, no copy out).
void BM_Serializer_10000IntsAnd100StringsReusedWriter(benchmark::State& state) {
    NetDataWriter w;
    for (auto _ : state) {
        w.Reset();
        WriteBatch(w);
        benchmark::DoNotOptimize(w.Data().data());
    }
}
BENCHMARK(BM_Serializer_10000IntsAnd100StringsReusedWriter);

void BM_Serializer_MemcpyOfTheOutputFloor(benchmark::State& state) {
    NetDataWriter w;
    WriteBatch(w);
    std::vector<uint8_t> src = w.CopyData();
    for (auto _ : state) {
        std::vector<uint8_t> out(src.size());
        std::memcpy(out.data(), src.data(), src.size());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Serializer_MemcpyOfTheOutputFloor);

// Breakdown: memcpy alone of the same bytes out of a kept 64 KiB buffer into
// a fresh vector, which the allocator places right behind that buffer (what
// CopyData does). On some processors (AMD's, with glibc's rep movsb) a copy
// whose destination is a few bytes past a multiple of 4 KiB from its source
// runs many times slower than the floor's.
void BM_Serializer_MemcpyOutOfA64KiBBuffer(benchmark::State& state) {
    NetDataWriter probe;
    WriteBatch(probe);
    const std::vector<uint8_t> bytes = probe.CopyData();
    std::vector<uint8_t> kept(64 * 1024);
    std::memcpy(kept.data(), bytes.data(), bytes.size());
    for (auto _ : state) {
        std::vector<uint8_t> out(kept.begin(), kept.begin() + long(bytes.size()));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Serializer_MemcpyOutOfA64KiBBuffer);

// ---- Frame extraction

std::vector<uint8_t> Frames() {
    std::vector<uint8_t> all;
    for (int i = 0; i < 10000; ++i) {
        auto h = SimpleTCP::Utils::IntToBytesBigEndian(100);
        all.insert(all.end(), h.begin(), h.end());
        all.insert(all.end(), 100, uint8_t(i));
    }
    return all;
}

// The row: one pass handing out views in place.
void BM_FrameExtraction_10000FramesOf100Bytes(benchmark::State& state) {
    auto all = Frames();
    SimpleTCP::TCPSession session;
    size_t got = 0;
    for (auto _ : state) session.Feed(all, [&](std::span<const uint8_t> f) { got += f.size(); });
    benchmark::DoNotOptimize(got);
}
BENCHMARK(BM_FrameExtraction_10000FramesOf100Bytes);

// Breakdown: the same bytes in 1,400-byte reads, so frames straddle reads
// and the split ones are finished in the session's buffer.
void BM_FrameExtraction_10000FramesOf100BytesIn1400ByteReads(benchmark::State& state) {
    auto all = Frames();
    SimpleTCP::TCPSession session;
    size_t got = 0;
    for (auto _ : state) {
        for (size_t pos = 0; pos < all.size(); pos += 1400)
            session.Feed({all.data() + pos, std::min<size_t>(1400, all.size() - pos)},
                         [&](std::span<const uint8_t> f) { got += f.size(); });
    }
    benchmark::DoNotOptimize(got);
}
BENCHMARK(BM_FrameExtraction_10000FramesOf100BytesIn1400ByteReads);

// Breakdown: the owning form (a vector and a callback call per frame), as
// the socket layer's queue takes them.
void BM_FrameExtraction_10000FramesOf100BytesOwnedVectors(benchmark::State& state) {
    auto all = Frames();
    SimpleTCP::TCPSession session;
    size_t got = 0;
    session.OnRecevePackets = [&](std::vector<uint8_t> f) { got += f.size(); };
    for (auto _ : state) session.Feed(all);
    benchmark::DoNotOptimize(got);
}
BENCHMARK(BM_FrameExtraction_10000FramesOf100BytesOwnedVectors);

void BM_FrameExtraction_OneScanFloor(benchmark::State& state) {
    auto all = Frames();
    for (auto _ : state) {
        size_t pos = 0, total = 0;
        while (pos + 4 <= all.size()) {
            size_t n = size_t(all[pos]) << 24 | size_t(all[pos + 1]) << 16 | size_t(all[pos + 2]) << 8 | all[pos + 3];
            total += n;
            pos += 4 + n;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FrameExtraction_OneScanFloor);

}  // namespace
