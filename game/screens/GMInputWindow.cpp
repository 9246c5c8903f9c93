/*
 * Takes a typed command from an input field, checks it and sends it as one protocol message.
 * Opening looks up the field and hooks the buttons, a refresh after that can prefill the text, and
 * a press of the send button reads the field afresh. Closing removes the listeners, so the next
 * opening can add them again without doubling them.
 */
#include "game/screens/GMInputWindow.h"


#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/InputField.h"
#include "game/Network.h"
#include "game/Protocols.h"
#include "game/StorageRequest.h"
#include "game/screens/GMWindow.h"
#include "game/screens/WindowArgs.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(GMInputWindow, UIWindowBase);

std::string GMInputWindow::CheckCommand(const std::string& command) {
    if (command.size() > c_maxCommandLength)
        return "longer than " + std::to_string(c_maxCommandLength) + " bytes";
    // Read as unsigned so that the bytes of UTF-8 text, 0x80 and above, do not turn negative where
    // char is signed; they would then count as below 0x20 and be refused.
    for (unsigned char c : command)
        if (c < 0x20 || c == 0x7F) return "holds a control character";
    return {};
}

void GMInputWindow::OnOpen() {
    // Leaves before the field or a listener is set up, so a window closing itself here has no
    // working send button.
    if (!GMWindow::IsAvailable()) {
        UIManager::CloseUIWindow(this, false);
        return;
    }
    inputFieldCommand = engine::Ref<engine::InputField>(GetInputField("InputField_Info"));
    AddOnClickListener("Button_Send", InputEventHandle<InputUIOnClickEvent>::Bind(this, &GMInputWindow::OnClickButtonSend),
                       {}, true);
    AddOnClickListener("Button_Close",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &GMInputWindow::OnClickButtonClose));
}

void GMInputWindow::OnClose() { RemoveAllListener(); }

void GMInputWindow::OnRefresh(const ObjectArray& args) {
    const std::optional<std::string> text = windowargs::Text(args, 0);
    if (!text) return;
    GetInputField("InputField_Info")->SetText(*text);
}

void GMInputWindow::OnClickButtonSend(InputUIOnClickEvent&) {
    engine::InputField* field = inputFieldCommand.get();
    if (!field || field->text().empty()) return;
    const std::string command = field->text();
    // Both a refused and a sent command stay in the field, so the text can be corrected or sent
    // again.
    if (const std::string refused = CheckCommand(command); !refused.empty()) {
        engine::Debug::LogWarning("GM command refused: " + refused);
        return;
    }
    GMCommandProtocol msg;
    msg.command = command;
    SendRequest(msg);
    engine::Debug::Log("GM command sent");
}

void GMInputWindow::OnClickButtonClose(InputUIOnClickEvent&) { UIManager::CloseUIWindow(this, false); }
