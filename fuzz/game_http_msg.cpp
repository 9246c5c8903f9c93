// The account server's reply record.
#include <stdexcept>
#include <string>

#include "game/HttpMsg.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

// Any std::exception counts as a refusal of the text, so only other failures, such as a crash,
// stop the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        HttpMsg::FromJson(std::string(FuzzText(data, size)));
    } catch (const std::exception&) {
    }
    return 0;
}
