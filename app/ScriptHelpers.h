#pragma once
// Script-facing helpers (for a scripting layer that is not part of the
// system): scene-object operations and JSON maps. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"

class SceneObjectLuaHelper : public engine::Behaviour {
public:
    // Destroys every direct child.
    static void DeleteAllChild(engine::GameObject* obj);
    static void Destroy(engine::GameObject* obj);
    // An active scene object of that name, or null.
    static engine::GameObject* Find(const std::string& name);
};

class LayerLuaHelper : public engine::Behaviour {
public:
    // Puts the object and each direct child on the first layer that one of
    // `names` names; with no known name logs an error and changes nothing.
    static void SetLayer(engine::Transform* transform, const std::vector<std::string>& names);
    // With an enabled main camera: `self`'s local position becomes the
    // target's screen point, offset so that the screen centre is (0, 0).
    static void SetScreenPos(engine::GameObject* self, engine::GameObject* target, float off_x = 0, float off_y = 0);
};

class JsonLuaHelper {
public:
    // The JSON text of a map of texts.
    static std::string Dict2Json(const std::map<std::string, std::string>& dict);
    // The JSON object's members as texts (non-text members as their JSON
    // text); none for none or text that is not a JSON object (logged).
    static std::optional<std::map<std::string, std::string>> Json2Dict(const std::optional<std::string>& json);
    // Sends the JSON object through the framework network; the object names
    // its message type under "MT". Text that is not JSON is logged and sent
    // nowhere.
    static void SendMessage(const std::string& json);
};
