#pragma once
// An independent console client, written from the console's wire description
// and the message library's (it shares no code with console/ or netlib/; the
// packet codec pieces come from tests/support/netlib_peer):
//   discovery  "UDPDiscover" to 127.0.0.1:port, answered with the device JSON
//   login      "Login2Server" {i32 type, key, wrapped password}
//              wrapped = 4-digit length of C + C + K, C = Base64(AES-256-CBC(
//              digest, K padded to 32 with spaces, IV "MuseumNetLib-IV1")), K 32 key letters
//   services   FunctionSwitch2Server/2Client {name, bool}, AppInfoData2Client
//              {6 strings}, LogData2Client {i32, i64, string, string, i32},
//              ClearLog2Server {}, MethodData2Client, UseMethod2Server {class,
//              method, names, values}, UseMethod2Client {i32, string}
// Data packets go out gzip'd and RC4'd with index 7. A reader thread decodes
// what arrives and answers nothing but keeps a heartbeat every 500 ms; tests
// read through locked accessors.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace consoleclient {

struct SwitchState {
    std::string functionName;
    bool isOpen = false;
};

struct InfoEntry {
    std::string typeName, label, key, valueType, value, description;
};

struct LogEntry {
    int32_t index = 0;
    int64_t logTime = 0;
    std::string condition, stackTrace;
    int32_t logType = 0;
};

struct ParamEntry {
    std::string descriptionName, paraName, paraTypeFullName, defaultValueStr;
    std::vector<std::string> selectItemValues;
};

struct MethodEntry {
    std::string methodType, showName, description, classFullName, methodName;
    std::vector<ParamEntry> params;
};

struct CallReply {
    int32_t code = 0;
    std::string error;
};

class ConsoleClient {
public:
    ConsoleClient() = default;
    ~ConsoleClient();
    ConsoleClient(const ConsoleClient&) = delete;
    ConsoleClient& operator=(const ConsoleClient&) = delete;

    // Probes 127.0.0.1:udpPort until an answer arrives (bounded); the JSON text.
    static std::optional<std::string> Discover(int udpPort, double seconds = 3);
    // The wrapped form of a password (for tests of the wrap).
    static std::string WrapPassword(const std::string& password);

    // Connects to 127.0.0.1:port from `from` (another loopback address gives
    // the server another peer address).
    bool Connect(int port, const char* from = "127.0.0.1");
    void Login(const std::string& key, const std::string& password);
    void SwitchFunction(const std::string& name, bool on);
    void ClearLog();
    void Call(const std::string& classFullName, const std::string& methodName,
              const std::vector<std::pair<std::string, std::string>>& nameValues);
    // Any message: its type name and already-encoded fields.
    void SendRaw(const std::string& type, const std::vector<uint8_t>& fields);

    // Waits (bounded) until `done` holds over the client's state; `pump` runs
    // between checks (the test's frame pump).
    bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& pump, double seconds = 5);

    std::vector<uint32_t> LoginCodes() const;
    std::vector<SwitchState> Switches() const;
    std::vector<InfoEntry> Infos() const;
    std::vector<LogEntry> Logs() const;
    std::vector<MethodEntry> Methods() const;
    std::vector<CallReply> Replies() const;
    // Type names in arrival order.
    std::vector<std::string> Order() const;
    bool Closed() const { return m_closed; }

private:
    void Run();
    void Handle(const std::vector<uint8_t>& packet);
    void SendPacket(const std::vector<uint8_t>& packet);

    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closed{false};
    std::mutex m_writeLock;
    uint32_t m_counter = 0;  // guarded by m_writeLock
    mutable std::mutex m_lock;
    std::vector<uint32_t> m_loginCodes;
    std::vector<SwitchState> m_switches;
    std::vector<InfoEntry> m_infos;
    std::vector<LogEntry> m_logs;
    std::vector<MethodEntry> m_methods;
    std::vector<CallReply> m_replies;
    std::vector<std::string> m_order;
};

// Field encoders of the wire (big-endian).
void PutI32(std::vector<uint8_t>& out, int32_t v);
void PutStr(std::vector<uint8_t>& out, const std::string& s);
void PutStrList(std::vector<uint8_t>& out, const std::vector<std::string>& list);

}  // namespace consoleclient
