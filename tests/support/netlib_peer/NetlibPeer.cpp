/*
 * Serves the message protocol on a loopback port so that clients can be tested against it, and
 * offers its codec steps as static functions that need no running server. One thread accepts a
 * client, reads its frames, answers heartbeats and pings directly and unpacks data packets into
 * messages. Those are recorded, and logins and logouts also get a reply, packed by EncodeData and
 * sent by WriteFrame. Test threads may send at the same time, so m_writeLock keeps frames whole,
 * while m_lock guards the records and the per-connection state.
 */
#include "support/netlib_peer/NetlibPeer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <openssl/evp.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace netlibpeer {

namespace {

// The caller must have made sure that four bytes are there.
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The generator of the wire description: 32-bit wrapping multiply-add, then
// the truncating remainder, negated when negative.
struct Lcg {
    // Holds the seed at first and the last draw afterwards, which lies between 0 and 2147483646.
    int32_t state;
    int32_t Next() {
        // Unsigned arithmetic makes the wrap well defined. Seed 7 gives 7724619060, which wraps to
        // 3429651764, reads as -865315532 when signed and ends as 865315532.
        uint32_t v = uint32_t(state) * 1103515245u + 12345u;
        int64_t r = int64_t(int32_t(v)) % 2147483647;
        if (r < 0) r = -r;
        state = int32_t(r);
        return state;
    }
    // The upper bound is exclusive, and an empty range returns lo without a draw. With the draw
    // 865315532, Range(0, 60) gives 32.
    int32_t Range(int32_t lo, int32_t hi) { return lo >= hi ? lo : int32_t(lo + int64_t(Next()) % (int64_t(hi) - lo)); }
};

// recv may deliver fewer bytes than asked for, so it loops until n have arrived. End of stream and
// errors both return false, and bytes read before that are lost to the caller.
bool ReadAll(int fd, uint8_t* p, size_t n) {
    while (n) {
        ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// Reads big-endian fields from a vector that must outlive it. pos stays public because
// HandlePacket uses it to find where the fields begin after the type name.
struct Cursor {
    const std::vector<uint8_t>& b;
    size_t pos = 0;
    uint32_t U32() {
        if (pos + 4 > b.size()) throw std::runtime_error("short");
        uint32_t v = GetU32(b.data() + pos);
        pos += 4;
        return v;
    }
    std::string Str() {
        int32_t n = int32_t(U32());
        // Zero and negative lengths both give an empty string.
        if (n <= 0) return {};
        if (pos + size_t(n) > b.size()) throw std::runtime_error("short");
        std::string s(b.begin() + long(pos), b.begin() + long(pos) + n);
        pos += size_t(n);
        return s;
    }
};

}  // namespace

// High byte first: 258 is written as 0, 0, 1, 2.
void NetlibPeer::PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length counts bytes, not characters, and no terminator follows.
void NetlibPeer::PutString(std::vector<uint8_t>& out, const std::string& s) {
    PutU32(out, uint32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Encrypts and decrypts alike, since XOR with the same key stream undoes itself. The state is
// rebuilt on each call, so a packet can be decoded without those before it. The key must not be
// empty, as its size is a divisor.
std::vector<uint8_t> NetlibPeer::Rc4(const std::vector<uint8_t>& key, const std::vector<uint8_t>& data) {
    uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
    // Key scheduling: shuffles the 256 values under the key, repeating a shorter key as needed.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[size_t(i) % key.size()]) & 255;
        std::swap(s[i], s[j]);
    }
    std::vector<uint8_t> out(data.size());
    int i = 0, j = 0;
    for (size_t k = 0; k < data.size(); ++k) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        out[k] = data[k] ^ s[(s[i] + s[j]) & 255];
    }
    return out;
}

// The index alone determines the 16 letters, so both sides derive the same key without sending it.
// The bound 60 is the alphabet's length and keeps its terminating NUL out of reach.
std::vector<uint8_t> NetlibPeer::KeyFor(int32_t index) {
    Lcg g{index};
    std::vector<uint8_t> key;
    for (int i = 0; i < 16; ++i) key.push_back(uint8_t(kKeyAlphabet[g.Range(0, 60)]));
    return key;
}

std::vector<uint8_t> NetlibPeer::Gzip(const std::vector<uint8_t>& data) {
    z_stream z{};
    // Window bits 31 are 15 for the largest window plus 16, which asks zlib for a gzip wrapper
    // instead of its own.
    deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case, so the single deflate call with Z_FINISH can complete
    // the stream.
    std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Accepts one complete gzip stream and throws on damaged, empty or truncated input. Bytes after
// the end of the stream are ignored.
std::vector<uint8_t> NetlibPeer::Gunzip(const std::vector<uint8_t>& data) {
    z_stream z{};
    inflateInit2(&z, 31);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    std::vector<uint8_t> out;
    uint8_t buf[8192];
    int rc;
    do {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            throw std::runtime_error("peer: bad gzip");
        }
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    } while (rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
    inflateEnd(&z);
    // Input that stops early can leave the loop with Z_OK, so the end marker has to be checked
    // separately.
    if (rc != Z_STREAM_END) throw std::runtime_error("peer: truncated gzip");
    return out;
}

std::string NetlibPeer::PasswordDigest(const std::string& password) {
    // The runtime's binary image of a string object: header, string record, end.
    std::vector<uint8_t> img = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 6, 1, 0, 0, 0};
    // The length is written in groups of seven bits, lowest first, with the high bit set while
    // more follow: 300 becomes 0xAC, 0x02. The do loop writes one zero byte for an empty password.
    size_t n = password.size();
    do {
        uint8_t b = uint8_t(n & 0x7F);
        n >>= 7;
        if (n) b |= 0x80;
        img.push_back(b);
    } while (n);
    img.insert(img.end(), password.begin(), password.end());
    img.push_back(11);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(img.data(), img.size(), md, &len, EVP_md5(), nullptr);
    std::string out;
    char hex[4];
    for (unsigned int i = 0; i < len; ++i) {
        // Without a width, a byte below 16 gives one digit: 0x0A becomes "a", not "0a". The digest
        // can therefore be shorter than 32 letters, and both sides must format it this way to
        // match.
        std::snprintf(hex, sizeof hex, "%x", md[i]);
        out += hex;
    }
    return out;
}

// Reverses ConsoleClient::WrapPassword and returns the digest, not the password, which cannot be
// recovered from it. Malformed input throws, which HandleMessage turns into a login code.
std::string NetlibPeer::UnwrapPassword(const std::string& w) {
    if (w.size() < 4) throw std::runtime_error("short");
    int n = std::stoi(w.substr(0, 4));
    // With "0064", C takes the 64 characters from offset 4 and K starts at 68. If the length
    // points past the end, the second substr throws.
    std::string c = w.substr(4, size_t(n)), k = w.substr(4 + size_t(n));
    // Base64 decode with OpenSSL's block decoder.
    std::vector<uint8_t> raw(c.size());
    int got = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(c.data()), int(c.size()));
    if (got < 0) throw std::runtime_error("base64");
    // EVP_DecodeBlock counts three bytes for every four letters, padding included. A 44-letter
    // text with one '=' yields 33 bytes, of which 32 are real; the extra zero byte would break the
    // AES block size.
    size_t pad = 0;
    if (!c.empty() && c.back() == '=') ++pad;
    if (c.size() > 1 && c[c.size() - 2] == '=') ++pad;
    raw.resize(size_t(got) - pad);
    std::string key = k;
    // Fills a shorter K with spaces and cuts a longer one, since AES-256 reads exactly 32 key
    // bytes.
    key.resize(32, ' ');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<uint8_t> out(raw.size() + 32);
    int l1 = 0, l2 = 0;
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                 reinterpret_cast<const unsigned char*>(kLoginIV)) == 1 &&
              EVP_DecryptUpdate(ctx, out.data(), &l1, raw.data(), int(raw.size())) == 1 &&
              EVP_DecryptFinal_ex(ctx, out.data() + l1, &l2) == 1;
    // Freed before the result is checked, so the throw below does not leak the context.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) throw std::runtime_error("aes");
    return std::string(out.begin(), out.begin() + l1 + l2);
}

// The socket is already listening when this returns, so a client can connect at once, even before
// the thread reaches accept. Failure to bind or listen throws.
NetlibPeer::NetlibPeer(Options options) : m_options(std::move(options)) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so several peers can run side by side.
    // getsockname then reads the choice back for Port().
    a.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listenFd, 4) != 0)
        throw std::runtime_error("peer: cannot listen");
    socklen_t len = sizeof a;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Run(); });
}

// Shuts down both sockets to wake the thread from poll or recv, then joins it. The client
// descriptor is closed by Run and the listening one here, after the thread has ended.
NetlibPeer::~NetlibPeer() {
    m_stop = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    int fd = m_clientFd.exchange(-1);
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    ::close(m_listenFd);
}

// Serves one client at a time; others wait in the listen backlog until Serve returns. The 50 ms
// poll limit lets the loop notice m_stop.
void NetlibPeer::Run() {
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        {
            // Counter, key index and login state start afresh for each connection, while received
            // messages, login codes and the heartbeat and ping counts carry on across them.
            std::lock_guard lock(m_lock);
            m_sendCounter = 0;
            m_rc4Index = 0;
            m_loggedIn = false;
        }
        m_clientFd = fd;
        m_connected = true;
        Serve(fd);
        m_connected = false;
        // DropConnection may already have put -1 there, so the value is cleared just if it is
        // still this socket. A failed exchange overwrites `expected`, hence the copy: fd is still
        // needed for close.
        int expected = fd;
        m_clientFd.compare_exchange_strong(expected, -1);
        ::close(fd);
        m_changed.notify_all();
    }
}

// Returns when ReadFrame fails, which ends the connection. An exception from one packet does not,
// because the frame was read whole and the next one starts at a known place.
void NetlibPeer::Serve(int fd) {
    while (!m_stop) {
        std::vector<uint8_t> packet;
        if (!ReadFrame(fd, packet)) return;
        try {
            HandlePacket(fd, packet);
        } catch (const std::exception&) {
            // A packet the peer cannot read is dropped, as the library does.
        }
    }
}

bool NetlibPeer::ReadFrame(int fd, std::vector<uint8_t>& packet) {
    uint8_t h[4];
    if (!ReadAll(fd, h, 4)) return false;
    uint32_t n = GetU32(h);
    // Checked before the buffer is sized, so a huge length allocates nothing. 16384 itself passes.
    // After a refusal the body is still unread, so the stream cannot be used further.
    if (n > 16384) return false;
    packet.assign(n, 0);
    // A zero length is a valid frame with an empty packet.
    return !n || ReadAll(fd, packet.data(), n);
}

// send may take part of the frame, so it loops over the rest. MSG_NOSIGNAL turns a broken
// connection into a false result instead of a SIGPIPE. It takes no lock: callers that share a
// socket must serialize their calls.
bool NetlibPeer::SendFrame(int fd, const std::vector<uint8_t>& packet) {
    std::vector<uint8_t> frame;
    PutU32(frame, uint32_t(packet.size()));
    frame.insert(frame.end(), packet.begin(), packet.end());
    size_t off = 0;
    while (off < frame.size()) {
        ssize_t w = ::send(fd, frame.data() + off, frame.size() - off, MSG_NOSIGNAL);
        if (w <= 0) return false;
        off += size_t(w);
    }
    return true;
}

bool NetlibPeer::WriteFrame(int fd, const std::vector<uint8_t>& packet) {
    // Separate from m_lock, so a send that blocks does not hold up the accessors.
    std::lock_guard lock(m_writeLock);
    return SendFrame(fd, packet);
}

// Dispatches on the property byte: 1 and 3 are answered here and not recorded, 0 goes on to
// HandleMessage and other values are ignored.
void NetlibPeer::HandlePacket(int fd, const std::vector<uint8_t>& packet) {
    if (packet.size() < 5 || packet[0] != 0) return;
    uint8_t property = packet[1];
    std::vector<uint8_t> body(packet.begin() + 5, packet.end());
    if (property == 1) {
        ++m_heartbeats;  // counted before the answer, which the client may see at once
        WriteFrame(fd, {0, 2, 0, 0, 0});
        return;
    }
    if (property == 3) {
        std::vector<uint8_t> pong = {0, 4, 0, 0, 0};
        pong.insert(pong.end(), body.begin(), body.end());
        ++m_pings;
        WriteFrame(fd, pong);
        return;
    }
    if (property != 0) return;
    Message msg;
    msg.encrypted = packet[2] == 1;
    msg.compressed = packet[3] == 1;
    if (msg.encrypted) {
        if (body.size() < 4) return;
        int32_t index = int32_t(GetU32(body.data()));
        {
            std::lock_guard lock(m_lock);
            // Remembered so that EncodeData encrypts replies with the index the client used last.
            m_rc4Index = index;
        }
        body = Rc4(KeyFor(index), std::vector<uint8_t>(body.begin() + 4, body.end()));
    }
    // Decryption has to come first, since the sender compressed before encrypting.
    if (msg.compressed) body = Gunzip(body);
    if (body.size() < 4) return;
    msg.counter = GetU32(body.data());
    std::vector<uint8_t> message(body.begin() + 4, body.end());
    Cursor c{message};
    msg.type = c.Str();
    msg.fields.assign(message.begin() + long(c.pos), message.end());
    HandleMessage(fd, std::move(msg));
}

void NetlibPeer::HandleMessage(int fd, Message msg) {
    if (msg.type == "Login2Server") {
        // A login too short for these three fields throws out of this method, so it gets no reply
        // and is not recorded.
        Cursor c{msg.fields};
        c.U32();
        std::string key = c.Str();
        std::string wrapped = c.Str();
        uint32_t code = 0;
        bool already;
        {
            std::lock_guard lock(m_lock);
            already = m_loggedIn;
        }
        try {
            // Unwrapping precedes both checks, so a malformed password gives 104 even when already
            // logged in. An empty one skips it and leaves an empty digest, which matches no
            // password: the code is 102, or 100 when already logged in.
            std::string digest = wrapped.empty() ? std::string() : UnwrapPassword(wrapped);
            if (already) code = 100;
            else if (key != m_options.loginKey || digest != PasswordDigest(m_options.loginPassword)) code = 102;
        } catch (const std::exception&) {
            code = 104;
        }
        std::vector<uint8_t> reply;
        PutString(reply, "Login2Client");
        PutU32(reply, code);
        PutString(reply, code == 0 ? m_options.playerID : std::string());
        PutString(reply, "netlib-peer");
        PutString(reply, "0.1");
        PutString(reply, "test.netlib.peer");
        WriteFrame(fd, EncodeData(reply));
        // Locked only after the reply has gone out, because EncodeData takes m_lock itself and the
        // mutex is not recursive. A client may thus see its reply shortly before LoginCodes lists
        // it.
        std::lock_guard lock(m_lock);
        if (code == 0) m_loggedIn = true;
        m_loginCodes.push_back(code);
    } else if (msg.type == "Logout2Server") {
        std::vector<uint8_t> reply;
        PutString(reply, "Logout2Client");
        WriteFrame(fd, EncodeData(reply));
        std::lock_guard lock(m_lock);
        m_loggedIn = false;
    }
    {
        // The locks in the branches above have ended with their scopes. Messages of unknown type
        // are recorded here as well.
        std::lock_guard lock(m_lock);
        m_received.push_back(std::move(msg));
    }
    m_changed.notify_all();
}

// Builds the packet that HandlePacket-style decoding undoes: counter and message, then gzip, then
// RC4 behind its clear index, as the options ask. Call it without holding m_lock.
std::vector<uint8_t> NetlibPeer::EncodeData(const std::vector<uint8_t>& message) {
    std::vector<uint8_t> body;
    int32_t index;
    {
        std::lock_guard lock(m_lock);
        PutU32(body, ++m_sendCounter);
        // Used when the client has not sent an encrypted packet yet. It stays in force until one
        // arrives or a new connection resets it.
        if (m_rc4Index == 0) m_rc4Index = 4242;
        index = m_rc4Index;
    }
    body.insert(body.end(), message.begin(), message.end());
    uint8_t enc = 0, comp = 0;
    if (m_options.gzip) {
        body = Gzip(body);
        comp = 1;
    }
    if (m_options.rc4) {
        std::vector<uint8_t> out;
        PutU32(out, uint32_t(index));
        auto c = Rc4(KeyFor(index), body);
        out.insert(out.end(), c.begin(), c.end());
        body = std::move(out);
        enc = 1;
    }
    std::vector<uint8_t> packet(5 + body.size());
    packet[2] = enc;
    packet[3] = comp;
    std::copy(body.begin(), body.end(), packet.begin() + 5);
    return packet;
}

// Without a connection the message is not queued but lost, and the result is false. A true result
// means the bytes were handed to the socket, not that the client read them.
bool NetlibPeer::SendMessage(const std::string& type, const std::vector<uint8_t>& fields) {
    int fd = m_clientFd;
    if (fd < 0) return false;
    std::vector<uint8_t> message;
    PutString(message, type);
    message.insert(message.end(), fields.begin(), fields.end());
    return WriteFrame(fd, EncodeData(message));
}

// Just shuts the socket down, which makes the read in Serve fail; Run then closes it, so the
// number is not reused while Serve still works with it. A second call finds -1 and does nothing.
void NetlibPeer::DropConnection() {
    int fd = m_clientFd.exchange(-1);
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

std::vector<Message> NetlibPeer::Received() const {
    std::lock_guard lock(m_lock);
    return m_received;
}

std::vector<uint32_t> NetlibPeer::LoginCodes() const {
    std::lock_guard lock(m_lock);
    return m_loginCodes;
}

// The count covers everything since construction, not just messages arriving after the call, so
// enough earlier ones make it return at once. A timeout returns false.
bool NetlibPeer::WaitForMessages(size_t count, double seconds) const {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_received.size() >= count; });
}

}  // namespace netlibpeer
