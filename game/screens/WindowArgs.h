#pragma once
// Reading a window's refresh arguments (the object list given to Refresh):
// each reader takes the value at an index in the kinds a caller may pass and
// answers none for a missing or other value. Main thread only.

#include <any>
#include <cstddef>
#include <optional>
#include <string>

#include "app/CallBack.h"
#include "engine/Math.h"

namespace windowargs {

// A text: std::string, const char*, or a present std::optional<std::string>.
inline std::optional<std::string> Text(const ObjectArray& args, std::size_t i) {
    if (i >= args.size()) return std::nullopt;
    const std::any& a = args[i];
    if (const auto* s = std::any_cast<std::string>(&a)) return *s;
    if (const auto* c = std::any_cast<const char*>(&a); c && *c) return std::string(*c);
    if (const auto* o = std::any_cast<std::optional<std::string>>(&a)) return *o;
    return std::nullopt;
}

// A number: float, double or int.
inline std::optional<float> Number(const ObjectArray& args, std::size_t i) {
    if (i >= args.size()) return std::nullopt;
    const std::any& a = args[i];
    if (const auto* f = std::any_cast<float>(&a)) return *f;
    if (const auto* d = std::any_cast<double>(&a)) return static_cast<float>(*d);
    if (const auto* n = std::any_cast<int>(&a)) return static_cast<float>(*n);
    return std::nullopt;
}

inline std::optional<engine::Vector2> Position(const ObjectArray& args, std::size_t i) {
    if (i >= args.size()) return std::nullopt;
    const std::any& a = args[i];
    if (const auto* v = std::any_cast<engine::Vector2>(&a)) return *v;
    if (const auto* v3 = std::any_cast<engine::Vector3>(&a)) return engine::Vector2(v3->x, v3->y);
    return std::nullopt;
}

}  // namespace windowargs
