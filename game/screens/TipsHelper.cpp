/*
 * Passes feedback requests to windows opened by name. Notice and NumUpdate hand their arguments to
 * the opened window's Refresh, while Alert sends its text and action by event. Awake settles which
 * object m_Instace points to.
 */
#include "game/screens/TipsHelper.h"

#include "engine/GuardedCall.h"
#include "engine/Math.h"
#include "engine/TypeRegistry.h"
#include "game/EventHelper.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

// Scenes name it as a component.
MUSEUM_REGISTER_TYPE(TipsHelper, engine::Behaviour);

namespace {

// Returns null when the open call throws, since ui is then not assigned.
UIWindowBase* Open(const std::string& name) {
    UIWindowBase* ui = nullptr;
    engine::GuardedCall([&] { ui = UIManager::OpenUIWindow(name); }, "TipsHelper: " + name + " did not open: ");
    return ui;
}

}  // namespace

// Relies on AddComponent running Awake before it returns: Awake is what sets m_Instace.
TipsHelper* TipsHelper::Instance() {
    if (TipsHelper* t = m_Instace.get()) return t;
    engine::GameObject::Create("TipsHelper")->AddComponent<TipsHelper>();
    return m_Instace.get();
}

void TipsHelper::Awake() {
    TipsHelper* current = m_Instace.get();
    if (current && current != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    m_Instace = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void TipsHelper::Notice(const std::string& content, const std::string& icon, float time) {
    // Recorded before the window opens, so a notice that could not be shown is kept too.
    m_notices.push_back(NoticeRecord{content, icon, time});
    while (m_notices.size() > c_maxNotices) m_notices.pop_front();
    if (UIWindowBase* ui = Open("MessageTipsWindow")) {
        std::optional<std::string> sprite;
        if (!icon.empty()) sprite = icon;
        engine::GuardedCall([&] { ui->Refresh({content, sprite, time}); }, "MessageTipsWindow refresh: ");
    }
}

void TipsHelper::NumUpdate(const std::string& content, float x, float y) {
    if (UIWindowBase* ui = Open("NumTipsWindow"))
        engine::GuardedCall([&] { ui->Refresh({content, engine::Vector2(x, y)}); }, "NumTipsWindow refresh: ");
}

void TipsHelper::Alert(const std::string& content, std::function<void()> confirm) {
    // The result is ignored, so the event goes out even if the box did not open.
    Open("MessageBoxWindow");
    EventHelper::Emit(GameEvents::OpenMessageBox, content, std::move(confirm));
}
