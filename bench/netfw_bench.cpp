// The framework networking's hot paths, each beside a floor in the same run:
// a JSON message round trip through SocketService and JsonNetworkService on
// loopback beside a raw socket echo of the same bytes (and with the main
// thread sleeping for the echo, and the layer's own work without the
// socket); splitting 10,000 messages of 200 bytes in 4 KiB chunks beside
// parsing them alone, and one 4 MiB message in 1 KiB chunks beside one chunk;
// the encrypted envelope beside building and dumping it; 64 KiB through the
// compressed text form beside zlib plus Base64; the binary protocol beside a
// hand-written packer (with encode and decode alone, and the same record built
// as message data with the library's plain calls); 1 MB in 1 KB messages over
// KCP on loopback beside raw datagrams.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/Base64.h"
#include "engine/Log.h"
#include "netfw/EncryptionService.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/Kcp.h"
#include "netfw/MsgCompressBase.h"
#include "netfw/ProtocolNetworkService.h"
#include "netfw/SocketService.h"
#include "support/peers/FwJsonPeer.h"

namespace {

// ---- loopback echo

// A TCP echo server on 127.0.0.1 (one client at a time).
struct EchoServer {
    int listenFd = -1;
    // Stays 0 until the constructor has bound the socket; clients read it afterwards to know where
    // to connect.
    uint16_t port = 0;
    // Atomic because the destructor sets it on one thread while the echo thread reads it between
    // polls.
    std::atomic<bool> stop{false};
    std::thread thread;
    EchoServer() {
        listenFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The address is bound with port 0, so the kernel picks a free port and getsockname reads
        // back which one. Benchmarks therefore can't collide on a fixed port.
        bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listenFd, 4);
        socklen_t len = sizeof a;
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // Started last, once the socket is listening and the port is known, because the thread
        // uses listenFd at once.
        thread = std::thread([this] {
            while (!stop) {
                pollfd p{listenFd, POLLIN, 0};
                // The 20 ms timeout lets the loop look at stop again when no client comes. A
                // blocking accept here would leave the destructor waiting in join.
                if (poll(&p, 1, 20) <= 0) continue;
                int c = accept(listenFd, nullptr, nullptr);
                int one = 1;
                // Without this, Nagle's algorithm could hold back small replies and the round
                // trips would measure that delay.
                setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                char buf[65536];
                while (!stop) {
                    pollfd q{c, POLLIN, 0};
                    if (poll(&q, 1, 20) <= 0) continue;
                    ssize_t n = recv(c, buf, sizeof buf, 0);
                    // Zero means the client closed and a negative value is an error. Either ends
                    // this client, and the outer loop goes back to waiting for the next.
                    if (n <= 0) break;
                    send(c, buf, static_cast<size_t>(n), 0);
                }
                close(c);
            }
        });
    }
    ~EchoServer() {
        // The order matters: the flag ends both loops, join waits for the thread to leave them,
        // and only then is listenFd closed. Closing it earlier would let the thread poll a
        // descriptor that may already belong to something else.
        stop = true;
        thread.join();
        close(listenFd);
    }
};

// Twelve bytes: eleven of JSON and the '&' that ends a message in the stream.
const std::string c_hb = "{\"MT\":\"HB\"}&";

// The main thread polls for the echo, as the client's frame loop drains its
// inbox each Update. With `block` it sleeps on the count instead, which adds
// a thread wake-up to each round trip.
void JsonRoundTrip(benchmark::State& state, bool block) {
    engine::Debug::SetSink(nullptr);
    // Declared before the client objects, so it is destroyed after them and the server outlives
    // the connection.
    EchoServer echo;
    JsonNetworkService json;
    auto socket = std::make_shared<SocketService>();
    json.m_socketService = socket;
    // Received bytes go straight from the socket to the splitter, which gets the offset by
    // reference. The callback captures json by reference, so json has to outlive the traffic.
    socket->m_byteCallBack = [&](const std::vector<uint8_t>& d, int& o, int n) { json.SpiltMessage(d, o, n); };
    // Atomic because the main thread pumps nothing while it waits, so the count is raised from
    // another thread.
    std::atomic<int> got{0};
    json.m_messageCallBack = [&](const NetWorkMessage&) {
        got.fetch_add(1);
        // Waking a waiter is done in the blocking form alone, so the polling form doesn't pay for
        // it.
        if (block) got.notify_one();
    };
    EncryptionService::Init();
    json.SetIPAddress("127.0.0.1", echo.port);
    // Connecting stays outside the timed loop: the main thread yields until isConnect is set, and
    // the first send then finds a live connection.
    json.Connect();
    while (!socket->isConnect) std::this_thread::yield();
    // A running total that is never reset, compared with the running total in got. Resetting a
    // counter per round would race with the callback.
    int expected = 0;
    for (auto _ : state) {
        json.SendMessage(std::string("HB"), NetMessageData::object());
        ++expected;
        // In the blocking form, wait(now) sleeps only while the count still equals the value just
        // loaded. An echo that lands between the load and the wait makes it return at once, so no
        // wake-up is lost.
        for (int now = got.load(); now < expected; now = got.load())
            if (block) got.wait(now);
    }
    // Closed while got still exists: got is declared after json and socket, so it is destroyed
    // before them, and the message callback refers to it.
    json.Close();
}

void BM_JsonRoundTrip(benchmark::State& state) { JsonRoundTrip(state, false); }
// Wall-clock time is used because much of a round trip happens on other threads or in the kernel,
// which the main thread's CPU time would miss.
BENCHMARK(BM_JsonRoundTrip)->UseRealTime();

void BM_JsonRoundTrip_MainThreadBlocks(benchmark::State& state) { JsonRoundTrip(state, true); }
BENCHMARK(BM_JsonRoundTrip_MainThreadBlocks)->UseRealTime();

// The JSON layer's own work of one round trip, without the socket: the send
// into a transport that keeps the bytes, then the same bytes received.
void BM_JsonRoundTrip_LayerOnly(benchmark::State& state) {
    // A transport with no connection behind it: Send keeps a copy of the latest bytes and the
    // other overrides do nothing.
    struct Keep : SocketBase {
        std::vector<uint8_t> last;
        void Send(const std::vector<uint8_t>& b) override { last = b; }
        void Connect() override {}
        void Close() override {}
        void Update() override {}
    };
    JsonNetworkService json;
    auto keep = std::make_shared<Keep>();
    json.m_socketService = keep;
    size_t n = 0;
    json.m_messageCallBack = [&](const NetWorkMessage& m) { n += m.m_MessageType.size(); };
    for (auto _ : state) {
        // The bytes are read from keep right after this call, so the benchmark relies on
        // SendMessage reaching Send before it returns.
        json.SendMessage(std::string("HB"), NetMessageData::object());
        int off = 0;
        json.SpiltMessage(keep->last, off, static_cast<int>(keep->last.size()));
    }
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_JsonRoundTrip_LayerOnly);

void BM_JsonRoundTrip_FloorRawEcho(benchmark::State& state) {
    EchoServer echo;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(echo.port);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char buf[64];
    for (auto _ : state) {
        send(fd, c_hb.data(), c_hb.size(), 0);
        // TCP is a byte stream, so the 12-byte echo may arrive in pieces; the loop gathers them
        // until all 12 are there. Just one message is in flight, so it can't run into the next
        // echo.
        size_t have = 0;
        while (have < c_hb.size()) have += static_cast<size_t>(recv(fd, buf + have, sizeof buf - have, 0));
    }
    close(fd);
}
BENCHMARK(BM_JsonRoundTrip_FloorRawEcho)->UseRealTime();

// ---- splitting

std::string Message200(int i) {
    std::string m = "{\"MT\":\"Push2Client\",\"i\":" + std::to_string(i) + ",\"pad\":\"";
    // The padding fills the message to exactly 200 bytes, with 2 kept back for the closing quote
    // and brace. For i = 7 the text so far is 33 bytes, so 165 x's follow; for i = 9999 it is 36,
    // so 162 follow.
    m += std::string(200 - m.size() - 2, 'x');
    return m + "\"}";
}

std::string Stream10k() {
    std::string s;
    // Each message takes 201 bytes with its '&', so the stream is 2,010,000 bytes long.
    for (int i = 0; i < 10000; ++i) s += Message200(i) + "&";
    return s;
}

void Feed(JsonNetworkService& json, const std::vector<uint8_t>& all, size_t chunk) {
    // The last piece may be shorter. The 2,010,000-byte stream in 4,096-byte chunks makes 491
    // pieces, the last of 2,960 bytes. Since 4,096 is not a multiple of 201, messages straddle
    // pieces and the splitter has to carry the unfinished part from one call to the next.
    for (size_t at = 0; at < all.size(); at += chunk) {
        // Each piece is a fresh vector, so its allocation and copy are part of the measured time.
        std::vector<uint8_t> piece(all.begin() + static_cast<long>(at),
                                   all.begin() + static_cast<long>(std::min(all.size(), at + chunk)));
        int off = 0;
        json.SpiltMessage(piece, off, static_cast<int>(piece.size()));
    }
}

void BM_Split10kIn4KiBChunks(benchmark::State& state) {
    std::string s = Stream10k();
    std::vector<uint8_t> all(s.begin(), s.end());
    // One service is kept for all passes. The stream ends in '&', so each pass begins at the start
    // of a message.
    JsonNetworkService json;
    size_t n = 0;
    json.m_messageCallBack = [&](const NetWorkMessage&) { ++n; };
    for (auto _ : state) Feed(json, all, 4096);
    benchmark::DoNotOptimize(n);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Split10kIn4KiBChunks)->Unit(benchmark::kMillisecond);

void BM_Split10kIn4KiBChunks_FloorParseOnly(benchmark::State& state) {
    // The texts are built before timing and without the '&', leaving just the parser inside the
    // loop.
    std::vector<std::string> texts;
    for (int i = 0; i < 10000; ++i) texts.push_back(Message200(i));
    for (auto _ : state)
        for (const auto& t : texts) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(t));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Split10kIn4KiBChunks_FloorParseOnly)->Unit(benchmark::kMillisecond);

void BM_Split4MiBMessage(benchmark::State& state) {
    // The whole text is 4,194,303 bytes, one short of 4 MiB: 26 before the padding, 4,194,274 of
    // padding and 3 after it. In 1 KiB chunks that is 4,096 calls before the message is complete.
    // A splitter that rescanned its buffer from the start on each call would go over about 8 GiB,
    // so the gap between the two chunk sizes shows whether it resumes where it stopped.
    std::string m = "{\"MT\":\"Big2Client\",\"pad\":\"" + std::string((4u << 20) - 30, 'y') + "\"}&";
    std::vector<uint8_t> all(m.begin(), m.end());
    JsonNetworkService json;
    size_t n = 0;
    json.m_messageCallBack = [&](const NetWorkMessage&) { ++n; };
    for (auto _ : state) Feed(json, all, static_cast<size_t>(state.range(0)));
    benchmark::DoNotOptimize(n);
}
// 1 KiB chunks, and the floor: one chunk.
BENCHMARK(BM_Split4MiBMessage)->Arg(1024)->Arg(8u << 20)->Unit(benchmark::kMillisecond);

// ---- envelope and compression

struct Keys {
    peers::FwJsonPeer peer;
    Keys() {
        // The reset comes before the key is set, so state left by an earlier benchmark doesn't mix
        // with this peer's key.
        EncryptionService::ResetForTests();
        EncryptionService::SetPublicKey(peer.PublicKeyXml());
    }
};

void BM_EnvelopeEncode(benchmark::State& state) {
    // Static, so the peer and key are set up once even though the benchmark library may call this
    // function several times while it settles on an iteration count.
    static Keys keys;
    std::string text = "{\"Content\":\"{\\\"goodsID\\\":\\\"gem_60\\\",\\\"count\\\":1}\",\"MT\":\"PrePay2Service\"}";
    for (auto _ : state) benchmark::DoNotOptimize(EncryptionService::Encrypt(text));
}
BENCHMARK(BM_EnvelopeEncode);

void BM_EnvelopeEncode_FloorBuildAndDump(benchmark::State& state) {
    std::string text = "{\"Content\":\"{\\\"goodsID\\\":\\\"gem_60\\\",\\\"count\\\":1}\",\"MT\":\"PrePay2Service\"}";
    for (auto _ : state) {
        nlohmann::ordered_json env;
        // A constant filler stands in the key field and the text goes in unencrypted, so the row
        // holds no cipher work, just building the object, escaping the quotes and backslashes in
        // the text, and dumping.
        env["securityKey"] = std::string(344, 'K');
        env["securityData"] = text;
        benchmark::DoNotOptimize(env.dump());
    }
}
BENCHMARK(BM_EnvelopeEncode_FloorBuildAndDump);

std::string Text64K() {
    std::string s;
    for (int i = 0; s.size() < 65536; ++i) s += "{\"id\":" + std::to_string(i) + ",\"name\":\"relic\"},";
    // The loop stops at or past 65,536 bytes and this cuts the excess, probably inside a record.
    // That does no harm, as the text is compressed as plain bytes and never parsed.
    s.resize(65536);
    return s;
}

void BM_Compress64KiB(benchmark::State& state) {
    MsgCompressGzip gz;
    std::string text = Text64K();
    for (auto _ : state) benchmark::DoNotOptimize(gz.DecompressString(gz.CompressString(text)));
    // One iteration compresses and decompresses, but the 64 KiB are counted once, as in the floor,
    // so the two rates compare directly.
    state.SetBytesProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_Compress64KiB);

void BM_Compress64KiB_FloorZlibBase64(benchmark::State& state) {
    std::string text = Text64K();
    for (auto _ : state) {
        // compressBound gives the worst-case size, so compress2 has room even for text that
        // doesn't shrink. len is the capacity going in and the packed size coming out, and the
        // vector is trimmed to it before Base64.
        uLongf len = compressBound(static_cast<uLong>(text.size()));
        std::vector<uint8_t> packed(len);
        compress2(packed.data(), &len, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 6);
        packed.resize(len);
        std::string b64 = Base64::Encode(packed);
        auto back = Base64::Decode(b64);
        std::vector<uint8_t> out(text.size());
        // A zlib stream doesn't record its unpacked size, so the output is sized from the original
        // text and that capacity is passed in.
        uLongf outLen = static_cast<uLongf>(out.size());
        uncompress(out.data(), &outLen, back->data(), static_cast<uLong>(back->size()));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_Compress64KiB_FloorZlibBase64);

// ---- binary protocol

const char* c_schema =
    "message m_Bulk_s {\n  repeated int32 ids = 1;\n  repeated string names = 2;\n}\n"
    "message m_Bulk_c {\n  repeated int32 ids = 1;\n  repeated string names = 2;\n}\n";

NetMessageData BulkData() {
    NetMessageData d;
    // The keys have to match the field names in c_schema. The ids run from 0 to 255,000 in steps
    // of 1,000.
    d["ids"] = NetMessageData::array();
    for (int i = 0; i < 256; ++i) d["ids"].push_back(i * 1000);
    d["names"] = NetMessageData::array();
    for (int i = 0; i < 16; ++i) d["names"].push_back("relic_name_" + std::to_string(i));
    return d;
}

void BM_BinaryProtocolEncodeDecode(benchmark::State& state) {
    engine::Debug::SetSink(nullptr);
    ProtocolService svc;
    svc.ReadProtocolInfo(c_schema);
    // Ties the number 300 to the name Bulk that BuildFrame is given. The schema's two Bulk
    // messages have the same fields, which lets one service take back a frame it built itself.
    svc.ReadMethodInfo("300,Bulk\n");
    NetMessageData d = BulkData();
    size_t n = 0;
    svc.m_messageCallBack = [&](const NetWorkMessage& m) { n += m.m_data["ids"].size(); };
    for (auto _ : state) {
        auto frame = svc.BuildFrame("Bulk", d);
        // The offset is passed by reference, so it starts from zero again for each frame.
        int off = 0;
        svc.SpiltMessage(frame, off, static_cast<int>(frame.size()));
    }
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_BinaryProtocolEncodeDecode);

// The breakdown: the frame written alone, and a built frame received alone.
void BM_BinaryProtocolEncodeDecode_EncodeOnly(benchmark::State& state) {
    ProtocolService svc;
    svc.ReadProtocolInfo(c_schema);
    svc.ReadMethodInfo("300,Bulk\n");
    NetMessageData d = BulkData();
    for (auto _ : state) benchmark::DoNotOptimize(svc.BuildFrame("Bulk", d));
}
BENCHMARK(BM_BinaryProtocolEncodeDecode_EncodeOnly);

void BM_BinaryProtocolEncodeDecode_DecodeOnly(benchmark::State& state) {
    engine::Debug::SetSink(nullptr);
    ProtocolService svc;
    svc.ReadProtocolInfo(c_schema);
    svc.ReadMethodInfo("300,Bulk\n");
    size_t n = 0;
    svc.m_messageCallBack = [&](const NetWorkMessage& m) { n += m.m_data["ids"].size(); };
    // Built once before the loop, so the same frame is received over and over and encoding stays
    // out of the time.
    auto frame = svc.BuildFrame("Bulk", BulkData());
    for (auto _ : state) {
        int off = 0;
        svc.SpiltMessage(frame, off, static_cast<int>(frame.size()));
    }
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_BinaryProtocolEncodeDecode_DecodeOnly);

// For comparison, no wire bytes: the same record read out of message data and
// built as message data with the library's plain calls (256 integers and 16
// strings in an object with room for both members), freed by its own teardown.
void BM_BinaryProtocolEncodeDecode_FloorMessageData(benchmark::State& state) {
    NetMessageData d = BulkData();
    // Sized to match BulkData exactly, because the loops below write by index. Both vectors are
    // kept across iterations, so the reading half reuses their storage.
    std::vector<int32_t> ids(256);
    std::vector<std::string> names(16);
    for (auto _ : state) {
        size_t i = 0;
        for (const auto& v : d["ids"]) ids[i++] = static_cast<int32_t>(v.get<int64_t>());
        i = 0;
        for (const auto& v : d["names"]) names[i++] = v.get_ref<const std::string&>();
        NetMessageData out = NetMessageData::object();
        out.get_ref<NetMessageData::object_t&>().reserve(2);
        NetMessageData list = NetMessageData::array();
        // Refers to the array inside list, so elements are added to the plain vector without the
        // JSON value's own type check per push. The filling must be finished before list is moved
        // into out.
        auto& a = list.get_ref<NetMessageData::array_t&>();
        a.reserve(ids.size());
        for (int32_t v : ids) a.emplace_back(v);
        out["ids"] = std::move(list);
        NetMessageData texts = NetMessageData::array();
        auto& t = texts.get_ref<NetMessageData::array_t&>();
        t.reserve(names.size());
        for (const auto& s : names) t.emplace_back(s);
        out["names"] = std::move(texts);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BinaryProtocolEncodeDecode_FloorMessageData);

void BM_BinaryProtocolEncodeDecode_FloorHandPacker(benchmark::State& state) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 256; ++i) ids.push_back(i * 1000);
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i) names.push_back("relic_name_" + std::to_string(i));
    for (auto _ : state) {
        std::vector<uint8_t> b;
        // High byte first: 1000 (0x03E8) becomes 03 E8. u32 sends its high half first through u16,
        // so 255,000 (0x0003E418) becomes 00 03 E4 18.
        auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); };
        auto u32 = [&](uint32_t v) { u16(v >> 16); u16(v & 0xffff); };
        u16(256);
        // For the ids this second word equals the 256 × 4 bytes that follow; for the names it is
        // 0. The reader steps over both without using them.
        u32(1024);
        for (int32_t v : ids) u32(static_cast<uint32_t>(v));
        u16(16);
        u32(0);
        for (const auto& s : names) {
            // Two bytes of length precede each name, which limits a name to 65,535 bytes; these
            // have 12 or 13. The whole buffer comes to 1,266 bytes.
            u16(static_cast<uint32_t>(s.size()));
            b.insert(b.end(), s.begin(), s.end());
        }
        // Read it back.
        size_t at = 0;
        // Both readers move the shared cursor at, so the calls have to follow the order of the
        // writes.
        auto r16 = [&] { uint32_t v = (b[at] << 8) | b[at + 1]; at += 2; return v; };
        // The high half is read in a statement of its own. With both r16 calls in one expression,
        // C++ would leave open which runs first, and the halves could be swapped.
        auto r32 = [&] { uint32_t v = r16() << 16; return v | r16(); };
        std::vector<int32_t> outIds(r16());
        r32();
        for (auto& v : outIds) v = static_cast<int32_t>(r32());
        std::vector<std::string> outNames(r16());
        r32();
        for (auto& s : outNames) {
            uint32_t n = r16();
            s.assign(reinterpret_cast<const char*>(b.data() + at), n);
            at += n;
        }
        benchmark::DoNotOptimize(outIds);
        benchmark::DoNotOptimize(outNames);
    }
}
BENCHMARK(BM_BinaryProtocolEncodeDecode_FloorHandPacker);

// ---- KCP over loopback

struct UdpPair {
    int a = -1, b = -1;
    sockaddr_in aAddr{}, bAddr{};
    UdpPair() {
        for (auto* p : {&a, &b}) *p = socket(AF_INET, SOCK_DGRAM, 0);
        // The descriptors are copied into these pairs, so the sockets have to be opened by the
        // loop above first. Each is bound to a port the kernel picks, and the address read back is
        // where the other side sends.
        for (auto [fd, addr] : {std::pair{a, &aAddr}, std::pair{b, &bAddr}}) {
            addr->sin_family = AF_INET;
            addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(fd, reinterpret_cast<sockaddr*>(addr), sizeof *addr);
            socklen_t len = sizeof *addr;
            getsockname(fd, reinterpret_cast<sockaddr*>(addr), &len);
            // One thread both sends and receives, so datagrams pile up in the kernel between
            // reads, and UDP drops what doesn't fit. The request leaves room for the whole
            // megabyte, though the system may grant less.
            int big = 4 << 20;
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        }
    }
    ~UdpPair() {
        close(a);
        close(b);
    }
};

uint32_t NowMs() {
    // The steady clock doesn't jump when the system time is changed. Cut to 32 bits, the value
    // wraps about every 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void BM_Kcp1MBIn1KBMessages(benchmark::State& state) {
    const int lossPercent = static_cast<int>(state.range(0));
    for (auto _ : state) {
        UdpPair u;
        // Counts the datagrams of both directions together, so acknowledgements can be dropped as
        // well as data.
        uint64_t sent = 0;
        auto out = [&](int fd, sockaddr_in* to) {
            // fd and to are captured by value because they are parameters of the outer lambda,
            // which has returned by the time this one runs. The rest is captured by reference and
            // lives as long as the iteration.
            return [&, fd, to](const uint8_t* d, size_t n) {
                ++sent;
                // Drops a datagram whenever the rounded-down share of losses goes up by one. At 5
                // percent, 19 × 5 / 100 is 0 and 20 × 5 / 100 is 1, so the 20th, 40th and so on
                // are lost. No random numbers are involved, so the pattern is evenly spaced.
                if (lossPercent && (sent * static_cast<uint64_t>(lossPercent)) / 100 !=
                                       ((sent - 1) * static_cast<uint64_t>(lossPercent)) / 100)
                    return;  // dropped
                sendto(fd, d, n, 0, reinterpret_cast<sockaddr*>(to), sizeof *to);
            };
        };
        Kcp ka(1, out(u.a, &u.bAddr)), kb(1, out(u.b, &u.aAddr));
        // Both ends get the same settings before the first message is queued.
        for (Kcp* k : {&ka, &kb}) {
            k->NoDelay(1, 10, 2, 1);
            k->SetMinRto(30);
            k->WndSize(128, 128);
        }
        std::string msg(1024, 'k');
        const int total = 1024;
        int queued = 0, got = 0;
        std::vector<uint8_t> buf(65536), rbuf(4096);
        while (got < total) {
            // Keeps up to 256 waiting, twice the send window of 128, so the sender doesn't run dry
            // between rounds but the whole megabyte isn't queued at once.
            while (queued < total && ka.WaitSnd() < 256) {
                ka.Send(reinterpret_cast<const uint8_t*>(msg.data()), msg.size());
                ++queued;
            }
            uint32_t now = NowMs();
            // Both ends are driven by hand with the same clock reading.
            ka.Update(now);
            kb.Update(now);
            for (auto [fd, k] : {std::pair{u.a, &ka}, std::pair{u.b, &kb}}) {
                // Empties each socket without blocking. Data arrives at b and acknowledgements at
                // a, so both have to be fed back for the send window to move on.
                for (;;) {
                    ssize_t n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
                    if (n <= 0) break;
                    k->Input(buf.data(), static_cast<size_t>(n));
                }
            }
            while (kb.PeekSize() > 0 && kb.Recv(rbuf.data(), rbuf.size()) > 0) ++got;
            pollfd p[2] = {{u.a, POLLIN, 0}, {u.b, POLLIN, 0}};
            // Sleeps until a datagram arrives, but for 1 ms at most: after a loss nothing may
            // arrive until a resend, and that needs Update to be called again.
            poll(p, 2, 1);
        }
    }
    // Counts the 1,024 messages of 1,024 bytes delivered, not headers or resends.
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_Kcp1MBIn1KBMessages)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Kcp1MBIn1KBMessages_FloorRawDatagrams(benchmark::State& state) {
    for (auto _ : state) {
        UdpPair u;
        std::vector<uint8_t> d(1024, 'k'), buf(65536);
        int got = 0;
        // Receiving is mixed in with sending so that the socket buffer stays nearly empty.
        for (int i = 0; i < 1024; ++i) {
            sendto(u.a, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&u.bAddr), sizeof u.bAddr);
            while (recv(u.b, buf.data(), buf.size(), MSG_DONTWAIT) > 0) ++got;
        }
        while (got < 1024) {
            pollfd p{u.b, POLLIN, 0};
            // UDP gives no promise of delivery, so 50 ms of silence ends the wait; otherwise one
            // lost datagram would keep the loop going forever. got may then end below 1,024.
            if (poll(&p, 1, 50) <= 0) break;
            while (recv(u.b, buf.data(), buf.size(), MSG_DONTWAIT) > 0) ++got;
        }
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_Kcp1MBIn1KBMessages_FloorRawDatagrams)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
