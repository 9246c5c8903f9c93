#pragma once
// The UI's way to the scene-object pool: window, cell, item and effect
// objects are taken from templates by logical name and handed back to be
// reused. Until the framework's pool serves the UI this holds the least
// pool the UI needs: a parked object is reused for the next request of its
// name; a parked object is never handed out twice; a destroyed parked object
// leaves the pool; each template load is given back by its name when its
// object is destroyed. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/Object.h"

class UIObjectPool {
public:
    // A parked object of that name, else a new one from the template of that
    // name (one reference of the name taken); under `parent`, active when
    // asked. Throws "CreateSceneObject error dont find :" + name when there
    // is no such template.
    static engine::GameObject* CreateObjectByPool(const std::string& name, engine::GameObject* parent = nullptr,
                                                  bool isSetActive = true);
    // Parks the object (deactivated when asked) for reuse by its name.
    static void DestroyObjectByPool(engine::GameObject* go, bool isSetInactive = true);
    // Parks it after `time` seconds of game time, when it still exists.
    static void DestroyObjectByPool(engine::GameObject* go, float time);
    // Destroys it and gives its template reference back.
    static void DestroyObject(engine::GameObject* go);
    static size_t ParkedCount(const std::string& name);

    static void ResetForTests();

private:
    static inline std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> s_parked;
};
