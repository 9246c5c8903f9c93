// The game tables: every row class over the same table text.
#include <stdexcept>

#include "game/ConfigHelper.h"
#include "game/GameConfigs.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

// Each row class has its own try, so a table refused by one class still reaches the ones after it.
template <class T>
void FillAs(std::string_view text) {
    try {
        ConfigHelper::Fill<T>(text);
    } catch (const std::runtime_error&) {
    }
}

// The classes run in a fixed order over the same view, which stays valid because `data` outlives
// the call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = FuzzText(data, size);
    FillAs<constant>(text);
    FillAs<gem_info>(text);
    FillAs<gem_quality>(text);
    FillAs<hall_appearance>(text);
    FillAs<language>(text);
    FillAs<level>(text);
    FillAs<mail_info>(text);
    FillAs<task>(text);
    return 0;
}
