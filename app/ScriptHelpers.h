#pragma once
// Script-facing helpers (for a scripting layer that is not part of the
// system): scene-object operations and JSON maps. Main thread only.

#include <map>
#include <optional>
#include <string>

#include "engine/Object.h"

class SceneObjectLuaHelper : public engine::Behaviour {
public:
    // Destroys every direct child.
    static void DeleteAllChild(engine::GameObject* obj);
    static void Destroy(engine::GameObject* obj);
    // An active scene object of that name, or null.
    static engine::GameObject* Find(const std::string& name);
};

class JsonLuaHelper {
public:
    // The JSON text of a map of texts.
    static std::string Dict2Json(const std::map<std::string, std::string>& dict);
    // The JSON object's members as texts (non-text members as their JSON
    // text); none for none or text that is not a JSON object (logged).
    static std::optional<std::map<std::string, std::string>> Json2Dict(const std::optional<std::string>& json);
};
