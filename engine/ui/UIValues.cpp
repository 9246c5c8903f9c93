/*
 * Writes JSON values into registered component fields, and turns transforms into path texts and
 * back. ApplyFieldValues looks up each key in the type registry and passes the field's type and
 * address to setValue, which recurses through classes and lists until it reaches plain values. The
 * registrations at the top supply the member names and order which that recursion uses for
 * vectors, colours and rects. Values are written as they are read, so a throw leaves the earlier
 * ones in place. The path functions walk the live hierarchy and share no state with the setters.
 */
#include "engine/ui/UIValues.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneRegistry.h"
#include "engine/TypeRegistry.h"

namespace engine {

MUSEUM_REGISTER_TYPE(engine::Vector2, void);
MUSEUM_REGISTER_FIELDS(Vector2, x, y);
MUSEUM_REGISTER_TYPE(engine::Vector3, void);
MUSEUM_REGISTER_FIELDS(Vector3, x, y, z);
MUSEUM_REGISTER_TYPE(engine::Color, void);
MUSEUM_REGISTER_FIELDS(Color, r, g, b, a);
MUSEUM_REGISTER_TYPE(engine::Rect, void);
MUSEUM_REGISTER_FIELDS(Rect, x, y, width, height);

namespace {

// Being [[noreturn]], it lets the kind checks in setValue stand as plain guards with no return
// after them.
[[noreturn]] void bad(const std::string& field, const ValueType& vt) {
    throw std::runtime_error(field + " must be " + vt.Name());
}

// Writes `j` straight to `addr`, which must point at a live value of type `vt`. `field` grows with
// the recursion, so an error names the inner place, such as "color.r" or "items[]".
void setValue(const ValueType& vt, void* addr, const nlohmann::json& j, const std::string& field) {
    switch (vt.kind) {
        case ValueKind::Bool:
            if (!j.is_boolean()) bad(field, vt);
            vt.setBool(addr, j.get<bool>());
            return;
        case ValueKind::Int: {
            if (!j.is_number_integer()) bad(field, vt);
            const int64_t v = j.get<int64_t>();
            // Checked before the write, so the number is refused rather than narrowed: with maxInt
            // 127, 128 throws.
            if (v < vt.minInt || v > vt.maxInt) throw std::runtime_error(field + " is out of range");
            vt.setInt(addr, v);
            return;
        }
        case ValueKind::UInt: {
            if (!j.is_number_integer() || j.get<int64_t>() < 0) bad(field, vt);
            const uint64_t v = j.get<uint64_t>();
            if (v > vt.maxUInt) throw std::runtime_error(field + " is out of range");
            vt.setUInt(addr, v);
            return;
        }
        case ValueKind::Float:
        case ValueKind::Double:
            // Integers count as numbers too, so a plain 1 is accepted for a float field.
            if (!j.is_number()) bad(field, vt);
            vt.setDouble(addr, j.get<double>());
            return;
        case ValueKind::String:
            if (!j.is_string()) bad(field, vt);
            vt.setString(addr, j.get<std::string>());
            return;
        case ValueKind::Enum: {
            std::optional<int64_t> v;
            if (j.is_string())
                v = TypeRegistry::EnumParse(vt.target, j.get<std::string>());
            else if (j.is_number_integer())
                v = j.get<int64_t>();
            // Empty when the name did not parse, and also when the JSON is neither text nor an
            // integer.
            if (!v) throw std::runtime_error(field + " is no value of " + vt.Name());
            vt.setInt(addr, *v);
            return;
        }
        case ValueKind::Object: {
            const TypeInfo* cls = vt.Class();
            if (!cls) bad(field, vt);
            if (j.is_array()) {
                size_t i = 0;
                bool tooMany = false;
                // The walk goes on past the end of a short array so that `i` ends as the member
                // count. For a Vector3, [1, 2] sets x and y, skips z and leaves i at 3; since 2 <
                // 3 it then throws, with x and y already changed.
                TypeRegistry::ForEachField(cls, addr, [&](const FieldInfo& f, void* a) {
                    if (i < j.size()) setValue(*f.type, a, j[i], field + "." + f.name);
                    ++i;
                });
                tooMany = j.size() > i;
                if (tooMany || j.size() < i) throw std::runtime_error(field + " must hold " + std::to_string(i) + " numbers");
                return;
            }
            if (!j.is_object()) bad(field, vt);
            // Members that are not named keep their value: {"x": 5} on a Vector2 leaves y alone.
            for (const auto& [key, value] : j.items()) {
                void* a = nullptr;
                const FieldInfo* f = TypeRegistry::FindField(cls, addr, key, &a);
                if (!f) throw std::runtime_error(field + " has no member " + key);
                setValue(*f->type, a, value, field + "." + key);
            }
            return;
        }
        case ValueKind::List:
            if (!j.is_array()) bad(field, vt);
            // The JSON list replaces the old content instead of adding to it, so [] empties the
            // field.
            vt.clear(addr);
            for (const auto& e : j)
                vt.append(addr, [&](void* element) {
                    setValue(*vt.element, element, e, field + "[]");
                    return true;
                });
            return;
        default:
            throw std::runtime_error(field + ": values of kind " + vt.Name() + " cannot be set from a template");
    }
}

}  // namespace

void ApplyFieldValues(Component& component, const nlohmann::json& values) {
    // typeid on the reference gives the object's dynamic class, so fields of the derived component
    // are found.
    const TypeInfo* type = TypeRegistry::Find(std::type_index(typeid(component)));
    if (!type) throw std::runtime_error("component class is not registered");
    if (!values.is_object()) throw std::runtime_error("values must be an object");
    // Gives the address of the most derived object, to match the class found above; the Component
    // base may lie at another offset inside it.
    void* self = dynamic_cast<void*>(&component);
    for (const auto& [key, value] : values.items()) {
        void* addr = nullptr;
        const FieldInfo* f = TypeRegistry::FindField(type, self, key, &addr);
        if (!f) throw std::runtime_error("no field " + key + " on " + type->name);
        setValue(*f->type, addr, value, key);
    }
}

// Takes one step per turn; empty parts and "." stay in place, so "A//B/" resolves like "A/B".
// Going above a root makes `cur` null, which ends the loop and is returned.
Transform* ResolvePath(Transform* from, std::string_view path) {
    Transform* cur = from;
    while (cur && !path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part == "..")
            cur = cur->parent();
        else if (part != "." && !part.empty())
            cur = cur->Find(part);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return cur;
}

// Builds the text from the leaf upwards by prepending each parent's name; null gives an empty
// string.
std::string ScenePath(const Transform* t) {
    if (!t) return {};
    std::string path = t->name();
    for (const Transform* p = t->parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

Transform* FindScenePath(std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (Transform* root : SceneRegistry::Get().roots) {
        if (root->name() != head || root->IsDestroyed()) continue;
        // A root of the right name without the rest of the path does not end the search, as a
        // later root may share its name.
        if (Transform* t = rest.empty() ? root : root->Find(rest)) return t;
    }
    return nullptr;
}

}  // namespace engine
