#pragma once
// Record store texts as YAML (YamlUtils): files "<name>.yaml" in "Record".
// YAML failures are exceptions (std::runtime_error), which SaveRecordManager
// catches and logs.

#include "assets/IRecordConverter.h"

class YamlRecordConverter : public IRecordConverter {
public:
    using IRecordConverter::Object2String;
    using IRecordConverter::String2Object;

    std::string GetFileExtend() const override { return ".yaml"; }
    std::string GetSaveDirectoryName() const override { return "Record"; }
    // Empty text reads as the default.
    bool String2Object(const engine::ValueType& type, void* out, std::string_view text) const override;
    // A value that maps to nothing (a null pointer) gives "".
    std::string Object2String(const engine::ValueType& type, const void* value) const override;
};
