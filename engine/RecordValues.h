#pragma once
// Reads the JSON values of a record asset with type and range checks; every
// failure throws std::runtime_error naming the value.
// Internal to engine/.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class RecordValues {
public:
    // Parses the payload (a JSON object; empty text reads as {}) and refuses
    // keys outside `known`.
    RecordValues(const std::string& payload, std::initializer_list<const char*> known);

    bool Has(const char* key) const { return m_values.contains(key); }
    int Int(const char* key, int fallback, int min, int max) const;
    float Float(const char* key, float fallback, float min, float max) const;
    std::vector<float> Floats(const char* key, size_t count) const;

private:
    [[noreturn]] void Fail(const std::string& what) const;
    nlohmann::json m_values;
};

}  // namespace engine
