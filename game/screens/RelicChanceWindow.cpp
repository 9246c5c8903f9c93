/*
 * Fills a popup with the names and percent chances of four rarities and announces when the player
 * closes it. The texts are written in OnInit and not on each opening, while the close button is
 * bound in OnOpen and released in OnClose.
 */
#include "game/screens/RelicChanceWindow.h"

#include <string>

#include "engine/TypeRegistry.h"
#include "game/CommonDefinde.h"
#include "game/EventHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(RelicChanceWindow, UIWindowBase);

void RelicChanceWindow::OnInit() {
    SetText("Text_Golden", CommonDefinde::LanguageText(307));
    SetText("Text_Purple", CommonDefinde::LanguageText(306));
    SetText("Text_Blue", CommonDefinde::LanguageText(305));
    SetText("Text_Green", CommonDefinde::LanguageText(304));
    SetAdvancedText("Text_Golden_Chance (Advanced)", std::to_string(CommonDefinde::BasicGoldenCount()) + "%");
    SetAdvancedText("Text_Purple_Chance (Advanced)", std::to_string(CommonDefinde::CommonPurpleRate()) + "%");
    SetAdvancedText("Text_Blue_Chance (Advanced)", std::to_string(CommonDefinde::CommonBlueRate()) + "%");
    SetAdvancedText("Text_Green_Chance (Advanced)", std::to_string(CommonDefinde::CommonGreenRate()) + "%");
}

void RelicChanceWindow::OnOpen() {
    AddOnClickListener("Button_Close",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &RelicChanceWindow::OnClickButtonClose));
}

void RelicChanceWindow::OnClose() { RemoveAllListener(); }

void RelicChanceWindow::OnClickButtonClose(InputUIOnClickEvent&) {
    UIManager::CloseUIWindow(this, false);
    // Raised from the button and not from OnClose, so closing the window by another route does not
    // send it.
    EventHelper::Emit(GameEvents::CloseRelicChanceWindow);
}
