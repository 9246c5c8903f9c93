/*
 * Supplies the shared part of a window: reading template values, resolving its mask and root
 * objects, initialising nested elements and refreshing on events. LoadEditorValues stores the two
 * paths that Awake turns into objects, so the values must be loaded before Awake runs. InitWindow
 * then walks the object lists, with one list of visited elements shared by the whole recursion.
 * Keys added through AddEventListener are remembered in m_EventNames so that RemoveAllListener can
 * unregister them.
 */
#include "ui/UIWindowBase.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/UIValues.h"
#include "ui/UISystemEvent.h"

void UIWindowBase::LoadEditorValues(const nlohmann::json& values) {
    UIBase::LoadEditorValues(values);
    if (!values.is_object()) return;
    if (auto it = values.find("cameraKey"); it != values.end() && it->is_string()) cameraKey = *it;
    if (auto it = values.find("m_PosZ"); it != values.end() && it->is_number()) m_PosZ = it->get<float>();
    // A number is cast as it stands, while a name must be registered: "PopUp" gives 5. An unknown
    // name throws, so a misspelt layer does not silently become the default.
    if (auto it = values.find("m_UIType"); it != values.end()) {
        if (it->is_number_integer()) {
            m_UIType = static_cast<UIType>(it->get<int>());
        } else if (it->is_string()) {
            auto v = engine::TypeRegistry::EnumParse<UIType>(it->get<std::string>());
            if (!v) throw std::runtime_error("m_UIType: unknown window type " + it->get<std::string>());
            m_UIType = *v;
        }
    }
    if (auto it = values.find("m_bgMask"); it != values.end() && it->is_string()) m_bgMaskPath = *it;
    if (auto it = values.find("m_uiRoot"); it != values.end() && it->is_string()) m_uiRootPath = *it;
}

void UIWindowBase::Awake() {
    UIBase::Awake();
    if (!m_bgMaskPath.empty())
        if (auto* t = engine::ResolvePath(transform(), m_bgMaskPath)) m_bgMask = t->gameObject();
    if (!m_uiRootPath.empty())
        if (auto* t = engine::ResolvePath(transform(), m_uiRootPath)) m_uiRoot = t->gameObject();
}

void UIWindowBase::InitWindow(int id) {
    Init(id);
    std::vector<UILifeCycleInterface*> list;
    RecursionInitUI(nullptr, this, id, list);
}

// Walks depth first. If the window lists A and B, and A lists C, the elements are added in the
// order A, C, B, with C belonging to A.
void UIWindowBase::RecursionInitUI(UIBase* parentUI, UIBase* UIbase, int id, std::vector<UILifeCycleInterface*>& UIList) {
    (void)parentUI;
    for (size_t i = 0; i < UIbase->m_objectList.size(); ++i) {
        engine::GameObject* go = UIbase->m_objectList[i].get();
        if (!go) {
            engine::Debug::LogWarning("InitWindow objectList[" + std::to_string(i) + "] is null !: " + UIbase->UIEventKey());
            continue;
        }
        UILifeCycleInterface* comp = nullptr;
        // Only the first live component with the life-cycle interface is used; an object without
        // one is skipped silently.
        for (const auto& c : go->components())
            if (auto* l = dynamic_cast<UILifeCycleInterface*>(c.get()); l && !c->IsDestroyed()) {
                comp = l;
                break;
            }
        if (!comp) continue;
        // The search covers the whole walk, so an element listed by two parents belongs to the one
        // reached first.
        if (std::find(UIList.begin(), UIList.end(), comp) != UIList.end()) {
            engine::Debug::LogError("InitWindow 重复的引用 " + UIbase->UIEventKey() + " " + go->name());
            continue;
        }
        UIbase->AddLifeCycleComponent(comp);
        // Recorded before the recursion, so a nested element that refers back to itself is caught
        // above and does not recurse without end.
        UIList.push_back(comp);
        if (auto* nested = dynamic_cast<UIBase*>(comp)) RecursionInitUI(UIbase, nested, id, UIList);
    }
}

void UIWindowBase::Refresh(const ObjectArray& args) {
    // Listeners run first and receive no arguments; args go only to the window's own hook.
    UISystemEvent::Dispatch(this, UIEvent::OnRefresh, {});
    OnRefresh(args);
}

EventHandle UIWindowBase::RefreshHandle() {
    return EventHandle::Bind(this, [this](const ObjectArray& args) { Refresh(args); });
}

void UIWindowBase::AddEventListener(const GlobalEvent::EnumKey& key) {
    for (const auto& k : m_EventNames)
        if (!(k < key) && !(key < k)) return;
    m_EventNames.push_back(key);
    GlobalEvent::AddEnumEvent(key, RefreshHandle(), false);
}

void UIWindowBase::RemoveAllListener() {
    UIBase::RemoveAllListener();
    for (const auto& key : m_EventNames) GlobalEvent::RemoveEnumEvent(key, RefreshHandle());
    // Without this, the duplicate test in AddEventListener would refuse the same keys if they were
    // added again.
    m_EventNames.clear();
}

// The co_return makes this a coroutine, though it ends without waiting. Parameters are taken by
// value so that they live in the coroutine's frame.
engine::Routine UIWindowBase::EnterAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) {
    animComplete.Invoke(this, callBack, objs);
    co_return;
}

engine::Routine UIWindowBase::ExitAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) {
    animComplete.Invoke(this, callBack, objs);
    co_return;
}

// Show and Hide only switch the object; neither changes windowStatus.
void UIWindowBase::Show() { gameObject()->SetActive(true); }
void UIWindowBase::Hide() { gameObject()->SetActive(false); }

MUSEUM_REGISTER_TYPE(UIWindowBase, UIBase);
MUSEUM_REGISTER_ENUM(UIWindowBase::WindowStatus,
                     {{"Create", 0}, {"Open", 1}, {"Close", 2}, {"OpenAnim", 3}, {"CloseAnim", 4}, {"Hide", 5}});
