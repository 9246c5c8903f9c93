// The framework's text message layer: a received stream cut into "&"-ended
// messages, unescaped, decompressed and read as JSON envelopes. The input is
// fed in two pieces to cover messages split across reads.
#include <cstdint>
#include <memory>
#include <vector>

#include "netfw/JsonNetworkService.h"
#include "netfw/MsgCompressBase.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (bool gzip : {false, true}) {
        JsonNetworkService json;
        if (gzip) json.msgCompress = std::make_shared<MsgCompressGzip>();
        json.m_messageCallBack = [](const NetWorkMessage&) {};
        const size_t cut = size / 2;
        std::vector<uint8_t> first(data, data + cut), second(data + cut, data + size);
        int offset = 0;
        json.SpiltMessage(first, offset, static_cast<int>(first.size()));
        offset = 0;
        json.SpiltMessage(second, offset, static_cast<int>(second.size()));
    }
    return 0;
}
