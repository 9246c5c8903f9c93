/*
 * Translates between JSON-like message values and the binary frames of the game protocol,
 * following schemas read from text. Init loads the schema and method tables, which both directions
 * use afterwards. Going out, SendMessage has BuildFrame encode the fields of "m_<name>_s" behind a
 * 5-byte head. Coming in, SpiltMessage stores received bytes in a ring, cuts whole frames out of
 * it and gives them to DecodeFrame, which reads "m_<name>_c" and calls the message callback.
 * Fields carry no names or tags on the wire, so both ends must hold the same schema in the same
 * field order.
 */
#include "netfw/ProtocolNetworkService.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <cmath>
#include <cstring>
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
        // Removes the carriage return of a Windows line ending, which would otherwise stay at the
        // end of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// A decimal 32-bit integer from the value's text form (integers skip the text).
int32_t ToIntSlow(const NetMessageData& v) {
    long long n = 0;
    if (const auto* i = v.get_ptr<const NetMessageData::number_integer_t*>()) {
        n = *i;
    } else if (const auto* u = v.get_ptr<const NetMessageData::number_unsigned_t*>()) {
        n = static_cast<long long>(*u);
    } else {
        std::string text;
        // Text such as "12" is accepted. Floats and booleans end up refused: 3.0 is dumped as
        // "3.0", where parsing stops at the dot, and "true" has no digits.
        if (v.is_string()) text = v.get<std::string>();
        else if (v.is_boolean() || v.is_number_float()) text = v.dump();
        else throw std::invalid_argument("value is not an integer");
        size_t used = 0;
        try {
            n = std::stoll(text, &used, 10);
        } catch (const std::exception&) {
            throw std::invalid_argument("Input string was not in a correct format.");
        }
        // stoll skips leading blanks and stops quietly at the first character that is no digit, so
        // " 5" and "5x" have to be refused here.
        if (used != text.size() || text.empty() || isspace(static_cast<unsigned char>(text[0])))
            throw std::invalid_argument("Input string was not in a correct format.");
    }
    if (n < INT32_MIN || n > INT32_MAX) throw std::overflow_error("Value was either too large or too small for an Int32.");
    return static_cast<int32_t>(n);
}

// Short path for stored integers that are in range. Everything else, the error cases included,
// goes through ToIntSlow.
inline int32_t ToInt(const NetMessageData& v) {
    const auto* i = v.get_ptr<const NetMessageData::number_integer_t*>();
    if (i && *i >= INT32_MIN && *i <= INT32_MAX) return static_cast<int32_t>(*i);
    return ToIntSlow(v);
}

// ---- big-endian stores into room already made

inline void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
// Put16 keeps just the low 16 bits of its argument, so the lower half needs no mask: 0x12345678 is
// stored as 12 34 56 78.
inline void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v >> 16);
    Put16(p + 2, v);
}
inline void Put64(uint8_t* p, uint64_t v) {
    Put32(p, static_cast<uint32_t>(v >> 32));
    Put32(p + 4, static_cast<uint32_t>(v));
}

// Room for n more bytes at the end of out.
inline uint8_t* Grow(std::vector<uint8_t>& out, size_t n) {
    size_t at = out.size();
    out.resize(at + n);
    return out.data() + at;
}

// A text field: u16 byte count, then the bytes.
void PutText(std::vector<uint8_t>& out, const char* p, size_t n) {
    // The count has 16 bits, so 65535 bytes is the longest text that fits.
    if (n > 0xffff) throw std::length_error("string of " + std::to_string(n) + " bytes is too long");
    uint8_t* at = Grow(out, 2 + n);
    Put16(at, static_cast<uint32_t>(n));
    if (n) std::memcpy(at + 2, p, n);
}

void PutText(std::vector<uint8_t>& out, const NetMessageData& v) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        PutText(out, s.data(), s.size());
    } else {
        // A value that is no string travels as its JSON text: 12 as "12", true as "true".
        std::string s = v.dump();
        PutText(out, s.data(), s.size());
    }
}

// Big-endian signed integers of 4 or 2 bytes, or bytes as 0 to 255.
[[gnu::flatten]] void AppendIntegers(NetMessageData::array_t& items, const uint8_t* p, size_t count, size_t width) {
    // Checks no bounds: the caller must have made sure that count * width bytes can be read at p.
    items.reserve(count);
    for (size_t i = 0; i < count; ++i, p += width) {
        // Widths 4 and 2 are signed and a single byte is not: FF FE gives -2 as a 16-bit item,
        // while FE alone gives 254.
        const int32_t v = width == 4   ? static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 |
                                                            uint32_t(p[2]) << 8 | p[3])
                          : width == 2 ? static_cast<int16_t>(p[0] << 8 | p[1])
                                       : p[0];
        *items.emplace_back(NetMessageData::value_t::number_integer).get_ptr<NetMessageData::number_integer_t*>() = v;
    }
}

// The fewest wire bytes one item of a kind takes (bounds what a peer's count may reserve).
size_t MinItemBytes(int kind) {
    switch (kind) {
        case ProtocolNetworkService::TYPE_string: return 2;
        case ProtocolNetworkService::TYPE_int32: return 4;
        case ProtocolNetworkService::TYPE_int16: return 2;
        case ProtocolNetworkService::TYPE_double: return 8;
        case ProtocolNetworkService::TYPE_custom: return 4;
        default: return 1;
    }
}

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

// Works line by line. In a block opened by "message m_login_c {", the indented line "required
// int32 id = 1;" gives a field named id of kind int32. Fields are kept in the order of the text,
// which is their order on the wire; the number after the equals sign is not used.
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
            // When a name repeats, the first definition stays. The later block is still read to
            // its closing brace, so that its fields do not end up elsewhere, and is then dropped.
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
        // A line inside a block with neither word, such as a blank line or a comment, adds no
        // field.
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
        // A field whose line holds none of the words above is a record, and the second word of the
        // line, kept in vp, names the schema it is read and written with.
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

// A line "1203,login" ties id 1203 to the name login. The two maps must stay exact inverses, since
// sending looks up by name and receiving by id, so a repeat on either side throws. Lines without a
// comma are skipped.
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

// Both texts are loaded before either is parsed, so a missing one throws with the tables
// untouched. Call it once: a second run would meet method ids it already holds, and ReadMethodInfo
// throws on those.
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

// The ring lock is released before INetworkInterface::Connect. Holding it there could leave a
// receiving thread stuck in SpiltMessage, waiting for the lock, while Connect waits for that
// thread to stop.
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


// ---- reading and writing

// Reads the peer's bytes in place; a read past the end throws std::out_of_range.
struct ProtocolNetworkService::Reader {
    // The reader borrows the bytes and does not own them, so they must outlive it. The position at
    // stays at or below n, which keeps the unsigned n - at from wrapping.
    const uint8_t* p;
    size_t n;
    size_t at = 0;

    size_t Left() const { return n - at; }
    void Need(size_t k) const {
        // Compares with what is left instead of adding k to at, so a huge k cannot overflow the
        // sum.
        if (k > n - at) throw std::out_of_range("read past the end of the data");
    }
    uint8_t U8() {
        Need(1);
        return p[at++];
    }
    uint16_t U16() {
        Need(2);
        uint16_t v = static_cast<uint16_t>((p[at] << 8) | p[at + 1]);
        at += 2;
        return v;
    }
    uint32_t U32() {
        Need(4);
        uint32_t v = (uint32_t(p[at]) << 24) | (uint32_t(p[at + 1]) << 16) | (uint32_t(p[at + 2]) << 8) | p[at + 3];
        at += 4;
        return v;
    }
    double F64() {
        Need(8);
        uint64_t u = 0;
        // Builds the bits with the first byte highest and then copies them into a double, which
        // works whatever the byte order of the machine: 3F F0 and six zero bytes give 1.0.
        for (int i = 0; i < 8; ++i) u = (u << 8) | p[at + i];
        at += 8;
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    NetMessageData Text() {
        // The bytes 00 02 68 69 read as "hi". If the text is cut short, Need throws with the
        // position already past the count.
        size_t k = U16();
        Need(k);
        NetMessageData v(std::string(reinterpret_cast<const char*>(p + at), k));
        at += k;
        return v;
    }
};

// Appends one value without any field name. The number cases convert before they call Grow, so a
// value that cannot be converted throws before room is made for it.
void ProtocolNetworkService::WriteValue(const FieldDesc& f, const NetMessageData& x, std::vector<uint8_t>& out) {
    switch (f.type) {
        case TYPE_string: PutText(out, x); break;
        case TYPE_int32: {
            int32_t v = ToInt(x);
            Put32(Grow(out, 4), static_cast<uint32_t>(v));
            break;
        }
        case TYPE_int16: {
            int32_t v = ToInt(x);
            Put16(Grow(out, 2), static_cast<uint32_t>(v));
            break;
        }
        case TYPE_int8: {
            int32_t v = ToInt(x);
            *Grow(out, 1) = static_cast<uint8_t>(v);
            break;
        }
        case TYPE_double: {
            if (!x.is_number()) throw std::invalid_argument("value is not a number");
            // Written as a negated comparison so that NaN, which fails every comparison, is
            // refused as well.
            if (!(std::abs(x.get<double>()) <= std::numeric_limits<float>::max()))
                throw std::invalid_argument("value is out of float range");
            // The value is rounded to float first and then sent as 8 bytes, so 0.1 travels as
            // about 0.10000000149.
            double d = static_cast<double>(x.get<float>());
            uint64_t u;
            std::memcpy(&u, &d, 8);
            Put64(Grow(out, 8), u);
            break;
        }
        case TYPE_bool:
            if (!x.is_boolean()) throw std::invalid_argument("value is not a boolean");
            *Grow(out, 1) = x.get<bool>() ? 1 : 0;
            break;
        case TYPE_custom: {
            if (!x.is_object()) throw std::invalid_argument("value is not a dictionary");
            // Remembers an offset, not a pointer, because EncodeBody may move the buffer while it
            // appends. The size filled in afterwards leaves out its own 4 bytes: 10 bytes of
            // fields give the size 10 and take 14 in all.
            size_t head = out.size();
            Grow(out, 4);
            EncodeBody(f.vp, x, out);
            Put32(out.data() + head, static_cast<uint32_t>(out.size() - head - 4));
            break;
        }
        default: throw std::invalid_argument("unknown field kind");
    }
}

// Writes the fields in schema order, calling itself through WriteValue for nested records. Members
// of data that the schema does not name are ignored, and a type without a schema throws.
void ProtocolNetworkService::EncodeBody(const std::string& type, const NetMessageData& data, std::vector<uint8_t>& out) {
    auto it = m_protocolInfo.find(type);
    if (it == m_protocolInfo.end()) throw std::runtime_error("ProtocolInfo NOT Exist ->" + type + "<-");
    for (const auto& f : it->second) {
        try {
            auto member = data.is_object() ? data.find(f.name) : data.end();
            if (member == data.end() || member->is_null()) {
                // A missing field travels as its kind's zero.
                if (f.spl == RT_repeated) {
                    // An empty list is its head alone: a 2-byte count and a 4-byte size, both
                    // zero.
                    std::memset(Grow(out, 6), 0, 6);
                    continue;
                }
                static constexpr size_t zeros[] = {4, 2, 4, 8, 1, 4, 1, 2};  // by kind code
                // The zero of a string or a record is just its empty length prefix, of 2 or 4
                // bytes. ReadRecord turns a record of size 0 back into an empty object.
                size_t n = f.type >= 0 && f.type <= TYPE_int16 ? zeros[f.type] : 4;
                std::memset(Grow(out, n), 0, n);
                continue;
            }
            const auto& v = *member;
            if (f.spl != RT_repeated) {
                WriteValue(f, v, out);
                continue;
            }
            if (!v.is_array()) throw std::invalid_argument("value is not a list");
            const auto& items = v.get_ref<const NetMessageData::array_t&>();
            const size_t count = items.size();
            if (count > 0xffff) throw std::length_error("list of " + std::to_string(count) + " items is too long");
            // The list head comes before the items but depends on them, so its 6 bytes are
            // reserved now and filled after the items are written.
            const size_t head = out.size();
            Grow(out, 6);
            if (f.type == TYPE_int32) {
                // The whole list at once: its size is known.
                uint8_t* p = Grow(out, 4 * count);
                // The pointer stays good through this loop because nothing in it makes out grow.
                for (const auto& x : items) {
                    Put32(p, static_cast<uint32_t>(ToInt(x)));
                    p += 4;
                }
            } else {
                for (const auto& x : items) WriteValue(f, x, out);
            }
            // Strings count their bytes without the 2-byte prefix.
            size_t size = out.size() - head - 6;
            // The items "ab" and "c" take 4 + 3 = 7 bytes, so the size written is 7 - 2 * 2 = 3.
            if (f.type == TYPE_string) size -= 2 * count;
            Put16(out.data() + head, static_cast<uint32_t>(count));
            Put32(out.data() + head + 2, static_cast<uint32_t>(size));
        } catch (const std::exception& e) {
            // Each level of nesting wraps the error again, so the text leads from the outer
            // message down to the field that failed.
            throw std::runtime_error("GetCustomTypeByte Excepiton CustomType is ->" + type + "<-\nFieldName:->" +
                                     f.name + "<-\nFieldType:->" + GetFieldType(f.type) + "<-\nRepeatType:->" +
                                     GetRepeatType(f.spl) + "<-\nCustomType:->" + type + "<-\n" + e.what());
        }
    }
}

// Gives the bare field bytes of any schema, without the frame head that BuildFrame adds.
std::vector<uint8_t> ProtocolNetworkService::GetCustomTypeByte(const std::string& type, const NetMessageData& data) {
    std::vector<uint8_t> out;
    EncodeBody(type, data, out);
    return out;
}

// The head is a 16-bit length, one byte holding the id divided by 100, and the 16-bit id. The
// length leaves out its own 2 bytes: a body of 10 bytes gives length 13 and a frame of 15. For id
// 1203 the single byte is 12.
std::vector<uint8_t> ProtocolNetworkService::BuildFrame(const std::string& MessageType, const NetMessageData& data) {
    const std::string schema = "m_" + MessageType + "_s";
    if (!m_protocolInfo.count(schema)) throw std::runtime_error("ProtocolInfo NOT Exist ->" + schema + "<-");
    // The body is written behind room for the 5-byte head, which is filled last.
    thread_local size_t t_sizeHint = 64;
    std::vector<uint8_t> frame;
    // Starts with the size of the last frame built on this thread, and at least 64, to spare
    // regrowth while similar messages follow each other.
    frame.reserve(t_sizeHint);
    frame.resize(5);
    try {
        EncodeBody(schema, data, frame);
    } catch (const std::exception& e) {
        throw std::runtime_error("ProtocolService GetSendByte Excepiton messageType is ->" + MessageType + "<-\n" +
                                 e.what());
    }
    auto id = m_methodIndexInfo.find(MessageType);
    if (id == m_methodIndexInfo.end()) throw std::runtime_error("GetMethodIndex ERROR! NOT Find " + MessageType);
    // The body limit is checked before the head is filled, because Put16 would silently cut a
    // length that needs more than 16 bits.
    const size_t body = frame.size() - 5;
    if (body > c_maxBody)
        throw std::length_error("ProtocolService body of " + std::to_string(body) + " bytes is too long: " +
                                MessageType);
    t_sizeHint = std::max<size_t>(64, frame.size());
    Put16(frame.data(), static_cast<uint32_t>(body + 3));
    frame[2] = static_cast<uint8_t>(id->second / 100);
    Put16(frame.data() + 3, static_cast<uint32_t>(id->second));
    return frame;
}

void ProtocolNetworkService::SendMessage(const std::string& MessageType, const NetMessageData& data) {
    // Built before the socket is looked at, so a message that does not fit its schema throws even
    // when there is no connection. Without a socket service the frame is dropped.
    auto frame = BuildFrame(MessageType, data);
    if (m_socketService) m_socketService->Send(frame);
}

// ---- receiving

int ProtocolNetworkService::GetBufferLength() const {
    std::lock_guard<std::mutex> lock(m_ringLock);
    return UnreadLocked();
}

// The caller must hold m_ringLock. When the write position has wrapped, the difference is negative
// and the ring size is added: a head 3 bytes before the end and a total of 5 make 8 unread bytes.
int ProtocolNetworkService::UnreadLocked() const {
    long n = static_cast<long>(m_total) - static_cast<long>(m_head);
    if (n < 0) n += static_cast<long>(c_ringSize);
    return static_cast<int>(n);
}

// Takes length bytes of data from offset on and sets offset back to 0 on each return. The pieces
// need not match frame borders: one call may complete several frames, or leave part of one in the
// ring for the next call.
void ProtocolNetworkService::SpiltMessage(const std::vector<uint8_t>& data, int& offset, int length) {
    std::lock_guard<std::mutex> lock(m_ringLock);
    if (m_messageBuffer.empty()) m_messageBuffer.assign(c_ringSize, 0);
    // At least one byte of the ring stays free. If it could fill up, m_head would equal m_total,
    // which has to mean empty.
    if (static_cast<size_t>(UnreadLocked()) + static_cast<size_t>(length) >= c_ringSize) {
        engine::Debug::LogError("ProtocolService receive ring overrun: " + std::to_string(length) +
                                " bytes dropped and the ring reset");
        m_head = m_total = 0;
        offset = 0;
        return;
    }
    uint8_t* ring = m_messageBuffer.data();
    if (length > 0) {
        // At most two spans: up to the ring's end, then from its start.
        const uint8_t* src = data.data() + offset;
        const size_t n = static_cast<size_t>(length);
        // With 10 bytes to store and 4 places left before the end, 4 go there and 6 to the start,
        // and m_total becomes 6.
        const size_t first = std::min(n, c_ringSize - m_total);
        std::memcpy(ring + m_total, src, first);
        if (n > first) std::memcpy(ring, src + first, n - first);
        m_total = (m_total + n) % c_ringSize;
    }
    for (;;) {
        size_t unread = static_cast<size_t>(UnreadLocked());
        if (unread < 2) break;
        // The length field does not count its own 2 bytes. Its second byte may lie at the start of
        // the ring, hence the modulo on the index.
        size_t need = ((ring[m_head] << 8) | ring[(m_head + 1) % c_ringSize]) + 2u;
        if (unread < need) break;
        // A frame that lies whole in the ring is read where it is; one that
        // wraps is joined from its two spans.
        const uint8_t* frame = ring + m_head;
        if (m_head + need > c_ringSize) {
            const size_t first = c_ringSize - m_head;
            m_wrapped.resize(need);
            std::memcpy(m_wrapped.data(), ring + m_head, first);
            std::memcpy(m_wrapped.data() + first, ring, need - first);
            frame = m_wrapped.data();
        }
        // The frame is taken off before it is decoded, so one that throws is logged and skipped
        // and the loop goes on with the next. Its bytes stay unchanged meanwhile, because the ring
        // is written only under the lock held here.
        m_head = (m_head + need) % c_ringSize;
        try {
            DecodeFrame(frame, need);
        } catch (const std::exception& e) {
            engine::Debug::LogError(e.what());
        }
    }
    offset = 0;
}

// Skips the length and the byte after it and finds the message by its id alone. Bytes behind the
// last schema field are ignored, and a frame too short for its fields throws from the Reader.
void ProtocolNetworkService::DecodeFrame(const uint8_t* frame, size_t size) {
    Reader r{frame, size};
    r.U16();
    r.U8();
    int id = r.U16();
    auto name = m_methodNameInfo.find(id);
    if (name == m_methodNameInfo.end()) throw std::runtime_error("没有找到消息号！ " + std::to_string(id));
    NetWorkMessage msg;
    msg.m_MessageType = name->second;
    msg.m_data = ReadBody(name->second, r);
    // During SpiltMessage this runs with m_ringLock held, so the callback must not call
    // GetBufferLength, SpiltMessage or Connect on this service: they take the same lock and would
    // block for good.
    if (m_messageCallBack) m_messageCallBack(msg);
    ReleaseMessageData(msg.m_data);
}

NetMessageData ProtocolNetworkService::ReadBody(const std::string& messageType, Reader& r) {
    // Incoming messages use the "_c" schema, while BuildFrame uses "_s", so one method name can
    // have different fields in each direction.
    const std::string schema = "m_" + messageType + "_c";
    auto it = m_protocolInfo.find(schema);
    if (it == m_protocolInfo.end()) throw std::runtime_error("ProtocolInfo NOT Exist ->" + schema + "<-");
    NetMessageData out = NetMessageData::object();
    ReadFields(it->second, r, out, "AnalysisData Excepiton Data is ->", messageType);
    return out;
}

NetMessageData ProtocolNetworkService::ReadRecord(const std::string& name, Reader& r) {
    m_lastCustom = name;
    uint32_t size = r.U32();
    NetMessageData out = NetMessageData::object();
    // Size 0 means an absent record and gives an object without members, not one with zero values.
    // For any other size the schema decides how many bytes are taken.
    if (size == 0) {
        engine::Debug::Log("return");
        return out;
    }
    auto it = m_protocolInfo.find(name);
    if (it == m_protocolInfo.end()) throw std::runtime_error("ProtocolInfo NOT Exist ->" + name + "<-");
    ReadFields(it->second, r, out, "ReadDictionary Excepiton DictName is ->", name);
    return out;
}

namespace {
// Runs read(r) on a reader over ba's unread bytes and moves ba's read position past what it took.
template <class Read>
NetMessageData ReadFromByteArray(ByteArray& ba, Read read) {
    // A position below 0 starts at 0 and one beyond the data starts at its end, which keeps the
    // Reader's rule that at is not above n.
    ProtocolNetworkService::Reader r{ba.Bytes.data(), ba.Bytes.size(),
                                     std::min(ba.Bytes.size(), static_cast<size_t>(std::max(ba.Postion, 0)))};
    // Also when read throws.
    struct MovePosition {
        ByteArray& ba;
        const ProtocolNetworkService::Reader& r;
        ~MovePosition() { ba.Postion = static_cast<int>(r.at); }
    } movePosition{ba, r};
    return read(r);
}
}  // namespace

// Expects the position at the first field of the body, with no frame head before it.
NetMessageData ProtocolNetworkService::AnalysisData(const std::string& messageType, ByteArray& ba) {
    return ReadFromByteArray(ba, [&](Reader& r) { return ReadBody(messageType, r); });
}

// Expects the position at the 4-byte size that precedes a record.
NetMessageData ProtocolNetworkService::ReadDictionary(const std::string& name, ByteArray& ba) {
    return ReadFromByteArray(ba, [&](Reader& r) { return ReadRecord(name, r); });
}

NetMessageData ProtocolNetworkService::ReadOne(const FieldDesc& f, Reader& r) {
    switch (f.type) {
        case TYPE_string: return r.Text();
        case TYPE_int32: return static_cast<int32_t>(r.U32());
        // The step through int16_t carries the sign over: FF FE becomes -2, not 65534.
        case TYPE_int16: return static_cast<int32_t>(static_cast<int16_t>(r.U16()));
        case TYPE_int8: return static_cast<int32_t>(r.U8());
        case TYPE_bool: return r.U8() != 0;
        // Cut down to three decimals, always towards the lower value: 2.71828 becomes 2.718 and
        // -2.71828 becomes -2.719.
        case TYPE_double: return std::floor(r.F64() * 1000) / 1000;
        case TYPE_custom: return ReadRecord(f.vp, r);
        default: throw std::runtime_error("unknown field kind");
    }
}

void ProtocolNetworkService::ReadFields(const std::vector<FieldDesc>& fields, Reader& r, NetMessageData& out,
                                        const char* what, const std::string& whatName) {
    // A member list that grows copies its members, values and all (their
    // keys are const, so they cannot move).
    out.get_ref<NetMessageData::object_t&>().reserve(out.size() + fields.size());
    for (const auto& f : fields) {
        try {
            if (f.spl != RT_repeated) {
                out[f.name] = ReadOne(f, r);
                continue;
            }
            const size_t count = r.U16();
            // The byte size of the list is read only to move past it; the count and the items' own
            // lengths are enough to read them.
            r.U32();
            NetMessageData list = NetMessageData::array();
            auto& items = list.get_ref<NetMessageData::array_t&>();
            const size_t width = MinItemBytes(f.type);
            if (f.type == TYPE_int32 || f.type == TYPE_int16 || f.type == TYPE_int8) {
                // Fixed-width integers: the list's bytes are checked once.
                r.Need(width * count);
                AppendIntegers(items, r.p + r.at, count, width);
                r.at += width * count;
            } else {
                // A count the remaining bytes cannot hold reserves no more than they could.
                items.reserve(std::min(count, r.Left() / width));
                // With 10 bytes left, a claimed count of 60000 strings reserves 5 places. The loop
                // still follows the count and throws at the first read past the end.
                for (size_t i = 0; i < count; ++i) items.push_back(ReadOne(f, r));
            }
            out[f.name] = std::move(list);
        } catch (const std::exception& e) {
            // m_lastCustom names the record entered last, which may already have been read in full
            // when a later field fails.
            throw std::runtime_error(what + whatName + "<-\nFieldName:->" + f.name + "<-\nFieldType:->" +
                                     GetFieldType(f.type) + "<-\nRepeatType:->" + GetRepeatType(f.spl) +
                                     "<-\nCustomType:->" + m_lastCustom + "<-\n" + e.what());
        }
    }
}
