#pragma once
// Record store texts as compact JSON (JsonUtils): files "<name>.json" in "Record".
// A text that does not read is logged by JsonUtils and reads as the default.

#include "assets/IRecordConverter.h"

class JsonRecordConverter : public IRecordConverter {
public:
    using IRecordConverter::Object2String;
    using IRecordConverter::String2Object;

    std::string GetFileExtend() const override { return ".json"; }
    std::string GetSaveDirectoryName() const override { return "Record"; }
    bool String2Object(const engine::ValueType& type, void* out, std::string_view text) const override;
    std::string Object2String(const engine::ValueType& type, const void* value) const override;
};
