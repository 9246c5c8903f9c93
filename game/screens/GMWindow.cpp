/*
 * Builds command texts from fixed patterns and the player's id and passes them on to the input
 * window for editing; nothing is sent from here. A button press fills its pattern, opens the input
 * window and refreshes it with the result. The test of the application mode guards both the static
 * entry and the opening itself.
 */
#include "game/screens/GMWindow.h"

#include "app/ApplicationManager.h"
#include "app/TextFormat.h"
#include "engine/TypeRegistry.h"
#include "game/PlayerAccountStorage.h"
#include "game/StorageHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(GMWindow, UIWindowBase);

namespace {
// Puts the player id in place of {0}: for id 42, "1 1 {0}" gives "1 1 42". The id is read at the
// press, so it is that of the account held at that moment.
std::string Preset(const char* format) {
    return TextFormat::Format(format, {std::to_string(StorageHelper::Account()->PlayerId)});
}
}  // namespace

bool GMWindow::IsAvailable() { return ApplicationManager::GetAppMode() != AppMode::Release; }

void GMWindow::Open() {
    if (IsAvailable()) UIManager::OpenUIWindow("GMWindow");
}

void GMWindow::OnOpen() {
    if (!IsAvailable()) {
        UIManager::CloseUIWindow(this, false);
        return;
    }
    AddOnClickListener("Button_Gold", InputEventHandle<InputUIOnClickEvent>::Bind(this, &GMWindow::OnClickButtonGold),
                       {}, true);
    AddOnClickListener("Button_Relic", InputEventHandle<InputUIOnClickEvent>::Bind(this, &GMWindow::OnClickButtonRelic),
                       {}, true);
    AddOnClickListener("Button_Close", InputEventHandle<InputUIOnClickEvent>::Bind(this, &GMWindow::OnClickButtonClose));
}

void GMWindow::OnClose() { RemoveAllListener(); }

// The window has to be open before it can be refreshed with the text; when opening yields no
// window, the command is dropped.
void GMWindow::Input(const std::string& command) {
    if (UIWindowBase* input = UIManager::OpenUIWindow("GMInputWindow")) input->Refresh(ObjectArray{std::any(command)});
}

void GMWindow::OnClickButtonGold(InputUIOnClickEvent&) { Input(Preset("1 1 {0}")); }
void GMWindow::OnClickButtonRelic(InputUIOnClickEvent&) { Input(Preset("2101 1 {0}")); }
void GMWindow::OnClickButtonClose(InputUIOnClickEvent&) { UIManager::CloseUIWindow(this, false); }
