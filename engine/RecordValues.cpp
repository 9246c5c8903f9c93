/*
 * Turns a JSON payload into range-checked numbers. The constructor parses once and refuses unknown
 * keys, so a misspelt name fails there instead of quietly yielding a fallback later. The readers
 * then look keys up in the parsed object, and since Fail throws, code below a check may rely on
 * it.
 */
#include "engine/RecordValues.h"

#include <limits>
#include <cmath>
#include <stdexcept>

namespace engine {

RecordValues::RecordValues(const std::string& payload, std::initializer_list<const char*> known) {
    if (payload.empty()) {
        m_values = nlohmann::json::object();
        return;
    }
    // With exceptions off, bad syntax gives a discarded value, which is no object either, so the
    // next check catches both.
    m_values = nlohmann::json::parse(payload, nullptr, false);
    if (!m_values.is_object()) Fail("values must be a JSON object");
    for (const auto& [key, value] : m_values.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) Fail("unknown value \"" + key + "\"");
    }
}

void RecordValues::Fail(const std::string& what) const { throw std::runtime_error(what); }

int RecordValues::Int(const char* key, int fallback, int min, int max) const {
    if (!Has(key)) return fallback;
    const auto& j = m_values.at(key);
    if (!j.is_number_integer()) Fail(std::string("\"") + key + "\" must be an integer");
    // Read in 64 bits so that 3000000000 meets the int bounds unwrapped; the cast below then
    // cannot lose anything.
    auto v = j.get<int64_t>();
    if (v < min || v > max)
        Fail(std::string("\"") + key + "\" must be from " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int>(v);
}

float RecordValues::Float(const char* key, float fallback, float min, float max) const {
    if (!Has(key)) return fallback;
    const auto& j = m_values.at(key);
    if (!j.is_number()) Fail(std::string("\"") + key + "\" must be a number");
    double v = j.get<double>();
    if (!(v >= min && v <= max)) Fail(std::string("\"") + key + "\" is out of range");
    return static_cast<float>(v);
}

std::vector<float> RecordValues::Floats(const char* key, size_t count) const {
    if (!Has(key)) Fail(std::string("\"") + key + "\" is missing");
    const auto& j = m_values.at(key);
    if (!j.is_array() || j.size() != count)
        Fail(std::string("\"") + key + "\" must be an array of " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (const auto& e : j) {
        // Checked as a double first: 1e39 is a valid double but beyond the largest float, about
        // 3.4e38.
        if (!e.is_number() || !(std::abs(e.get<double>()) <= std::numeric_limits<float>::max()))
            Fail(std::string("\"") + key + "\" must be an array of " + std::to_string(count) + " numbers");
        out.push_back(e.get<float>());
    }
    return out;
}

}  // namespace engine
