#pragma once
// Maps and lists of objects to and from JSON in two layers: the outer JSON
// object or array holds, per member or element, a JSON string whose content
// is the object's own JSON text. Keyed configuration resources and record
// files use this form:
//   {"speed":"{\"m_type\":2,\"m_content\":\"5\",\"m_enumType\":\"\"}"}
//
// T is any type with nlohmann to_json/from_json for ordered_json (the JSON
// mapping of its fields). Maps keep member order (file order in, insertion
// order out). Any thread, no shared state.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

// A map that keeps insertion order (the order of members in a JSON file).
template <class T>
using JsonDictionary = nlohmann::ordered_map<std::string, T>;

namespace json_detail {
template <class T>
struct IsList : std::false_type {};
template <class U, class A>
struct IsList<std::vector<U, A>> : std::true_type {};

template <class T, class = void>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<T, std::void_t<typename T::key_type, typename T::mapped_type>>
    : std::is_same<typename T::key_type, std::string> {};
}  // namespace json_detail

class JsonTool {
public:
    // Empty for absent or empty text and for text that is not a JSON object
    // (text that is not JSON at all is also logged). A member that does not
    // map to T raises std::runtime_error naming the member.
    template <class T>
    static JsonDictionary<T> Json2Dictionary(std::optional<std::string_view> jsonData) {
        JsonDictionary<T> out;
        auto outer = ParseOuter(jsonData, "Json2Dictionary");
        if (!outer || !outer->is_object()) return out;
        for (const auto& [key, value] : outer->items()) {
            try {
                out[key] = Json2Object<T>(MemberText(value));
            } catch (const std::exception& e) {
                throw std::runtime_error("JsonTool Json2Dictionary member ->" + key + "<- :\n" +
                                         engine::ExceptionFullText(e));
            }
        }
        return out;
    }

    // A JSON object: each key with the Object2Json text of its value as a JSON string.
    template <class Map>
    static std::string Dictionary2Json(const Map& datas) {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, value] : datas) {
            if (!first) out += ',';
            first = false;
            out += nlohmann::ordered_json(key).dump();
            out += ':';
            out += nlohmann::ordered_json(Object2Json(value)).dump();
        }
        out += '}';
        return out;
    }

    // Empty for absent or empty text and for text that is not a JSON array.
    template <class T>
    static std::vector<T> Json2List(std::optional<std::string_view> jsonData) {
        std::vector<T> out;
        auto outer = ParseOuter(jsonData, "Json2List");
        if (!outer || !outer->is_array()) return out;
        for (size_t i = 0; i < outer->size(); ++i) {
            try {
                out.push_back(Json2Object<T>(MemberText((*outer)[i])));
            } catch (const std::exception& e) {
                throw std::runtime_error("JsonTool Json2List element " + std::to_string(i) + " :\n" +
                                         engine::ExceptionFullText(e));
            }
        }
        return out;
    }

    // A JSON array of the Object2Json texts of the items, as JSON strings.
    template <class T>
    static std::string List2Json(const std::vector<T>& datas) {
        std::string out = "[";
        for (size_t i = 0; i < datas.size(); ++i) {
            if (i) out += ',';
            out += nlohmann::ordered_json(Object2Json(datas[i])).dump();
        }
        out += ']';
        return out;
    }

    // T read from its JSON text; raises on text that is not JSON or does not map.
    template <class T>
    static T Json2Object(std::string_view json) {
        try {
            return nlohmann::ordered_json::parse(json).template get<T>();
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error(std::string("JsonTool Json2Object error: ") + e.what());
        }
    }

    // A list through List2Json, a map from text through Dictionary2Json,
    // anything else as its own compact JSON text.
    template <class T>
    static std::string Object2Json(const T& obj) {
        if constexpr (json_detail::IsList<T>::value) {
            return List2Json(obj);
        } else if constexpr (json_detail::IsStringMap<T>::value) {
            return Dictionary2Json(obj);
        } else {
            return nlohmann::ordered_json(obj).dump();
        }
    }

private:
    static std::optional<nlohmann::ordered_json> ParseOuter(std::optional<std::string_view> text, const char* op) {
        if (!text || text->empty()) return std::nullopt;
        try {
            return nlohmann::ordered_json::parse(*text);
        } catch (const nlohmann::json::exception& e) {
            engine::Debug::LogError(std::string("JsonTool ") + op + " not JSON: " + e.what());
            return std::nullopt;
        }
    }
    // A member given as a JSON string is its content; any other member is its JSON text.
    static std::string MemberText(const nlohmann::ordered_json& value) {
        return value.is_string() ? value.template get<std::string>() : value.dump();
    }
};
