/*
 * Converts values described by the type registry to a JSON model and back by recursing over the
 * type descriptions. Writing goes through ToModel, which hands class objects to ObjectToModel and
 * any-values to AnyToModel, and Json::Write turns the finished model into text. Reading parses
 * text into a model, then FromModel and FillObject call each other down the tree, with plain kinds
 * left to JsonValueConvert. The helpers throw on failure: ToJson, TryFromJson and FromJson catch
 * and log that, while the model-based functions let it through.
 */
#include "app/JsonUtils.h"

#include <stdexcept>

#include "app/JsonValueConvert.h"
#include "app/ReflectionUtils.h"

using engine::FieldInfo;
using engine::Json;
using engine::JsonObject;
using engine::JsonValue;
using engine::ObjectRef;
using engine::TypeInfo;
using engine::TypeRegistry;
using engine::ValueKind;
using engine::ValueType;

namespace {

// Levels count from 0, so a value at depth kMaxDepth is already refused. Writing depends on this
// to end: a pointer chain leading back to its own start would otherwise recurse until the stack
// ran out.
void CheckDepth(int depth) {
    if (depth >= Json::kMaxDepth)
        throw std::runtime_error("nesting deeper than " + std::to_string(Json::kMaxDepth) + " levels (a cycle?)");
}

[[noreturn]] void InvalidCast(const JsonValue& data, const ValueType& type) {
    throw std::runtime_error("invalid cast: a JSON " + std::string(JsonValue::KindName(data.kind())) +
                             " cannot become " + type.Name());
}

// ---- Object to model

std::optional<JsonValue> ToModel(const ValueType& t, const void* v, int depth, const JsonDialect& dl);

// A copy of an any-value with absent list elements and members left out.
std::optional<JsonValue> AnyToModel(const JsonValue& v, int depth) {
    CheckDepth(depth);
    switch (v.kind()) {
        case JsonValue::Kind::Null: return std::nullopt;
        case JsonValue::Kind::Array: {
            engine::JsonArray out;
            // Dropping a null moves later elements up an index: [1,null,2] comes out as [1,2].
            for (const auto& e : v.AsArray())
                if (auto m = AnyToModel(e, depth + 1)) out.push_back(std::move(*m));
            return JsonValue(std::move(out));
        }
        case JsonValue::Kind::Object: {
            JsonObject out;
            for (const auto& m : v.AsObject())
                if (auto mv = AnyToModel(m.value, depth + 1)) out.push_back({m.key, std::move(*mv)});
            return JsonValue(std::move(out));
        }
        default: return v;
    }
}

JsonValue ObjectToModel(ObjectRef ref, const ValueType& declared, int depth, const JsonDialect& dl) {
    if (!ref.type) throw std::runtime_error(declared.Name() + " is not registered");
    JsonValue obj{JsonObject{}};
    JsonObject& members = obj.AsObject();
    size_t count = 0;
    // Counts the fields of the whole base chain, an upper bound because marked and absent ones are
    // skipped below.
    for (const TypeInfo* t = ref.type; t; t = t->Base()) count += t->fields.size();
    members.reserve(count);
    TypeRegistry::ForEachField(ref.type, ref.ptr, [&](const FieldInfo& f, const void* address) {
        if (f.Has(engine::Marker::NotJsonSerialized)) return;
        if (auto m = ToModel(*f.type, address, depth + 1, dl)) members.push_back({f.name, std::move(*m)});
    });
    return obj;
}

std::string EnumName(const ValueType& t, int64_t value) {
    if (!t.Enum()) throw std::runtime_error("enumeration " + t.Name() + " is not registered");
    return JsonValueConvert::EnumText(t, value);
}

// A result of nullopt means there is nothing to write, which is how a null pointer makes its
// member, list element or map entry disappear in the enclosing call.
std::optional<JsonValue> ToModel(const ValueType& t, const void* v, int depth, const JsonDialect& dl) {
    CheckDepth(depth);
    switch (t.kind) {
        case ValueKind::Bool: return JsonValue(t.getBool(v));
        case ValueKind::Int: return JsonValue(t.getInt(v));
        case ValueKind::UInt: return JsonValue(t.getUInt(v));
        case ValueKind::Float:
            // Both branches hold the same number but differ as text: 0.1f widened to double prints
            // as 0.10000000149011612, the float itself as 0.1.
            if (dl.floatAsDouble) return JsonValue(static_cast<double>(static_cast<float>(t.getDouble(v))));
            return JsonValue(static_cast<float>(t.getDouble(v)));
        case ValueKind::Double: return JsonValue(t.getDouble(v));
        case ValueKind::String: return JsonValue(t.getString(v));
        case ValueKind::Enum:
            if (dl.enumAsNumber) return JsonValue(t.getInt(v));
            return JsonValue(EnumName(t, t.getInt(v)));
        case ValueKind::Any: return AnyToModel(t.getAny(v), depth);
        case ValueKind::List: {
            engine::JsonArray arr;
            arr.reserve(t.size(v));
            t.forEach(v, [&](const void* e) {
                if (auto m = ToModel(*t.element, e, depth + 1, dl)) arr.push_back(std::move(*m));
            });
            return JsonValue(std::move(arr));
        }
        case ValueKind::Map: {
            JsonObject obj;
            t.forEachEntry(v, [&](const void* key, const void* value) {
                // The value is mapped before the key, so an entry with an absent value is skipped
                // without its key being converted.
                auto m = ToModel(*t.element, value, depth + 1, dl);
                if (!m) return;
                // Member names are text, so an enumeration key is written by name even when the
                // dialect asks for numbers.
                std::string k = t.key->kind == ValueKind::String ? t.key->getString(key)
                                                                  : EnumName(*t.key, t.key->getInt(key));
                obj.push_back({std::move(k), std::move(*m)});
            });
            return JsonValue(std::move(obj));
        }
        case ValueKind::Object: return ObjectToModel({v, t.Class()}, t, depth, dl);
        case ValueKind::Pointer: {
            ObjectRef ref = t.deref(v);
            if (!ref.ptr) return std::nullopt;
            return ObjectToModel(ref, t, depth, dl);
        }
    }
    return std::nullopt;
}

// ---- Model to object

bool FromModel(const ValueType& t, const JsonValue& d, void* out, int depth);

// `d` must be an object; the callers check that first. Fields that no member names keep what the
// object already had, and when a plain field is named twice the later member wins.
void FillObject(const TypeInfo* type, void* object, const JsonValue& d, int depth) {
    for (const auto& m : d.AsObject()) {
        void* address = nullptr;
        const FieldInfo* f = TypeRegistry::FindField(type, object, m.key, &address);
        if (!f) continue;
        // A nested object is filled in place, so it is reset first: with {"a":{"x":1},"a":{"y":2}}
        // the second member would otherwise leave x at 1.
        if (f->type->kind == ValueKind::Object) f->type->assignDefault(address);
        // False stands for null data or an object that could not be created; either way the field
        // goes back to its default instead of keeping an earlier value.
        if (!FromModel(*f->type, m.value, address, depth + 1)) f->type->assignDefault(address);
    }
}

// Returns false when there is no value to store and leaves `out` alone, so the caller decides what
// absence means: FillObject resets the field, TryFromJson ignores the result. A failure is an
// exception instead, and may come after part of `out` was written.
bool FromModel(const ValueType& t, const JsonValue& d, void* out, int depth) {
    CheckDepth(depth);
    if (d.IsNull()) return false;
    if (JsonValueConvert::IsPlain(t)) {
        try {
            JsonValueConvert::ToPlain(d, t, out, false);
        } catch (const std::exception& e) {
            // Wrapping happens at the plain value itself, so the message names that value's type
            // and the levels above do not wrap it again.
            throw std::runtime_error("无法转换类型， type：" + t.Name() + "  valueType: " +
                                     JsonValue::KindName(d.kind()) + "\n " + e.what());
        }
        return true;
    }
    switch (t.kind) {
        case ValueKind::Any: t.setAny(out, JsonValue(d)); return true;
        case ValueKind::List:
            // Clearing comes before the kind check, so data that is not an array empties the list
            // and counts as success.
            t.clear(out);
            if (!d.IsArray()) return true;
            for (const auto& e : d.AsArray())
                t.append(out, [&](void* element) { return FromModel(*t.element, e, element, depth + 1); });
            return true;
        case ValueKind::Map:
            t.clear(out);
            if (!d.IsObject()) return true;
            for (const auto& m : d.AsObject()) {
                // Unlike a repeated class member, a repeated key is an error. Enumeration keys go
                // in as parsed numbers, so a name and its own number text are the same key.
                bool added = t.insert(
                    out,
                    [&](void* key) {
                        if (t.key->kind == ValueKind::String) t.key->setString(key, std::string(m.key));
                        else t.key->setInt(key, JsonValueConvert::ParseEnum(*t.key, m.key));
                    },
                    [&](void* value) { FromModel(*t.element, m.value, value, depth + 1); });
                if (!added) throw std::runtime_error("the key \"" + m.key + "\" occurs twice in " + t.Name());
            }
            return true;
        case ValueKind::Object: {
            if (!d.IsObject()) InvalidCast(d, t);
            const TypeInfo* c = t.Class();
            if (!c) throw std::runtime_error(t.Name() + " is not registered");
            FillObject(c, out, d, depth);
            return true;
        }
        case ValueKind::Pointer: {
            if (!d.IsObject()) InvalidCast(d, t);
            const TypeInfo* c = t.Class();
            if (!c) throw std::runtime_error(t.Name() + " is not registered");
            // The object is created and filled before assign, so an error inside it leaves the
            // pointer as it was.
            engine::ObjectPtr obj = ReflectionUtils::CreateDefultInstance(c);
            if (!obj) return false;
            FillObject(obj.type, obj.ptr.get(), d, depth);
            t.assign(out, obj);
            return true;
        }
        default: break;  // the plain kinds, above
    }
    return false;
}

void LogReadFailure(std::string_view json, const std::exception& e, const JsonDialect& dl) {
    engine::Debug::LogError(dl.readErrorPrefix + std::string(json) + "\n" + engine::ExceptionFullText(e));
}

const JsonDialect kOwnDialect{};

}  // namespace

std::string JsonUtils::ToJson(const ValueType& type, const void* value) { return ToJson(type, value, kOwnDialect); }

std::string JsonUtils::ToJson(const ValueType& type, const void* value, const JsonDialect& dialect) {
    try {
        auto model = ToModel(type, value, 0, dialect);
        if (!model) return {};
        return Json::Write(*model);
    } catch (const std::exception& e) {
        engine::Debug::LogError(engine::ExceptionFullText(e));
        return {};
    }
}

bool JsonUtils::TryFromJson(const ValueType& type, void* out, std::string_view json) {
    return TryFromJson(type, out, json, kOwnDialect);
}

// The JSON text null succeeds with `out` untouched, as FromModel's false is dropped here. A
// failure midway can leave `out` partly written; the template in the header therefore reads into a
// temporary and moves it over on success.
bool JsonUtils::TryFromJson(const ValueType& type, void* out, std::string_view json, const JsonDialect& dialect) {
    try {
        FromModel(type, Parse(json), out, 0);
        return true;
    } catch (const std::exception& e) {
        LogReadFailure(json, e, dialect);
        return false;
    }
}

engine::ObjectPtr JsonUtils::FromJson(const TypeInfo* type, std::string_view json) {
    return FromJson(type, json, kOwnDialect);
}

engine::ObjectPtr JsonUtils::FromJson(const TypeInfo* type, std::string_view json, const JsonDialect& dialect) {
    try {
        JsonValue d = Parse(json);
        // Null ends here before the class is checked, so it gives an empty pointer without a log
        // entry even when `type` is null.
        if (d.IsNull()) return {};
        if (!type) throw std::invalid_argument("no class given");
        if (!d.IsObject())
            throw std::runtime_error("invalid cast: a JSON " + std::string(JsonValue::KindName(d.kind())) +
                                     " cannot become " + type->fullName);
        engine::ObjectPtr obj = ReflectionUtils::CreateDefultInstance(type);
        if (!obj) return {};
        FillObject(obj.type, obj.ptr.get(), d, 0);
        return obj;
    } catch (const std::exception& e) {
        LogReadFailure(json, e, dialect);
        return {};
    }
}

std::optional<JsonValue> JsonUtils::ChangeObjectToJsonObject(const ValueType& type, const void* value) {
    return ToModel(type, value, 0, kOwnDialect);
}

std::optional<JsonValue> JsonUtils::ChangeObjectToJsonObject(const ValueType& type, const void* value,
                                                             const JsonDialect& dialect) {
    return ToModel(type, value, 0, dialect);
}

bool JsonUtils::ChangeJsonDataToObjectByType(const ValueType& type, const JsonValue& data, void* out) {
    return FromModel(type, data, out, 0);
}

bool JsonUtils::IsSupportBaseValueParseJson(const ValueType& type) { return JsonValueConvert::IsPlain(type); }

bool JsonUtils::CheckHaveNotJsonSerializedAttribute(const FieldInfo& field) {
    return field.Has(engine::Marker::NotJsonSerialized);
}

JsonValue JsonUtils::Parse(std::string_view json) { return Json::Parse(json); }

// Empty text is blank too. JsonToList and JsonToClassOrStruct test this before Parse, so blank
// input gives them an empty result instead of a parse error.
bool JsonUtils::IsBlank(std::string_view json) {
    for (char c : json)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}
