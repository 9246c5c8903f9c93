/*
 * Ties the clipboard to a text label: LoadEditorValues stores the label's path, Awake resolves it
 * to a component, and Paste writes to that component. The path has to be loaded before Awake runs,
 * as nothing here resolves it later.
 */
#include "app/ClipboardTest.h"

#include <nlohmann/json.hpp>

#include "app/ClipboardManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"

MUSEUM_REGISTER_TYPE(ClipboardTest, engine::Behaviour);

void ClipboardTest::Copy() { ClipboardManager::ToClipboard("1111111111"); }

void ClipboardTest::Paste() {
    engine::Text* label = text.get();
    if (!label) {
        engine::Debug::LogError("ClipboardTest: no text label on " + gameObject()->name());
        return;
    }
    label->SetText(ClipboardManager::GetClipboard());
}

void ClipboardTest::Awake() {
    // A label that is already set wins over the path.
    if (m_textPath.empty() || text) return;
    engine::Transform* found = transform()->root()->Find(m_textPath);
    engine::Text* label = found ? found->gameObject()->GetComponent<engine::Text>() : nullptr;
    if (!label) {
        engine::Debug::LogError("ClipboardTest: no text label at " + m_textPath);
        return;
    }
    text = label;
}

// Values of another shape are ignored and leave the path as it was.
void ClipboardTest::LoadEditorValues(const nlohmann::json& values) {
    if (values.is_object() && values.contains("text") && values["text"].is_string()) m_textPath = values["text"];
}
