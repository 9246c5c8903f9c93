// The reliable UDP layer: each input is a run of datagrams (u16 length,
// bytes) fed to one conversation, whose timers then run and whose whole
// messages are taken out.
#include <cstdint>
#include <vector>

#include "netfw/Kcp.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Kcp kcp(7, [](const uint8_t*, size_t) {});
    uint32_t now = 0;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t n = (size_t(data[at]) << 8) | data[at + 1];
        at += 2;
        const size_t take = n < size - at ? n : size - at;
        kcp.Input(data + at, take);
        at += take;
        now += 10;
        kcp.Update(now);
        std::vector<uint8_t> buffer(1 << 16);
        while (kcp.Recv(buffer.data(), buffer.size()) >= 0) {
        }
    }
    return 0;
}
