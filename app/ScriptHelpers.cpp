#include "app/ScriptHelpers.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(SceneObjectLuaHelper, engine::Behaviour);

void SceneObjectLuaHelper::DeleteAllChild(engine::GameObject* obj) {
    if (!obj || !obj->transform()) return;
    const auto children = obj->transform()->children();
    for (engine::Transform* child : children) engine::GameObject::Destroy(child->gameObject());
}

void SceneObjectLuaHelper::Destroy(engine::GameObject* obj) {
    if (obj) engine::GameObject::Destroy(obj);
}

engine::GameObject* SceneObjectLuaHelper::Find(const std::string& name) { return engine::GameObject::Find(name); }

std::string JsonLuaHelper::Dict2Json(const std::map<std::string, std::string>& dict) {
    return nlohmann::json(dict).dump();
}

std::optional<std::map<std::string, std::string>> JsonLuaHelper::Json2Dict(const std::optional<std::string>& json) {
    if (!json) return std::nullopt;
    try {
        nlohmann::json parsed = nlohmann::json::parse(*json);
        if (!parsed.is_object()) throw std::runtime_error("not a JSON object");
        std::map<std::string, std::string> out;
        for (auto& [key, value] : parsed.items()) out[key] = value.is_string() ? value.get<std::string>() : value.dump();
        return out;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("JsonLuaHelper Json2Dict: ") + e.what());
        return std::nullopt;
    }
}
