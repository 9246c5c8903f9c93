#include "netfw/ProtocolNetworkService.h"

#include <limits>
#include <cmath>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "assets/ResourceManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(ProtocolNetworkService, INetworkInterface);
MUSEUM_REGISTER_TYPE(ProtocolService, ProtocolNetworkService);

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// A decimal 32-bit integer from the value's text form.
int32_t ToInt(const NetMessageData& v) {
    std::string text;
    if (v.is_string()) text = v.get<std::string>();
    else if (v.is_number_integer()) text = std::to_string(v.get<int64_t>());
    else if (v.is_boolean() || v.is_number_float()) text = v.dump();
    else throw std::invalid_argument("value is not an integer");
    size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(text, &used, 10);
    } catch (const std::exception&) {
        throw std::invalid_argument("Input string was not in a correct format.");
    }
    if (used != text.size() || text.empty() || isspace(static_cast<unsigned char>(text[0])))
        throw std::invalid_argument("Input string was not in a correct format.");
    if (n < INT32_MIN || n > INT32_MAX) throw std::overflow_error("Value was either too large or too small for an Int32.");
    return static_cast<int32_t>(n);
}

std::string ToText(const NetMessageData& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

std::string ProtocolNetworkService::GetFieldType(int code) {
    switch (code) {
        case 1: return "TYPE_string";
        case 2: return "TYPE_int32";
        case 3: return "TYPE_double";
        case 4: return "TYPE_bool";
        case 5: return "TYPE_custom";
        case 6: return "TYPE_int8";
        case 7: return "TYPE_int16";
        default: return "Error";
    }
}

std::string ProtocolNetworkService::GetRepeatType(int code) {
    return code == 0 ? "RT_equired" : code == 1 ? "RT_repeated" : "Error";
}

void ProtocolNetworkService::ReadProtocolInfo(const std::string& text) {
    static const std::regex msgRe(R"(^message\s(\w+))");
    static const std::regex nameRe(R"(^\s+\w+\s+\w+\s+(\w+))");
    static const std::regex typeRe(R"(^\s+\w+\s+(\w+)\s+\w+)");
    bool open = false;
    bool keep = false;
    std::string current;
    std::vector<FieldDesc> fields;
    for (const auto& line : Lines(text)) {
        if (!open) {
            if (line.find("message") == std::string::npos) continue;
            std::smatch m;
            current = std::regex_search(line, m, msgRe) ? m[1].str() : std::string();
            keep = !m_protocolInfo.count(current);
            if (!keep) engine::Debug::LogError("protocol 有重复的Key! :" + current);
            fields.clear();
            open = true;
            continue;
        }
        if (line.find('}') != std::string::npos) {
            if (keep) m_protocolInfo[current] = fields;
            open = false;
            continue;
        }
        int spl;
        if (line.find("required") != std::string::npos) spl = RT_equired;
        else if (line.find("repeated") != std::string::npos) spl = RT_repeated;
        else continue;
        FieldDesc f;
        f.spl = spl;
        std::smatch m;
        if (std::regex_search(line, m, nameRe)) f.name = m[1].str();
        static const std::pair<const char*, int> kinds[] = {{"int32", TYPE_int32}, {"int16", TYPE_int16},
                                                            {"int8", TYPE_int8},   {"string", TYPE_string},
                                                            {"double", TYPE_double}, {"bool", TYPE_bool}};
        f.type = TYPE_custom;
        for (const auto& [word, kind] : kinds)
            if (line.find(word) != std::string::npos) {
                f.type = kind;
                break;
            }
        if (f.type == TYPE_custom && std::regex_search(line, m, typeRe)) f.vp = m[1].str();
        fields.push_back(f);
    }
}

void ProtocolNetworkService::ReadMethodInfo(const std::string& text) {
    static const std::regex re(R"(^(\d+),(\w+))");
    for (const auto& line : Lines(text)) {
        if (line.find(',') == std::string::npos) continue;
        std::smatch m;
        if (!std::regex_search(line, m, re)) throw std::runtime_error("MethodInfo line does not parse: " + line);
        int id = std::stoi(m[1].str());
        std::string name = m[2].str();
        if (m_methodNameInfo.count(id) || m_methodIndexInfo.count(name))
            throw std::runtime_error("MethodInfo repeats " + std::to_string(id) + "," + name);
        m_methodNameInfo[id] = name;
        m_methodIndexInfo[name] = id;
    }
}

void ProtocolNetworkService::Init() {
    auto protocol = ResourceManager::LoadText("ProtocolInfo");
    auto methods = ResourceManager::LoadText("MethodInfo");
    if (!protocol) throw std::runtime_error("ProtocolInfo not found");
    if (!methods) throw std::runtime_error("MethodInfo not found");
    ReadProtocolInfo(*protocol);
    ReadMethodInfo(*methods);
    m_messageBuffer.assign(c_ringSize, 0);
    m_head = m_total = 0;
}

void ProtocolNetworkService::Connect() {
    // A frame cut off by the last connection must not prefix the new stream.
    {
        std::lock_guard<std::mutex> lock(m_ringLock);
        m_head = m_total = 0;
    }
    INetworkInterface::Connect();
    // The old connection's thread has stopped now; drop what it left.
    std::lock_guard<std::mutex> lock(m_ringLock);
    m_head = m_total = 0;
}

std::vector<uint8_t> ProtocolNetworkService::GetCustomTypeByte(const std::string& type, const NetMessageData& data) {
    auto it = m_protocolInfo.find(type);
    if (it == m_protocolInfo.end()) throw std::runtime_error("ProtocolInfo NOT Exist ->" + type + "<-");
    ByteArray ba;
    for (const auto& f : it->second) {
        try {
            const bool has = data.is_object() && data.contains(f.name) && !data[f.name].is_null();
            if (!has) {
                // A missing field travels as its kind's zero.
                if (f.spl == RT_repeated) {
                    ba.WriteShort(0);
                    ba.WriteInt(0);
                    continue;
                }
                switch (f.type) {
                    case TYPE_string: ba.WriteShort(0); break;
                    case TYPE_int32: ba.WriteInt(0); break;
                    case TYPE_int16: ba.WriteShort(0); break;
                    case TYPE_int8: ba.WriteInt8(0); break;
                    case TYPE_double: ba.WriteDouble(0); break;
                    case TYPE_bool: ba.WriteBoolean(false); break;
                    default: ba.WriteInt(0); break;
                }
                continue;
            }
            const auto& v = data[f.name];
            auto writeOne = [&](ByteArray& out, const NetMessageData& x) {
                switch (f.type) {
                    case TYPE_string: out.WriteString(ToText(x)); break;
                    case TYPE_int32: out.WriteInt(ToInt(x)); break;
                    case TYPE_int16: out.WriteShort(ToInt(x)); break;
                    case TYPE_int8: out.WriteInt8(ToInt(x)); break;
                    case TYPE_double: {
                        if (!x.is_number()) throw std::invalid_argument("value is not a number");
                        if (!(std::abs(x.get<double>()) <= std::numeric_limits<float>::max()))
                            throw std::invalid_argument("value is out of float range");
                        out.WriteDouble(static_cast<double>(x.get<float>()));
                        break;
                    }
                    case TYPE_bool:
                        if (!x.is_boolean()) throw std::invalid_argument("value is not a boolean");
                        out.WriteBoolean(x.get<bool>());
                        break;
                    case TYPE_custom: {
                        if (!x.is_object()) throw std::invalid_argument("value is not a dictionary");
                        auto body = GetCustomTypeByte(f.vp, x);
                        out.WriteInt(static_cast<int32_t>(body.size()));
                        out.WriteALLBytes(body);
                        break;
                    }
                    default: throw std::invalid_argument("unknown field kind");
                }
            };
            if (f.spl == RT_repeated) {
                if (!v.is_array()) throw std::invalid_argument("value is not a list");
                if (v.size() > 0xffff) throw std::length_error("list of " + std::to_string(v.size()) + " items is too long");
                ByteArray items;
                uint64_t size = 0;
                for (const auto& x : v) {
                    size_t before = items.Bytes.size();
                    writeOne(items, x);
                    size_t n = items.Bytes.size() - before;
                    // Strings count their bytes without the 2-byte prefix.
                    size += f.type == TYPE_string ? n - 2 : n;
                }
                ba.WriteShort(static_cast<int32_t>(v.size()));
                ba.WriteInt(static_cast<int32_t>(size));
                ba.WriteALLBytes(items.Bytes);
            } else {
                writeOne(ba, v);
            }
        } catch (const std::exception& e) {
            throw std::runtime_error("GetCustomTypeByte Excepiton CustomType is ->" + type + "<-\nFieldName:->" +
                                     f.name + "<-\nFieldType:->" + GetFieldType(f.type) + "<-\nRepeatType:->" +
                                     GetRepeatType(f.spl) + "<-\nCustomType:->" + type + "<-\n" + e.what());
        }
    }
    return ba.Bytes;
}

std::vector<uint8_t> ProtocolNetworkService::BuildFrame(const std::string& MessageType, const NetMessageData& data) {
    const std::string schema = "m_" + MessageType + "_s";
    if (!m_protocolInfo.count(schema)) throw std::runtime_error("ProtocolInfo NOT Exist ->" + schema + "<-");
    std::vector<uint8_t> body;
    try {
        body = GetCustomTypeByte(schema, data);
    } catch (const std::exception& e) {
        throw std::runtime_error("ProtocolService GetSendByte Excepiton messageType is ->" + MessageType + "<-\n" +
                                 e.what());
    }
    auto id = m_methodIndexInfo.find(MessageType);
    if (id == m_methodIndexInfo.end()) throw std::runtime_error("GetMethodIndex ERROR! NOT Find " + MessageType);
    if (body.size() > c_maxBody)
        throw std::length_error("ProtocolService body of " + std::to_string(body.size()) + " bytes is too long: " +
                                MessageType);
    ByteArray frame;
    frame.WriteShort(static_cast<int32_t>(body.size() + 3));
    frame.WriteInt8(id->second / 100);
    frame.WriteShort(id->second);
    frame.WriteALLBytes(body);
    return frame.Bytes;
}

void ProtocolNetworkService::SendMessage(const std::string& MessageType, const NetMessageData& data) {
    auto frame = BuildFrame(MessageType, data);
    if (m_socketService) m_socketService->Send(frame);
}

int ProtocolNetworkService::GetBufferLength() const {
    std::lock_guard<std::mutex> lock(m_ringLock);
    return UnreadLocked();
}

int ProtocolNetworkService::UnreadLocked() const {
    long n = static_cast<long>(m_total) - static_cast<long>(m_head);
    if (n < 0) n += static_cast<long>(c_ringSize);
    return static_cast<int>(n);
}

void ProtocolNetworkService::SpiltMessage(const std::vector<uint8_t>& data, int& offset, int length) {
    std::lock_guard<std::mutex> lock(m_ringLock);
    if (m_messageBuffer.empty()) m_messageBuffer.assign(c_ringSize, 0);
    if (static_cast<size_t>(UnreadLocked()) + static_cast<size_t>(length) >= c_ringSize) {
        engine::Debug::LogError("ProtocolService receive ring overrun: " + std::to_string(length) +
                                " bytes dropped and the ring reset");
        m_head = m_total = 0;
        offset = 0;
        return;
    }
    for (int i = 0; i < length; ++i) {
        m_messageBuffer[m_total] = data[static_cast<size_t>(offset + i)];
        m_total = (m_total + 1) % c_ringSize;
    }
    for (;;) {
        size_t unread = static_cast<size_t>(UnreadLocked());
        if (unread < 2) break;
        size_t need = ((m_messageBuffer[m_head] << 8) | m_messageBuffer[(m_head + 1) % c_ringSize]) + 2u;
        if (unread < need) break;
        std::vector<uint8_t> frame(need);
        for (size_t i = 0; i < need; ++i) frame[i] = m_messageBuffer[(m_head + i) % c_ringSize];
        m_head = (m_head + need) % c_ringSize;
        try {
            DecodeFrame(frame);
        } catch (const std::exception& e) {
            engine::Debug::LogError(e.what());
        }
    }
    offset = 0;
}

void ProtocolNetworkService::DecodeFrame(const std::vector<uint8_t>& frame) {
    ByteArray ba;
    ba.Bytes = frame;
    ba.ReadUShort();
    ba.ReadByte();
    int id = ba.ReadUShort();
    auto name = m_methodNameInfo.find(id);
    if (name == m_methodNameInfo.end()) throw std::runtime_error("没有找到消息号！ " + std::to_string(id));
    NetWorkMessage msg;
    msg.m_MessageType = name->second;
    msg.m_data = AnalysisData(name->second, ba);
    if (m_messageCallBack) m_messageCallBack(msg);
}

NetMessageData ProtocolNetworkService::AnalysisData(const std::string& messageType, ByteArray& ba) {
    const std::string schema = "m_" + messageType + "_c";
    auto it = m_protocolInfo.find(schema);
    if (it == m_protocolInfo.end()) throw std::runtime_error("ProtocolInfo NOT Exist ->" + schema + "<-");
    NetMessageData out = NetMessageData::object();
    ReadFields(it->second, ba, out, "AnalysisData Excepiton Data is ->" + messageType);
    return out;
}

NetMessageData ProtocolNetworkService::ReadDictionary(const std::string& name, ByteArray& ba) {
    m_lastCustom = name;
    uint32_t size = ba.ReadUInt();
    NetMessageData out = NetMessageData::object();
    if (size == 0) {
        engine::Debug::Log("return");
        return out;
    }
    auto it = m_protocolInfo.find(name);
    if (it == m_protocolInfo.end()) throw std::runtime_error("ProtocolInfo NOT Exist ->" + name + "<-");
    ReadFields(it->second, ba, out, "ReadDictionary Excepiton DictName is ->" + name);
    return out;
}

void ProtocolNetworkService::ReadFields(const std::vector<FieldDesc>& fields, ByteArray& ba, NetMessageData& out,
                                        const std::string& what) {
    for (const auto& f : fields) {
        try {
            auto readOne = [&]() -> NetMessageData {
                switch (f.type) {
                    case TYPE_string: {
                        int n = ba.ReadUShort();
                        return ba.ReadUTFBytes(n);
                    }
                    case TYPE_int32: return ba.ReadInt32();
                    case TYPE_int16: return static_cast<int32_t>(ba.ReadInt16());
                    case TYPE_int8: return ba.ReadInt8();
                    case TYPE_bool: return ba.ReadBoolean();
                    case TYPE_double: return std::floor(ba.ReadDouble() * 1000) / 1000;
                    case TYPE_custom: return ReadDictionary(f.vp, ba);
                    default: throw std::runtime_error("unknown field kind");
                }
            };
            if (f.spl == RT_repeated) {
                int count = ba.ReadUShort();
                ba.ReadUInt();
                NetMessageData list = NetMessageData::array();
                for (int i = 0; i < count; ++i) list.push_back(readOne());
                out[f.name] = std::move(list);
            } else {
                out[f.name] = readOne();
            }
        } catch (const std::exception& e) {
            throw std::runtime_error(what + "<-\nFieldName:->" + f.name + "<-\nFieldType:->" + GetFieldType(f.type) +
                                     "<-\nRepeatType:->" + GetRepeatType(f.spl) + "<-\nCustomType:->" + m_lastCustom +
                                     "<-\n" + e.what());
        }
    }
}
