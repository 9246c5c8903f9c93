#include "game/screens/TipsHelper.h"

#include "engine/TypeRegistry.h"

// Scenes name it as a component.
MUSEUM_REGISTER_TYPE(TipsHelper, engine::Behaviour);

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
    m_notices.push_back(NoticeRecord{content, icon, time});
    while (m_notices.size() > c_maxNotices) m_notices.pop_front();
}
