#pragma once
// The schema-driven binary message layer. Frames (both directions):
// u16 length L (bytes after it), u8 id / 100, u16 id, body of L - 3 bytes,
// big-endian; bodies are laid out by the schema text "ProtocolInfo" (types
// "m_<MT>_s" to the server, "m_<MT>_c" from it) and ids come from
// "MethodInfo". SpiltMessage runs on the receive thread and owns the ring;
// sends run on the caller's thread and only read the tables.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "netfw/ByteArray.h"
#include "netfw/INetworkInterface.h"

class ProtocolNetworkService : public INetworkInterface {
public:
    enum FieldKind {
        TYPE_string = 1,
        TYPE_int32 = 2,
        TYPE_double = 3,
        TYPE_bool = 4,
        TYPE_custom = 5,
        TYPE_int8 = 6,
        TYPE_int16 = 7,
    };
    enum RepeatKind { RT_equired = 0, RT_repeated = 1 };

    struct FieldDesc {
        int spl = RT_equired;
        std::string name;
        int type = TYPE_string;
        std::string vp;  // record type of TYPE_custom
    };

    static constexpr size_t c_ringSize = 8388608;
    static constexpr size_t c_maxBody = 65532;

    std::map<std::string, std::vector<FieldDesc>> m_protocolInfo;
    std::map<int, std::string> m_methodNameInfo;
    std::map<std::string, int> m_methodIndexInfo;

    // Reads both resources; failures throw.
    void Init() override;
    // The ring starts empty on every connect.
    void Connect() override;
    // Failures throw with the texts of the protocol.
    void SendMessage(const std::string& MessageType, const NetMessageData& data) override;
    using INetworkInterface::SendMessage;
    void SpiltMessage(const std::vector<uint8_t>& data, int& offset, int length) override;

    int GetBufferLength() const;  // any thread
    uint32_t ReadInt(ByteArray& ba) { return ba.ReadUInt(); }
    static std::string GetFieldType(int code);
    static std::string GetRepeatType(int code);

    // The parsers and codecs, usable without resources.
    void ReadProtocolInfo(const std::string& text);
    void ReadMethodInfo(const std::string& text);
    std::vector<uint8_t> BuildFrame(const std::string& MessageType, const NetMessageData& data);
    std::vector<uint8_t> GetCustomTypeByte(const std::string& type, const NetMessageData& data);
    NetMessageData AnalysisData(const std::string& messageType, ByteArray& ba);
    NetMessageData ReadDictionary(const std::string& name, ByteArray& ba);

    struct Reader;  // reads received bytes where they lie

private:
    void EncodeBody(const std::string& type, const NetMessageData& data, std::vector<uint8_t>& out);
    void WriteValue(const FieldDesc& f, const NetMessageData& x, std::vector<uint8_t>& out);
    void DecodeFrame(const uint8_t* frame, size_t size);
    int UnreadLocked() const;
    NetMessageData ReadBody(const std::string& messageType, Reader& r);
    NetMessageData ReadRecord(const std::string& name, Reader& r);
    NetMessageData ReadOne(const FieldDesc& f, Reader& r);
    // `what` + `whatName` lead the failure text.
    void ReadFields(const std::vector<FieldDesc>& fields, Reader& r, NetMessageData& out, const char* what,
                    const std::string& whatName);

    mutable std::mutex m_ringLock;  // the receive thread against Connect and readers
    std::vector<uint8_t> m_messageBuffer;
    std::vector<uint8_t> m_wrapped;  // a frame joined across the ring's end
    size_t m_head = 0;
    size_t m_total = 0;
    std::string m_lastCustom;  // the last record type met while reading
};

class ProtocolService : public ProtocolNetworkService {};
