// The schema-driven binary message layer: length-framed frames read by a
// schema with strings, numbers, nested and repeated records. The input is
// fed in two pieces to cover frames split across reads.
#include <cstdint>
#include <vector>

#include "netfw/ProtocolNetworkService.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ProtocolService svc;
    svc.ReadProtocolInfo(
        "message m_A_c {\n  required string s = 1;\n  repeated R rs = 2;\n  required double d = 3;\n}\n"
        "message R {\n  repeated int32 v = 1;\n  required bool b = 2;\n  repeated string t = 3;\n}\n"
        "message m_B_c {\n  required int32 n = 1;\n  required int8 a = 2;\n  required int16 b = 3;\n}\n");
    svc.ReadMethodInfo("1,A\n2,B\n");
    svc.m_messageCallBack = [](const NetWorkMessage&) {};
    const size_t cut = size / 2;
    std::vector<uint8_t> first(data, data + cut), second(data + cut, data + size);
    int offset = 0;
    svc.SpiltMessage(first, offset, static_cast<int>(first.size()));
    offset = 0;
    svc.SpiltMessage(second, offset, static_cast<int>(second.size()));
    return 0;
}
