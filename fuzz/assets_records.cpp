// Record files: the record table text, the save file's digest and payload
// split, and the JSON and YAML converters' readers of a record map.
#include <stdexcept>
#include <string>

#include "assets/JsonRecordConverter.h"
#include "assets/RecordTable.h"
#include "assets/SaveRecordManager.h"
#include "assets/YamlRecordConverter.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

// The raw text goes to both the table reader and the converters, and the converters also get the
// payload split from it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = FuzzText(data, size);
    try {
        RecordTable::Serialize(RecordTable::Analysis(text));
    } catch (const std::runtime_error&) {
    }
    // Stands outside any try, so an exception from the split would end the run as a failure.
    const auto parts = SaveRecordManager::SplitFileText(text, "fuzz");
    const JsonRecordConverter json;
    const YamlRecordConverter yaml;
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (const IRecordConverter* converter : {static_cast<const IRecordConverter*>(&json),
                                              static_cast<const IRecordConverter*>(&yaml)}) {
        for (std::string_view payload : {text, std::string_view(parts.payload)}) {
            // A new map each time keeps a half-filled result from reaching the next read.
            SaveRecordManager::RecordMap map;
            try {
                converter->String2Object(engine::ValueTypeOf<SaveRecordManager::RecordMap>(), &map, payload);
            } catch (const std::exception&) {
            }
        }
    }
    return 0;
}
