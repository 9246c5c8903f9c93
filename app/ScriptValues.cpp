/*
 * Turns an object's registered fields into named JSON snapshots and writes them back.
 * ClassValue::SetValue walks the fields and lets a BaseValue record each one; ClassValue::GetValue
 * finds each field again by name in the target and has ReadInto parse the JSON straight to its
 * address. Parsing follows the target field's registered type, while the recorded type name only
 * labels the error message.
 */
#include "app/ScriptValues.h"

std::string ValueTypeName(const engine::ValueType& type) {
    using engine::ValueKind;
    switch (type.kind) {
        case ValueKind::Bool: return "Boolean";
        case ValueKind::Int: return "Int" + std::to_string(type.bits);
        case ValueKind::UInt: return "UInt" + std::to_string(type.bits);
        case ValueKind::Float: return "Single";
        case ValueKind::Double: return "Double";
        case ValueKind::String: return "String";
        case ValueKind::Enum: {
            const engine::EnumInfo* info = engine::TypeRegistry::FindEnum(type.target);
            return info ? info->name : "Enum";
        }
        case ValueKind::Object:
        case ValueKind::Pointer: {
            const engine::TypeInfo* info = engine::TypeRegistry::Find(type.target);
            return info ? info->fullName : "Object";
        }
        // Nested generics recurse, so a list of lists of 32-bit integers gives "List|List|Int32".
        case ValueKind::List: return "List|" + (type.element ? ValueTypeName(*type.element) : "Object");
        case ValueKind::Map:
            return "Dictionary|" + (type.key ? ValueTypeName(*type.key) : "String") + "|" +
                   (type.element ? ValueTypeName(*type.element) : "Object");
        case ValueKind::Any: return "Object";
    }
    return "Object";
}

void BaseValue::SetValue(const std::string& vName, const engine::ValueType& type, const void* address) {
    name = vName;
    // No static type is known here to keep a live value of, and an old one would win over the new
    // JSON in the templated GetValue.
    cacheObje.reset();
    isGeneric = type.kind == engine::ValueKind::List || type.kind == engine::ValueKind::Map;
    typeName = ValueTypeName(type);
    value = JsonUtils::ToJson(type, address);
}

bool BaseValue::ReadInto(const engine::ValueType& type, void* address) const {
    // JsonUtils logs its own failure text; this one names the value.
    if (JsonUtils::TryFromJson(type, address, value)) return true;
    engine::Debug::LogError("Error name:" + name + " value : " + value + "  typeName:" + typeName + "\n" +
                            "the value does not read as " + ValueTypeName(type));
    return false;
}

void ClassValue::SetValue(engine::ObjectRef object) {
    // Checked before the clearing, so a null or untyped object leaves the former snapshot intact.
    if (!object.ptr || !object.type) return;
    fieldValues.clear();
    propertyValues.clear();
    ScriptName = object.type->fullName;
    engine::TypeRegistry::ForEachField(object.type, object.ptr, [&](const engine::FieldInfo& field, const void* address) {
        BaseValue v;
        v.SetValue(field.name, *field.type, address);
        fieldValues.push_back(std::move(v));
    });
}

engine::ObjectPtr ClassValue::GetValue(engine::ObjectPtr classObj) const {
    if (ScriptName.empty()) return {};
    const engine::TypeInfo* type = classObj ? classObj.type : engine::TypeRegistry::Find(ScriptName);
    // A mismatch is only logged: the given object's own type is still used, and fields whose names
    // match are filled.
    if (classObj && classObj.type && classObj.type->fullName != ScriptName)
        engine::Debug::LogError("类型不同=》ScriptName：" + ScriptName + "  classObj:" + classObj.type->fullName);
    if (!classObj) {
        if (!type) {
            engine::Debug::LogError("ClassValue: no class ->" + ScriptName + "<-");
            return {};
        }
        classObj = engine::TypeRegistry::Create(type);
        if (!classObj) return {};
    }
    for (const BaseValue& v : fieldValues) {
        void* address = nullptr;
        const engine::FieldInfo* field = engine::TypeRegistry::FindField(classObj.type, classObj.ptr.get(), v.name, &address);
        // A recorded field the target lacks is skipped, and a failed read does not stop the loop,
        // so the object can come back partly filled.
        if (!field) continue;
        v.ReadInto(*field->type, address);
    }
    return classObj;
}
