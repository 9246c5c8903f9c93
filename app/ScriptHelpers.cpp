/*
 * Static helpers for scripts: they destroy and find scene objects, turn string maps into JSON and
 * back, pass JSON messages upward, and set layers or screen positions. They keep no state between
 * calls. Null objects end a call silently, while unparsable JSON and unknown layer names are
 * logged before the call gives up.
 */
#include "app/ScriptHelpers.h"

#include <nlohmann/json.hpp>

#include "app/INetworkMessageSender.h"
#include "app/Upward.h"
#include "engine/Application.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Camera.h"

MUSEUM_REGISTER_TYPE(SceneObjectLuaHelper, engine::Behaviour);
MUSEUM_REGISTER_TYPE(LayerLuaHelper, engine::Behaviour);

void SceneObjectLuaHelper::DeleteAllChild(engine::GameObject* obj) {
    if (!obj || !obj->transform()) return;
    // Held by value rather than by reference, so destroying children cannot disturb the list being
    // walked.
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
        // Arrays and scalars parse without error, so this throw sends them down the same logged
        // path as a syntax error.
        if (!parsed.is_object()) throw std::runtime_error("not a JSON object");
        std::map<std::string, std::string> out;
        // Strings lose their quotes and other values stay JSON text: {"a":"x","b":1,"c":[1,2]}
        // gives x, 1 and [1,2].
        for (auto& [key, value] : parsed.items()) out[key] = value.is_string() ? value.get<std::string>() : value.dump();
        return out;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("JsonLuaHelper Json2Dict: ") + e.what());
        return std::nullopt;
    }
}

void JsonLuaHelper::SendMessage(const std::string& json) {
    // The ordered variant keeps members in the order of the text; plain json would sort them by
    // key.
    nlohmann::ordered_json data;
    try {
        data = nlohmann::ordered_json::parse(json);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("JsonLuaHelper SendMessage: ") + e.what());
        return;
    }
    CallUpward(&INetworkMessageSender::SendMessage, data);
}

void LayerLuaHelper::SetLayer(engine::Transform* transform, const std::vector<std::string>& names) {
    if (!transform) return;
    int layer = -1;
    // The first name that resolves wins, and layer 0 counts as found. An empty list leaves -1 and
    // is logged like unknown names.
    for (const std::string& name : names)
        if ((layer = engine::LayerMask::NameToLayer(name)) >= 0) break;
    if (layer < 0) {
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
        engine::Debug::LogError("LayerLuaHelper SetLayer: no layer named " + joined);
        return;
    }
    transform->gameObject()->SetLayer(layer);
    for (engine::Transform* child : transform->children()) child->gameObject()->SetLayer(layer);
}

void LayerLuaHelper::SetScreenPos(engine::GameObject* self, engine::GameObject* target, float off_x, float off_y) {
    if (!self || !target) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera || !camera->enabled()) return;
    std::optional<engine::Vector3> p = camera->WorldToScreenPoint(target->transform()->position());
    if (!p) return;
    // On a 1920 by 1080 screen the point (1000, 500) without offsets gives (40, -40); the depth
    // passes through unchanged.
    self->transform()->SetLocalPosition({p->x - float(engine::Screen::width / 2) + off_x,
                                         p->y + off_y - float(engine::Screen::height / 2), p->z});
}
