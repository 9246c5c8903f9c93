#pragma once
// A test component for the clipboard: Copy puts "1111111111" on it, Paste
// shows the clipboard's text on the label `text`. Main thread only.
//
// Template value: "text", the path of the label's object below this
// object's root ("Panel/Label"), resolved when the component wakes.

#include <string>

#include "engine/Object.h"

namespace engine {
class Text;
}

class ClipboardTest : public engine::Behaviour {
public:
    engine::Ref<engine::Text> text;

    void Copy();
    // Without a label logs an error and changes nothing.
    void Paste();

    void Awake() override;
    void LoadEditorValues(const nlohmann::json& values) override;

private:
    std::string m_textPath;
};
