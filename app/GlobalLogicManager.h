#pragma once
// Creates global-logic objects by class name and updates them every frame,
// in creation order. Objects live until the process ends. Main thread only.

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/ClassName.h"
#include "app/IApplicationGlobalLogic.h"

class GlobalLogicManager {
public:
    // Subscribes OnUpdate to the application's every-frame callback.
    static void Init();

    // Creates the object of that class and runs its Init (an exception there is
    // logged). Throws std::runtime_error "<name> is Inited!" when the name was
    // already created. An unknown class name is logged as an error and skipped.
    static void InitLogic(const std::string& logicName);

    // Update of every object; an exception of one is logged and the loop goes on.
    static void OnUpdate();

    // The object created under T's class name; throws std::runtime_error
    // "not find <name>" when there is none.
    template <class T>
    static T* GetLogic() {
        const std::string name = ClassNameOf<T>();
        auto it = s_GlobalStatus.find(name);
        T* logic = it == s_GlobalStatus.end() ? nullptr : dynamic_cast<T*>(it->second.get());
        if (!logic) throw std::runtime_error("not find " + name);
        return logic;
    }

    // Forgets every object (tests only).
    static void ResetForTests();

    static inline std::unordered_map<std::string, std::shared_ptr<IApplicationGlobalLogic>> s_GlobalStatus;
    // The same objects in creation order.
    static inline std::vector<std::shared_ptr<IApplicationGlobalLogic>> s_logicList;
};
