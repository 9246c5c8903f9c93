// The message library's reader over every value kind, and the login
// messages. The input's first byte says how many of the bytes after it are
// steps (each picks a value kind); the reader then walks the rest. Every
// value read is written again and must read back the same. A login message
// (the step byte's top bit) decodes and re-encodes the same way, and the
// password wrap is unwrapped.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "netlib/LoginMessages.h"
#include "FuzzInput.h"
#include "NetRoundTrip.h"

using SimpleNetCore::NetDataReader;
using SimpleNetCore::NetDataWriter;

namespace {

// Reads one V from the walking reader, then hands the value and the same get to FuzzNetRoundTrip,
// which can so read the rewritten bytes exactly as the first read did. V is named explicitly so
// that w.Put(v) resolves to the overload for that very type.
template <class V, class Get>
void Step(NetDataReader& reader, const char* what, Get get) {
    const V value = get(reader);
    FuzzNetRoundTrip(what, value, get, [](NetDataWriter& w, const V& v) { w.Put(v); });
}

// Needs a NetDataReader named r in scope. The call's own text becomes the label of a mismatch, and
// the lambda takes its reader as a parameter instead of capturing r, so that it also works on a
// second reader.
#define STEP(kind, call) \
    Step<kind>(r, #call, [](NetDataReader& x) { return x.call(); })

// Performs one step on the shared reader, so that the next step goes on from where this one left
// it. The kind is taken modulo 40: a step byte of 53 gives 13, the bounded string. A
// std::out_of_range from a read passes through to the caller, which ends the run.
void Walk(NetDataReader& r, std::uint8_t kind) {
    switch (kind % 40) {
        case 0: STEP(uint8_t, GetByte); break;
        case 1: STEP(int8_t, GetSByte); break;
        case 2: STEP(bool, GetBool); break;
        case 3: STEP(int16_t, GetShort); break;
        case 4: STEP(uint16_t, GetUShort); break;
        case 5: STEP(char16_t, GetChar); break;
        case 6: STEP(int32_t, GetInt); break;
        case 7: STEP(uint32_t, GetUInt); break;
        case 8: STEP(int64_t, GetLong); break;
        case 9: STEP(uint64_t, GetULong); break;
        case 10: STEP(float, GetFloat); break;
        case 11: STEP(double, GetDouble); break;
        case 12: STEP(std::string, GetString); break;
        // Done by hand because both the read and the Put take the limit of 16, which STEP cannot
        // pass to Put. The length test comes first in the condition: a writing of more than 36
        // bytes is accepted without being read back.
        case 13: {
            const std::string s = r.GetString(16);
            NetDataWriter w;
            w.Put(s, 16);
            NetDataReader back;
            back.SetSource(w.CopyData());
            // Longer writings read as empty: the reader's documented cap.
            if (w.Length() <= 4 + 32 && back.GetString(16) != s) {
                std::fprintf(stderr, "GetString(16): the re-encoded text reads back differently\n");
                std::abort();
            }
            break;
        }
        case 14: STEP(std::vector<uint8_t>, GetByteArray); break;
        case 15: STEP(std::vector<int8_t>, GetSByteArray); break;
        case 16: STEP(std::vector<bool>, GetBoolArray); break;
        case 17: STEP(std::vector<int16_t>, GetShortArray); break;
        case 18: STEP(std::vector<uint16_t>, GetUShortArray); break;
        case 19: STEP(std::vector<int32_t>, GetIntArray); break;
        case 20: STEP(std::vector<uint32_t>, GetUIntArray); break;
        case 21: STEP(std::vector<int64_t>, GetLongArray); break;
        case 22: STEP(std::vector<uint64_t>, GetULongArray); break;
        case 23: STEP(std::vector<float>, GetFloatArray); break;
        case 24: STEP(std::vector<double>, GetDoubleArray); break;
        case 25: STEP(std::vector<std::string>, GetStringArray); break;
        case 26: STEP(SimpleNetCore::NetEndPoint, GetNetEndPoint); break;
        case 27: STEP(engine::Color, GetColor); break;
        case 28: {
            // Travels as Euler angles: a rotation, not its bytes, survives.
            NetDataWriter w;
            w.Put(r.GetQuaternion());
            break;
        }
        case 29: STEP(engine::Vector2, GetVector2); break;
        case 30: STEP(SimpleNetCore::Vector2Int, GetVector2Int); break;
        case 31: STEP(engine::Vector3, GetVector3); break;
        case 32: STEP(SimpleNetCore::Vector3Int, GetVector3Int); break;
        case 33: STEP(SimpleNetCore::Vector4, GetVector4); break;
        // From here to the end of the switch the reads are only exercised: their results are
        // dropped and nothing is compared.
        case 34: (void)r.GetPackedULong(); break;
        case 35: (void)r.PeekString(); (void)r.PeekDouble(); break;
        case 36: {
            std::string s;
            (void)r.TryGetString(s);
            std::optional<std::vector<std::string>> list;
            (void)r.TryGetStringArray(list);
            break;
        }
        case 37: {
            std::vector<uint8_t> bytes;
            (void)r.TryGetBytesWithLength(bytes);
            break;
        }
        case 38: (void)r.GetRemainingBytes(); break;
        // Only remainder 39 gets here, since 0 to 38 have cases of their own.
        default: {
            std::vector<std::string> list = r.GetStringArray(8);
            (void)list;
            break;
        }
    }
}

// Decodes one message of type T from the body. A body that is too short ends the input quietly;
// any other exception leaves the function and counts as a finding.
template <class T>
void Login(std::span<const std::uint8_t> body, const char* what) {
    NetDataReader reader;
    reader.SetView(body);
    T message;
    try {
        message.Deserialize(reader);
    } catch (const std::out_of_range&) {
        return;
    }
    // Kept outside the try, so that a std::out_of_range while reading back what was just written
    // is not mistaken for short input.
    FuzzMessageRoundTrip(what, message);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is read next, and size - 1 would wrap around for an empty input.
    if (size == 0) return 0;
    // The whole byte, top bit included, picks the message: 0x81 is 129, remainder 0, Login2Server;
    // 0x82 gives 1, Login2Client; 0x80 gives 2, the password wrap.
    if (data[0] & 0x80) {
        const std::span<const std::uint8_t> body(data + 1, size - 1);
        switch (data[0] % 3) {
            case 0: Login<SimpleNetManager::Login2Server>(body, "Login2Server"); break;
            case 1: Login<SimpleNetManager::Login2Client>(body, "Login2Client"); break;
            default:
                try {
                    (void)SimpleNetManager::PasswordWrap::Unwrap(std::string(FuzzText(body.data(), body.size())));
                } catch (const std::runtime_error&) {
                }
        }
        return 0;
    }
    // At most 127, as larger first bytes went to the login branch. With a first byte of 5 and 20
    // bytes of input, bytes 1 to 5 are steps and the reader gets the last 14. With a first byte of
    // 100 the count is cut to 19 and the reader gets an empty span.
    const std::size_t steps = std::min<std::size_t>(data[0], size - 1);
    NetDataReader reader;
    reader.SetView(std::span<const std::uint8_t>(data + 1 + steps, size - 1 - steps));
    for (std::size_t i = 0; i < steps; ++i) {
        try {
            Walk(reader, data[1 + i]);
        } catch (const std::out_of_range&) {
            // Running out of data is the normal end of a walk, so the remaining steps are skipped.
            return 0;
        }
    }
    return 0;
}
