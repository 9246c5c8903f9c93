#pragma once
// Developer window that sends the GM command in its field ("cGMCommand") to
// the game server, which sends no reply; the window stays open. Only in the
// Developing and QA modes (see GMWindow).
//
// A command longer than c_maxCommandLength bytes, or holding a control
// character, is refused with a warning; the log names no command and no
// player. Children: "InputField_Info", "Button_Send", "Button_Close".
// Main thread only.

#include <cstddef>
#include <string>

#include "engine/Object.h"
#include "ui/UIWindowBase.h"

namespace engine {
class InputField;
}

class GMInputWindow : public UIWindowBase {
public:
    static constexpr std::size_t c_maxCommandLength = 256;

    engine::Ref<engine::InputField> inputFieldCommand;

    void OnOpen() override;
    void OnClose() override;
    // The first argument, as text, goes into the field.
    void OnRefresh(const ObjectArray& args) override;

    void OnClickButtonSend(InputUIOnClickEvent& e);
    void OnClickButtonClose(InputUIOnClickEvent& e);

    // Empty text: "" (nothing to send); otherwise the reason it is refused, or
    // "" when it may be sent.
    static std::string CheckCommand(const std::string& command);
};
