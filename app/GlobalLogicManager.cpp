/*
 * Keeps one object per class name, held both in a map for lookup by name and in a list that fixes
 * the update order. Init hooks OnUpdate to the application callback; InitLogic fills both
 * containers.
 */
#include "app/GlobalLogicManager.h"

#include "app/ApplicationManager.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(IApplicationGlobalLogic, void);

void GlobalLogicManager::Init() { ApplicationManager::s_OnApplicationUpdate.Add(&GlobalLogicManager::OnUpdate); }

void GlobalLogicManager::InitLogic(const std::string& logicName) {
    if (s_GlobalStatus.count(logicName)) throw std::runtime_error(logicName + " is Inited!");
    std::shared_ptr<IApplicationGlobalLogic> logic = engine::TypeRegistry::CreateAs<IApplicationGlobalLogic>(logicName);
    if (!logic) {
        engine::Debug::LogError("GlobalLogicManager InitLogic: no global logic class named " + logicName);
        return;
    }
    // Stored before its Init runs, so that Init can already find the object through GetLogic. An
    // object whose Init throws therefore stays registered and is still updated.
    s_GlobalStatus.emplace(logicName, logic);
    s_logicList.push_back(logic);
    engine::GuardedCall([&] { logic->Init(); });
}

void GlobalLogicManager::OnUpdate() {
    // A snapshot: an object created during the walk is first updated next frame.
    const auto list = s_logicList;
    // Each object has its own guard, so one failing Update does not skip those after it.
    for (const auto& logic : list) engine::GuardedCall([&] { logic->Update(); });
}

void GlobalLogicManager::ResetForTests() {
    s_GlobalStatus.clear();
    s_logicList.clear();
}
