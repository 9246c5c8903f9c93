// Game server push frames (the frame reader, with the zero key of a new
// connection) and the decoder of every registered message id.
#include <map>
#include <stdexcept>
#include <string>

#include "game/NetworkHelper.h"
#include "game/ProtocolRegister.h"
#include "game/Reader.h"
#include "FuzzInput.h"

namespace {
std::map<std::string, ProtocolFactory> s_factories;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    ProtocolRegister::RegistAllProtocols(
        [](const std::string& id, ProtocolFactory factory) { s_factories[id] = std::move(factory); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NetworkHelper::SECRET = {};
    Reader reader;
    const std::optional<std::string> id = reader.SetBuffer({data, size});
    if (!id) return 0;
    reader.GetElements();
    reader.SetBuffer({data, size});
    auto it = s_factories.find(*id);
    if (it == s_factories.end()) return 0;
    try {
        it->second(reader);
    } catch (const std::exception&) {
    }
    return 0;
}
