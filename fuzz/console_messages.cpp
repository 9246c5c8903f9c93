// The remote console's messages, each type after its packet header: the
// first byte picks the type, the rest is its body. What decodes must
// re-encode to bytes that decode to the same message.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "console/remote/ConsoleMessages.h"
#include "FuzzInput.h"
#include "NetRoundTrip.h"

using namespace RemoteConsole;
using SimpleNetCore::NetDataReader;
using SimpleNetCore::NetDataWriter;

namespace {

// Reads one message of type T from `body`. Input that is refused ends quietly; input that decodes
// must pass the round trip, which aborts under `name` when the two writings differ.
template <class T>
void Decode(const char* name, std::span<const std::uint8_t> body) {
    NetDataReader reader;
    reader.SetView(body);
    T message;
    try {
        message.Deserialize(reader);
    } catch (const std::out_of_range&) {
        // std::out_of_range derives from std::logic_error, so the runtime_error handler below
        // would not catch it.
        return;
    } catch (const std::runtime_error&) {
        return;
    }
    // This type can also record a failed read in readError without throwing; such a message is not
    // put through the round trip. `if constexpr` keeps the member from being looked up in the
    // other types.
    if constexpr (std::is_same_v<T, UseMethod2Server>)
        if (!message.readError.empty()) return;
    if constexpr (std::is_same_v<T, LogData2Client>) (void)message.data.ToString();
    FuzzMessageRoundTrip(name, message);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    // The remainder spreads all byte values over the eight types: 10 % 8 is 2, which picks
    // AppInfoData2Client.
    switch (data[0] % 8) {
        case 0: Decode<FunctionSwitch2Server>("FunctionSwitch2Server", body); break;
        case 1: Decode<FunctionSwitch2Client>("FunctionSwitch2Client", body); break;
        case 2: Decode<AppInfoData2Client>("AppInfoData2Client", body); break;
        case 3: Decode<LogData2Client>("LogData2Client", body); break;
        case 4: Decode<ClearLog2Server>("ClearLog2Server", body); break;
        case 5: Decode<MethodData2Client>("MethodData2Client", body); break;
        case 6: Decode<UseMethod2Server>("UseMethod2Server", body); break;
        case 7: Decode<UseMethod2Client>("UseMethod2Client", body); break;
    }
    return 0;
}
