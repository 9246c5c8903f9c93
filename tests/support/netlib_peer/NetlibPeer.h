#pragma once
// An independent server peer of the message library's wire protocol, written
// from the protocol description alone (it shares no code with netlib/):
//   frame   = u32 big-endian length (at most 16384) + packet
//   packet  = version 0, property, encrypted flag, compressed flag, compression type, body
//   data    = [RC4: i32 index + RC4(key(index), ...)] of [gzip of] (u32 counter + message)
//   message = i32 count + UTF-8 type name, then the record's fields
//   key(i)  = 16 characters of the key alphabet drawn by the seeded generator
// It answers heartbeats (1 -> 2) and pings (3 -> 4 with the same body), and
// logins: "Login2Server" {i32 type, key, wrapped password} gets "Login2Client"
// {u32 code, playerID, app name, version, identifier}. Big-endian only.
// Runs its own thread; the test reads what it saw through locked accessors.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netlibpeer {

struct Message {
    std::string type;
    std::vector<uint8_t> fields;
    uint32_t counter = 0;
    bool encrypted = false;
    bool compressed = false;
};

class NetlibPeer {
public:
    struct Options {
        bool gzip = true;
        bool rc4 = true;
        std::string loginKey = "100001";
        std::string loginPassword = "123456";
        std::string playerID = "peer-player";
    };

    explicit NetlibPeer(Options options);
    ~NetlibPeer();
    NetlibPeer(const NetlibPeer&) = delete;
    NetlibPeer& operator=(const NetlibPeer&) = delete;

    int Port() const { return m_port; }
    // Data messages seen so far (logins included).
    std::vector<Message> Received() const;
    // Waits (bounded) until `count` data messages have arrived.
    bool WaitForMessages(size_t count, double seconds = 5) const;
    int HeartbeatsAnswered() const { return m_heartbeats; }
    int PingsAnswered() const { return m_pings; }
    // Login outcomes sent, in order.
    std::vector<uint32_t> LoginCodes() const;
    // Sends a data message (type name + fields) to the current connection.
    bool SendMessage(const std::string& type, const std::vector<uint8_t>& fields);
    // Closes the current connection.
    void DropConnection();
    bool Connected() const { return m_connected; }

    // Codec pieces, public for tests that check the library against them.
    static std::vector<uint8_t> Rc4(const std::vector<uint8_t>& key, const std::vector<uint8_t>& data);
    static std::vector<uint8_t> KeyFor(int32_t index);
    static std::vector<uint8_t> Gzip(const std::vector<uint8_t>& data);
    static std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& data);
    static std::string PasswordDigest(const std::string& password);
    static std::string UnwrapPassword(const std::string& wrapped);  // throws
    static void PutU32(std::vector<uint8_t>& out, uint32_t v);
    static void PutString(std::vector<uint8_t>& out, const std::string& s);
    // One frame of at most 16384 bytes; false at the end of the stream or on a larger one.
    static bool ReadFrame(int fd, std::vector<uint8_t>& packet);
    // Sends packet as one frame; false when the connection fails.
    static bool SendFrame(int fd, const std::vector<uint8_t>& packet);
    static constexpr char kKeyAlphabet[] = "ABCDEFGHJKLMNOPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789";
    static constexpr char kLoginIV[] = "MuseumNetLib-IV1";

private:
    void Run();
    void Serve(int fd);
    void HandlePacket(int fd, const std::vector<uint8_t>& packet);
    void HandleMessage(int fd, Message msg);
    bool WriteFrame(int fd, const std::vector<uint8_t>& packet);
    std::vector<uint8_t> EncodeData(const std::vector<uint8_t>& message);

    Options m_options;
    int m_listenFd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_clientFd{-1};
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_heartbeats{0}, m_pings{0};
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Message> m_received;
    std::vector<uint32_t> m_loginCodes;
    std::mutex m_writeLock;
    uint32_t m_sendCounter = 0;
    int32_t m_rc4Index = 0;
    bool m_loggedIn = false;
};

}  // namespace netlibpeer
