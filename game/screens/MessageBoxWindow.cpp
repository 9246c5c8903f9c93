/*
 * Turns an event into a confirm dialog. While the window is open it listens for the open event,
 * which sets the text and stores an action; the confirm button passes that action to a guarded
 * call and then closes. OnClose undoes what OnOpen registered and drops the stored action, so a
 * closed window does not keep the action's captured objects alive.
 */
#include "game/screens/MessageBoxWindow.h"

#include "engine/GuardedCall.h"
#include "engine/TypeRegistry.h"
#include "game/EventHelper.h"
#include "game/screens/TipsHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(MessageBoxWindow, UIWindowBase);

void MessageBoxWindow::OnOpen() {
    EventHelper::On(GameEvents::OpenMessageBox, this, &MessageBoxWindow::OnOpenMessageBox);
    AddOnClickListener("Button_Confirm",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &MessageBoxWindow::OnClickButtonConfirm), {},
                       true);
    AddOnClickListener("Button_Cancel",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &MessageBoxWindow::OnClickButtonCancel), {},
                       true);
}

void MessageBoxWindow::OnOpenMessageBox(std::string text, std::function<void()> action) {
    if (text.empty()) return;
    SetText("Text_Note", text);
    m_Callback = std::move(action);
}

void MessageBoxWindow::OnClickButtonConfirm(InputUIOnClickEvent&) {
    // Taken first: the action may open another box, which sets a new one.
    std::function<void()> action = std::move(m_Callback);
    // A moved-from std::function is valid but unspecified, so this explicit null is what
    // guarantees that a second click finds nothing to run.
    m_Callback = nullptr;
    if (action) engine::GuardedCall(action, "MessageBoxWindow confirm: ");
    UIManager::CloseUIWindow(this, true);
}

void MessageBoxWindow::OnClickButtonCancel(InputUIOnClickEvent&) { UIManager::CloseUIWindow(this, true); }

void MessageBoxWindow::OnClose() {
    EventHelper::Off(GameEvents::OpenMessageBox, this, &MessageBoxWindow::OnOpenMessageBox);
    RemoveAllListener();
    m_Callback = nullptr;
}
