/*
 * Gives an input event its time stamp, its lazily cached key and its JSON form.
 */
#include "ui/IInputEventBase.h"

#include "app/ClassName.h"
#include "app/JsonUtils.h"
#include "engine/TypeRegistry.h"

void IInputEventBase::Reset() {
    m_eventKey.clear();
    m_t = s_runClock ? s_runClock() : 0.0f;
}

std::string IInputEventBase::GetEventKey() { return ClassName(); }

// Writes m_eventKey as it stands, without computing it first.
std::string IInputEventBase::Serialize() {
    // A non-owning handle: the pointer mapping writes the object's own class.
    std::shared_ptr<IInputEventBase> self(std::shared_ptr<IInputEventBase>{}, this);
    return JsonUtils::ToJson(self);
}

const std::string& IInputEventBase::EventKey() {
    // A key set beforehand, as GetEvent does, is kept and GetEventKey is not called.
    if (m_eventKey.empty()) m_eventKey = GetEventKey();
    return m_eventKey;
}

std::string IInputEventBase::ClassName() const { return ClassNameOf(typeid(*this)); }

MUSEUM_REGISTER_TYPE(IInputEventBase, void);
MUSEUM_REGISTER_FIELDS(IInputEventBase, m_t, m_eventKey);
