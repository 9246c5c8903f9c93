// The message library's received packets: the five-byte header, the gzip
// and RC4 layers, the message counter and the message serializer with every
// registered message type.
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "netlib/MsgCompress.h"
#include "netlib/MsgEncryption.h"
#include "netlib/MsgPackest.h"
#include "netlib/NetConfiguration.h"
#include "netlib/NetCustomSerializer.h"
#include "FuzzInput.h"

using namespace SimpleNetCore;

namespace {
NetCustomSerializer s_serializer;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    NetConfiguration configuration(nullptr);
    s_serializer.Init(configuration);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        MsgPackest packet(ByteOrder::BIG_ENDIAN_ORDER, nullptr, std::span<const uint8_t>(data, size));
        std::vector<uint8_t> body = packet.contents;
        if (packet.isEncryption == 1 && body.size() > 16) {
            // A fixed session key: the first 16 bytes.
            std::vector<uint8_t> key(body.begin(), body.begin() + 16);
            body = MsgEncryptionRC4::Decrypt(key, std::span<const uint8_t>(body).subspan(16));
        }
        if (packet.isCompress == 1) body = MsgCompressGzip().Decompress(body);
        if (body.size() < 4) return 0;
        std::string type;
        s_serializer.Deserialize(std::span<const uint8_t>(body).subspan(4), type);
    } catch (const std::exception&) {
    }
    return 0;
}
