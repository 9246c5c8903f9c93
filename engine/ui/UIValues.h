#pragma once
// Template values of UI components: a component's registered fields are set
// from the "values" object of its template entry, by field name. Numbers,
// booleans and texts as JSON values; enumerations by value name or number;
// vectors, colours and rects as arrays ([x, y], [r, g, b, a]) or objects by
// member name. A key that names no field, or a value of the wrong kind,
// throws std::runtime_error naming both. Main thread only.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

class Component;
class Transform;

// Sets the fields of `component` (its own registered class) from `values`.
void ApplyFieldValues(Component& component, const nlohmann::json& values);

// The transform at `path` from `from`: names separated by "/", ".." for the
// parent; an empty path is `from` itself. Null when a step is missing.
Transform* ResolvePath(Transform* from, std::string_view path);

// The path of a transform from its scene root: "Root/Child/Leaf".
std::string ScenePath(const Transform* t);
// The live transform at a scene path (first root of that name whose
// descendants match); null when there is none.
Transform* FindScenePath(std::string_view path);

}  // namespace engine
