// The data-table reader, and the writer on what it read.
#include <stdexcept>

#include "app/DataTable.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        if (auto table = DataTable::Analysis(FuzzText(data, size))) DataTable::Serialize(*table);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
