/*
 * Plays the console side of the protocol for tests: it finds a device over UDP, connects over TCP
 * from a chosen loopback address and exchanges typed messages. Public calls encode their fields
 * and go through SendRaw, which numbers, compresses, encrypts and frames them on the caller's
 * thread. Connect starts a second thread, where Run keeps the heartbeat going and hands incoming
 * frames to Handle, which sorts them into lists. One mutex serializes writes to the socket and
 * another guards the lists, so a test sends, then polls with WaitUntil over the copying accessors.
 * Connect has to succeed before anything is sent.
 */
#include "support/console_client/ConsoleClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "support/netlib_peer/NetlibPeer.h"

namespace consoleclient {

using netlibpeer::NetlibPeer;

namespace {

// SendRaw derives the key from this index and also writes the index in clear before the
// ciphertext, so the receiver can derive the same key.
constexpr int32_t kRc4Index = 7;

// Sequential big-endian reader over a vector it does not own: the vector must outlive the reader
// and stay unchanged while it is read. Short input throws, and Run catches that and drops the
// message.
struct Reader {
    const std::vector<uint8_t>& b;
    size_t pos = 0;
    void Need(size_t n) const {
        if (pos + n > b.size()) throw std::runtime_error("client: short message");
    }
    uint32_t U32() {
        Need(4);
        uint32_t v = uint32_t(b[pos]) << 24 | uint32_t(b[pos + 1]) << 16 | uint32_t(b[pos + 2]) << 8 | b[pos + 3];
        pos += 4;
        return v;
    }
    int64_t I64() {
        // Two statements fix the order of the reads, high word first: words 1 and 2 give
        // 4294967298.
        uint64_t hi = U32();
        uint64_t lo = U32();
        return int64_t(hi << 32 | lo);
    }
    bool Bool() {
        Need(1);
        return b[pos++] != 0;
    }
    std::string Str() {
        int32_t n = int32_t(U32());
        // A negative length counts as an empty string, and only the four length bytes are
        // consumed.
        if (n <= 0) return {};
        Need(size_t(n));
        std::string s(b.begin() + long(pos), b.begin() + long(pos) + n);
        pos += size_t(n);
        return s;
    }
    std::vector<std::string> StrList() {
        int32_t n = int32_t(U32());
        // A string takes at least its four length bytes, so a count that cannot fit is refused
        // before the loop: 3 strings with 10 bytes left need 12 and throw.
        if (n < 0 || size_t(n) * 4 > b.size() - pos) throw std::runtime_error("client: bad list");
        std::vector<std::string> out;
        for (int32_t i = 0; i < n; ++i) out.push_back(Str());
        return out;
    }
};

std::string base64(const std::vector<uint8_t>& raw) {
    // Three bytes become four letters, rounded up, plus one byte for the NUL that EVP_EncodeBlock
    // writes: 48 bytes need 64 + 1. The resize to n then drops the NUL.
    std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), raw.data(), int(raw.size()));
    out.resize(size_t(n));
    return out;
}

}  // namespace

void PutI32(std::vector<uint8_t>& out, int32_t v) { NetlibPeer::PutU32(out, uint32_t(v)); }
void PutStr(std::vector<uint8_t>& out, const std::string& s) { NetlibPeer::PutString(out, s); }
// Writes the count, then the strings, the layout Reader::StrList reads back. An empty list is four
// zero bytes.
void PutStrList(std::vector<uint8_t>& out, const std::vector<std::string>& list) {
    PutI32(out, int32_t(list.size()));
    for (const auto& s : list) PutStr(out, s);
}

// Encrypts the digest under a freshly drawn K and sends K along at the end, so the same password
// gives a different text on each call. NetlibPeer::UnwrapPassword reverses it. A 32-letter digest
// gives 4 + 64 + 32 = 100 characters.
std::string ConsoleClient::WrapPassword(const std::string& password) {
    const std::string digest = NetlibPeer::PasswordDigest(password);
    unsigned char rnd[32];
    RAND_bytes(rnd, sizeof rnd);
    std::string k;
    // The alphabet has 60 letters, so the remainder is a valid index: byte 196 picks letter 16.
    for (unsigned char c : rnd) k += NetlibPeer::kKeyAlphabet[c % 60];
    std::string key = k;
    key.resize(32, ' ');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // CBC padding adds 1 to 16 bytes, which the extra 32 cover: a 32-byte digest encrypts to 48
    // bytes, a 31-byte one to 32.
    std::vector<uint8_t> out(digest.size() + 32);
    int l1 = 0, l2 = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(NetlibPeer::kLoginIV));
    EVP_EncryptUpdate(ctx, out.data(), &l1, reinterpret_cast<const unsigned char*>(digest.data()), int(digest.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + l1, &l2);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(size_t(l1 + l2));
    const std::string c = base64(out);
    std::string len = std::to_string(c.size());
    // Pads to the fixed four digits by which the reader finds where C ends: "64" becomes "0064".
    len.insert(0, 4 - len.size(), '0');
    return len + c + k;
}

// UDP may lose a probe, or the device may not listen yet, so the probe is sent again after each
// 200 ms without an answer. The first non-empty datagram ends the loop; at the deadline the result
// is empty.
std::optional<std::string> ConsoleClient::Discover(int udpPort, double seconds) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(udpPort));
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::optional<std::string> answer;
    while (!answer && std::chrono::steady_clock::now() < end) {
        const char probe[] = "UDPDiscover";
        ::sendto(fd, probe, sizeof probe - 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buf[65536];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) answer = std::string(buf, size_t(n));
    }
    ::close(fd);
    return answer;
}

// The order matters: shutdown wakes a reader blocked in recv, join waits until it has left the
// socket, and only then is the descriptor closed, so its number cannot be reused under the running
// thread.
ConsoleClient::~ConsoleClient() {
    m_stop = true;
    if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
}

// Binds to `from` with port 0, so the system picks the local port. On failure no thread runs and
// the destructor closes the socket. Call it once per object, since assigning over a running
// std::thread terminates the program.
bool ConsoleClient::Connect(int port, const char* from) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Started last, because Run uses m_fd at once without a lock.
    m_thread = std::thread([this] { Run(); });
    return true;
}

// Takes no lock itself: SendRaw and Run hold m_writeLock around it so that their frames do not
// mix.
void ConsoleClient::SendPacket(const std::vector<uint8_t>& packet) { NetlibPeer::SendFrame(m_fd, packet); }

void ConsoleClient::SendRaw(const std::string& type, const std::vector<uint8_t>& fields) {
    // Held from the counter to the send, so counters reach the wire in rising order, starting at
    // 1.
    std::lock_guard lock(m_writeLock);
    std::vector<uint8_t> body;
    NetlibPeer::PutU32(body, ++m_counter);
    PutStr(body, type);
    body.insert(body.end(), fields.begin(), fields.end());
    // Compression comes before encryption, since ciphertext hardly compresses. Handle undoes the
    // two in the opposite order.
    body = NetlibPeer::Gzip(body);
    std::vector<uint8_t> enc;
    PutI32(enc, kRc4Index);
    const auto cipher = NetlibPeer::Rc4(NetlibPeer::KeyFor(kRc4Index), body);
    enc.insert(enc.end(), cipher.begin(), cipher.end());
    // Header {0, 0, 1, 1, 0}, then the body (built in place: g++ -O3 warns
    // falsely about an insert after a five-byte list).
    std::vector<uint8_t> packet(5 + enc.size(), 0);
    packet[2] = 1;
    packet[3] = 1;
    std::copy(enc.begin(), enc.end(), packet.begin() + 5);
    SendPacket(packet);
}

// Returns once the request is sent. The outcome arrives on the reader thread and shows up in
// LoginCodes.
void ConsoleClient::Login(const std::string& key, const std::string& password) {
    std::vector<uint8_t> f;
    PutI32(f, 0);
    PutStr(f, key);
    PutStr(f, WrapPassword(password));
    SendRaw("Login2Server", f);
}

void ConsoleClient::SwitchFunction(const std::string& name, bool on) {
    std::vector<uint8_t> f;
    PutStr(f, name);
    f.push_back(on ? 1 : 0);
    SendRaw("FunctionSwitch2Server", f);
}

void ConsoleClient::ClearLog() { SendRaw("ClearLog2Server", {}); }

void ConsoleClient::Call(const std::string& classFullName, const std::string& methodName,
                         const std::vector<std::pair<std::string, std::string>>& nameValues) {
    std::vector<uint8_t> f;
    PutStr(f, classFullName);
    PutStr(f, methodName);
    // The pairs travel as two parallel lists: entry i of names belongs to entry i of values.
    std::vector<std::string> names, values;
    for (const auto& [n, v] : nameValues) {
        names.push_back(n);
        values.push_back(v);
    }
    PutStrList(f, names);
    PutStrList(f, values);
    SendRaw("UseMethod2Server", f);
}

// Polls for at most 50 ms at a time, so a stop request and a due heartbeat are noticed even when
// nothing arrives. A failed read ends the loop, while a message that throws in Handle costs just
// that message. m_closed is set on either way out.
void ConsoleClient::Run() {
    auto lastBeat = std::chrono::steady_clock::now();
    while (!m_stop) {
        if (std::chrono::steady_clock::now() - lastBeat > std::chrono::milliseconds(500)) {
            std::lock_guard lock(m_writeLock);
            SendPacket({0, 1, 0, 0, 0});
            lastBeat = std::chrono::steady_clock::now();
        }
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        std::vector<uint8_t> packet;
        if (!NetlibPeer::ReadFrame(m_fd, packet)) break;
        try {
            Handle(packet);
        } catch (const std::exception&) {
            // An unreadable message is dropped.
        }
    }
    m_closed = true;
}

void ConsoleClient::Handle(const std::vector<uint8_t>& packet) {
    // Packets with another property byte, such as heartbeat answers, carry no data message and are
    // ignored.
    if (packet.size() < 5 || packet[0] != 0 || packet[1] != 0) return;
    std::vector<uint8_t> body(packet.begin() + 5, packet.end());
    if (packet[2] == 1) {
        Reader r{body};
        const int32_t index = int32_t(r.U32());
        // The reader has already proved that four index bytes exist, so begin() + 4 is valid. The
        // ciphertext is copied out before body is replaced.
        body = NetlibPeer::Rc4(NetlibPeer::KeyFor(index), std::vector<uint8_t>(body.begin() + 4, body.end()));
    }
    if (packet[3] == 1) body = NetlibPeer::Gunzip(body);
    Reader r{body};
    r.U32();  // send counter
    const std::string type = r.Str();
    // Decoding above works on local data, so the lock is held just for reading fields and storing
    // them. Entries are stored after their fields are read: a message cut short leaves no partial
    // entry and no name in m_order.
    std::lock_guard lock(m_lock);
    if (type == "Login2Client") {
        m_loginCodes.push_back(r.U32());
    } else if (type == "FunctionSwitch2Client") {
        SwitchState s;
        s.functionName = r.Str();
        s.isOpen = r.Bool();
        m_switches.push_back(s);
    } else if (type == "AppInfoData2Client") {
        // Braces evaluate their items left to right, which keeps the six reads in wire order;
        // ordinary call arguments would not guarantee that.
        InfoEntry e{r.Str(), r.Str(), r.Str(), r.Str(), r.Str(), r.Str()};
        m_infos.push_back(e);
    } else if (type == "LogData2Client") {
        LogEntry e;
        e.index = int32_t(r.U32());
        e.logTime = r.I64();
        e.condition = r.Str();
        e.stackTrace = r.Str();
        e.logType = int32_t(r.U32());
        m_logs.push_back(e);
    } else if (type == "MethodData2Client") {
        MethodEntry m;
        m.methodType = r.Str();
        m.showName = r.Str();
        m.description = r.Str();
        m.classFullName = r.Str();
        m.methodName = r.Str();
        const int32_t n = int32_t(r.U32());
        // A negative count gives no parameters, and one that is too large ends in a throw when the
        // bytes run out.
        for (int32_t i = 0; i < n; ++i) {
            ParamEntry p;
            p.descriptionName = r.Str();
            p.paraName = r.Str();
            p.paraTypeFullName = r.Str();
            p.defaultValueStr = r.Str();
            p.selectItemValues = r.StrList();
            m.params.push_back(p);
        }
        m_methods.push_back(m);
    } else if (type == "UseMethod2Client") {
        CallReply c;
        c.code = int32_t(r.U32());
        c.error = r.Str();
        m_replies.push_back(c);
    }
    // Types without a branch above are recorded here too.
    m_order.push_back(type);
}

bool ConsoleClient::WaitUntil(const std::function<bool()>& done, const std::function<void()>& pump, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with
    // zero seconds. No lock is held here, which lets `done` call the accessors; `pump` may be
    // empty and runs on the calling thread.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (pump) pump();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// This and the accessors below return copies made under m_lock, so a test can keep the result
// while the reader thread adds more.
std::vector<uint32_t> ConsoleClient::LoginCodes() const {
    std::lock_guard lock(m_lock);
    return m_loginCodes;
}
std::vector<SwitchState> ConsoleClient::Switches() const {
    std::lock_guard lock(m_lock);
    return m_switches;
}
std::vector<InfoEntry> ConsoleClient::Infos() const {
    std::lock_guard lock(m_lock);
    return m_infos;
}
std::vector<LogEntry> ConsoleClient::Logs() const {
    std::lock_guard lock(m_lock);
    return m_logs;
}
std::vector<MethodEntry> ConsoleClient::Methods() const {
    std::lock_guard lock(m_lock);
    return m_methods;
}
std::vector<CallReply> ConsoleClient::Replies() const {
    std::lock_guard lock(m_lock);
    return m_replies;
}
std::vector<std::string> ConsoleClient::Order() const {
    std::lock_guard lock(m_lock);
    return m_order;
}

}  // namespace consoleclient
