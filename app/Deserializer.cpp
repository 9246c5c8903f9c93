/*
 * Fills objects by walking a parsed JSON tree and the registered type descriptions side by side.
 * ConvertToType switches on the kind of the target and writes into storage the caller owns; for a
 * class held by value it goes on to DeserializeIt, which calls ConvertToType again for each field
 * the JSON names, so the two recurse down to plain values. DeserializeO serves the objects that
 * need storage of their own: the top-level calls by class and the pointer fields. Creators are
 * shared by all calls on one Deserializer and must be registered before the call that should use
 * them.
 */
#include "app/Deserializer.h"

#include <stdexcept>

#include "app/JsonDepthGuard.h"
#include "app/JsonValueConvert.h"

using engine::FieldInfo;
using engine::Json;
using engine::JsonValue;
using engine::ObjectPtr;
using engine::ObjectRef;
using engine::TypeInfo;
using engine::TypeRegistry;
using engine::ValueKind;
using engine::ValueType;

namespace {

[[noreturn]] void InvalidCast(const JsonValue& value, const std::string& target) {
    throw std::runtime_error("invalid cast: a JSON " + std::string(JsonValue::KindName(value.kind())) +
                             " cannot become " + target);
}

[[noreturn]] void AbsentValue(const ValueType& type) {
    throw std::runtime_error("an absent value cannot become " + type.Name());
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

Deserializer::Deserializer(bool includePrivateFields) : m_includePrivateFields(includePrivateFields) {}

JsonValue Deserializer::Parse(std::string_view json) { return Json::Parse(json, true); }

const TypeInfo* Deserializer::GetTypeByString(std::string_view name) {
    // Without a comma find gives npos and substr keeps the whole name; "Item, Core" is looked up
    // as "Item".
    size_t comma = name.find(',');
    name = Trim(name.substr(0, comma));
    if (name.empty()) return nullptr;
    return TypeRegistry::Find(name);
}

void Deserializer::RegisterCreator(std::shared_ptr<CustomCreator> creator) {
    if (!creator) return;
    // std::move is only a cast here; the pointer is emptied inside the assignment, after the key
    // has been read from it.
    m_creators[creator->TypeToCreate()] = std::move(creator);
}

ObjectPtr Deserializer::Deserialize(const TypeInfo* type, std::string_view json) {
    if (!type) throw std::invalid_argument("Deserialize: no class given");
    JsonValue v = Parse(json);
    // The JSON text null gives an empty pointer, while an array or a plain value throws.
    if (v.IsNull()) return {};
    if (!v.IsObject()) InvalidCast(v, type->fullName);
    return DeserializeO(type, v, nullptr, false);
}

ObjectPtr Deserializer::Deserialize(std::string_view typeName, std::string_view json) {
    const TypeInfo* type = GetTypeByString(typeName);
    if (!type) throw std::runtime_error("no registered class named " + std::string(typeName));
    return Deserialize(type, json);
}

const TypeInfo* Deserializer::HintedType(const TypeInfo* declared, const JsonValue& src, bool exactClass) const {
    const JsonValue* hint = src.Find("$dotNetType");
    if (!hint) return declared;
    if (!hint->IsString()) throw std::runtime_error("\"$dotNetType\" must be a text");
    const std::string& name = hint->AsString();
    const TypeInfo* t = GetTypeByString(name);
    if (!t) throw std::runtime_error("\"$dotNetType\" names no registered class: " + name);
    // An object held by value lives in storage made for exactly the declared class, so a derived
    // one would not fit there. Behind a pointer the storage is new, and a derived class is
    // allowed.
    if (exactClass ? t != declared : !TypeRegistry::IsDerived(t, declared))
        throw std::runtime_error("\"$dotNetType\" " + name + " refused: it is not " +
                                 (exactClass ? "" : "derived from ") + declared->fullName);
    return t;
}

ObjectPtr Deserializer::DeserializeO(const TypeInfo* declared, const JsonValue& src, const JsonValue* parentSrc,
                                     bool exactClass) {
    // The creator is looked up under the declared class, before the type hint. When it delivers an
    // object the hint is not checked here; when it returns an empty one, the usual way below goes
    // on.
    if (auto it = m_creators.find(declared); it != m_creators.end()) {
        ObjectPtr made = it->second->Create(src, parentSrc);
        if (made) {
            if (!made.type || (exactClass ? made.type != declared : !TypeRegistry::IsDerived(made.type, declared)))
                throw std::runtime_error("the creator for " + declared->fullName + " made an object of another class");
            // Fields are filled after the creator has run, so members in the JSON override what it
            // set.
            DeserializeIt({made.ptr.get(), made.type}, src);
            return made;
        }
    }
    const TypeInfo* type = HintedType(declared, src, exactClass);
    if (!type->factory) throw std::runtime_error(type->fullName + " has no default constructor");
    ObjectPtr obj = TypeRegistry::Create(type);
    DeserializeIt({obj.ptr.get(), type}, src);
    return obj;
}

void Deserializer::DeserializeIt(ObjectRef dest, const JsonValue& src) {
    // ObjectRef carries a const pointer although the fields are written through it; the callers
    // pass storage they are filling.
    TypeRegistry::ForEachField(dest.type, const_cast<void*>(dest.ptr), [&](const FieldInfo& f, void* address) {
        const JsonValue* member = src.Find(f.name);
        if (!member) return;
        // A nested object named in the JSON starts again from its defaults, so the members the
        // JSON leaves out do not keep values set by the enclosing constructor or creator. A field
        // not named at all keeps its value.
        if (f.type->kind == ValueKind::Object) f.type->assignDefault(address);
        ConvertToType(*member, *f.type, address, &src);
    });
}

void Deserializer::ConvertToType(const JsonValue& value, const ValueType& t, void* out, const JsonValue* src) {
    // Every nested value enters through this function, so one guard covers lists, maps, fields and
    // pointers alike.
    JsonDepthGuard guard(m_depth);
    switch (t.kind) {
        case ValueKind::List:
            if (value.IsNull()) AbsentValue(t);
            if (!value.IsArray()) InvalidCast(value, t.Name());
            t.clear(out);
            for (const auto& e : value.AsArray())
                t.append(out, [&](void* element) {
                    // src is passed on unchanged: the parent that a creator sees for an element is
                    // the object holding the list, not the list.
                    ConvertToType(e, *t.element, element, src);
                    return true;
                });
            return;
        case ValueKind::Map:
            if (value.IsNull()) AbsentValue(t);
            if (!value.IsObject()) InvalidCast(value, t.Name());
            t.clear(out);
            for (const auto& m : value.AsObject()) {
                bool added = t.insert(
                    out,
                    [&](void* key) {
                        // JSON keys are text, so any key kind other than String is parsed to its
                        // number.
                        if (t.key->kind == ValueKind::String) t.key->setString(key, std::string(m.key));
                        else t.key->setInt(key, JsonValueConvert::ParseEnum(*t.key, m.key));
                    },
                    [&](void* element) { ConvertToType(m.value, *t.element, element, src); });
                // A repeated key throws instead of letting the later member win.
                if (!added) throw std::runtime_error("the key \"" + m.key + "\" occurs twice in " + t.Name());
            }
            return;
        case ValueKind::Enum:
            if (value.IsNull()) AbsentValue(t);
            // The value is put in text form first, so enumeration values and map keys share one
            // parser.
            t.setInt(out, JsonValueConvert::ParseEnum(t, JsonValueConvert::TextForm(value, true)));
            return;
        case ValueKind::String:
        case ValueKind::Bool:
        case ValueKind::Int:
        case ValueKind::UInt:
        case ValueKind::Float:
        case ValueKind::Double: JsonValueConvert::ToPlain(value, t, out, true); return;
        case ValueKind::Any: t.setAny(out, JsonValue(value)); return;
        case ValueKind::Object: {
            const TypeInfo* c = t.Class();
            if (!c) throw std::runtime_error(t.Name() + " is not registered");
            if (value.IsNull()) {
                // Null is accepted only for a class without fields, where the default object loses
                // nothing.
                if (TypeRegistry::HasFields(c)) AbsentValue(t);
                t.assignDefault(out);
                return;
            }
            if (!value.IsObject()) InvalidCast(value, t.Name());
            if (auto it = m_creators.find(c); it != m_creators.end()) {
                ObjectPtr made = it->second->Create(value, src);
                if (made) {
                    // The object is moved into storage of class c, so even a derived class is
                    // refused.
                    if (made.type != c)
                        throw std::runtime_error("the creator for " + c->fullName + " made an object of another class");
                    if (!c->moveAssign) throw std::runtime_error(c->fullName + " cannot be moved into its field");
                    // Filled before the move: if a member fails to convert, this call has not yet
                    // touched out.
                    DeserializeIt({made.ptr.get(), c}, value);
                    c->moveAssign(out, made.ptr.get());
                    return;
                }
            }
            // Called for its check alone: with exactClass true it either returns c or throws.
            HintedType(c, value, true);
            DeserializeIt({out, c}, value);
            return;
        }
        case ValueKind::Pointer: {
            const TypeInfo* c = t.Class();
            if (!c) throw std::runtime_error(t.Name() + " is not registered");
            if (value.IsNull()) {
                t.assign(out, {});
                return;
            }
            if (!value.IsObject()) InvalidCast(value, t.Name());
            // A pointer can hold a derived class, hence false for exactClass.
            t.assign(out, DeserializeO(c, value, src, false));
            return;
        }
    }
}
