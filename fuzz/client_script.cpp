// The play script of --script: each line runs as a command on an empty
// game (no windows), so every command's reading of its arguments is
// reached. A wait longer than a second only costs time and is skipped.
#include <cstdlib>
#include <sstream>
#include <string>

#include "client/PlaySession.h"
#include "engine/Engine.h"
#include "FuzzInput.h"

namespace {

bool LongWait(std::string_view line) {
    const size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string_view::npos || line.substr(a, 4) != "wait") return false;
    const std::string rest(line.substr(a + 4));
    return std::strtod(rest.c_str(), nullptr) > 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ostringstream out, err;
    PlaySession session(out, err);
    std::istringstream in{std::string(FuzzText(data, size))};
    std::string line;
    for (int i = 0; i < 64 && std::getline(in, line); ++i) {
        if (LongWait(line)) continue;
        if (session.Execute(line) == PlaySession::Outcome::Quit) break;
    }
    return 0;
}
