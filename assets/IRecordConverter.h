#pragma once
// How SaveRecordManager turns values and whole files into text: the file
// extension, the folder under the persistent data folder, and the two
// conversions. Implementations: JsonRecordConverter, YamlRecordConverter.
// Main thread only.

#include <string>
#include <string_view>

#include "engine/TypeRegistry.h"

class IRecordConverter {
public:
    virtual ~IRecordConverter() = default;

    // With its dot: ".json".
    virtual std::string GetFileExtend() const = 0;
    virtual std::string GetSaveDirectoryName() const = 0;
    // Reads the text into `out` (a value of `type`, default on entry); false
    // (or an exception, as the converter's reader gives it) when it does not
    // read, `out` then stays the default.
    virtual bool String2Object(const engine::ValueType& type, void* out, std::string_view text) const = 0;
    // The value's text (a value of `type`). A value that does not convert
    // gives "" or an exception, as the converter's writer gives it.
    virtual std::string Object2String(const engine::ValueType& type, const void* value) const = 0;

    // T from text; T{} when it does not read.
    template <class T>
    T String2Object(std::string_view text) const {
        T out{};
        if (!String2Object(engine::ValueTypeOf<T>(), &out, text)) return T{};
        return out;
    }
    template <class T>
    std::string Object2String(const T& value) const {
        return Object2String(engine::ValueTypeOf<T>(), &value);
    }
};
