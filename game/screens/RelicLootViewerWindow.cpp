/*
 * Walks the player through excavated relics one card at a time and then moves to another status.
 * ShowPage asks storage for a relic and draws it, and the next button repeats this while the loot
 * queue is not empty. After that an excavation count of 10 leads to the display status, which the
 * skip button reaches directly, and other counts lead to the ruins.
 */
#include "game/screens/RelicLootViewerWindow.h"

#include "app/ApplicationStatusManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/RelicStorage.h"
#include "game/StorageHelper.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/RelicLoot.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(RelicLootViewerWindow, UIWindowBase);

void RelicLootViewerWindow::OnOpen() {
    AddOnClickListener("Button_Next",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &RelicLootViewerWindow::OnClickButtonNext));
    AddOnClickListener("Button_Skip",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &RelicLootViewerWindow::OnClickButtonSkip), {},
                       true);
    // Skipping goes straight to the display status, which the next button also enters only for a
    // count of 10.
    SetActive("Button_Skip", StorageHelper::Relic()->ExcavateTimes() == 10);
    ShowPage();
}

void RelicLootViewerWindow::OnClose() { RemoveAllListener(); }

void RelicLootViewerWindow::ShowPage() {
    // Both bars are hidden on each page. The way back to the ruins shows them again first;
    // EnterDisplay does not.
    UIManager::HideUI("MajorBottomWindow");
    UIManager::HideUI("MajorTopWindow");
    RelicStorage* relics = StorageHelper::Relic();
    const int32_t id = relics->FirstRelic();
    // An id of 0 or less means there is nothing to draw, and the card stays as it was.
    if (id <= 0) return;
    const RelicData* relic = relics->GetRelicById(id);
    auto* card = dynamic_cast<RelicLoot*>(GetUIBase("Relic_Loot"));
    if (!relic || !card) {
        engine::Debug::LogWarning("RelicLootViewerWindow: relic " + std::to_string(id) + " is not in the collection");
        return;
    }
    card->Refresh(*relic, 2);
}

void RelicLootViewerWindow::OnClickButtonNext(InputUIOnClickEvent&) {
    RelicStorage* relics = StorageHelper::Relic();
    if (relics->LootQueueCount() > 0) {
        ShowPage();
        return;
    }
    if (relics->ExcavateTimes() != 10) {
        UIManager::ShowUI("MajorBottomWindow");
        UIManager::ShowUI("MajorTopWindow");
        ApplicationStatusManager::EnterStatus("RuinsStatus", true);
        return;
    }
    EnterDisplay();
}

void RelicLootViewerWindow::OnClickButtonSkip(InputUIOnClickEvent&) { EnterDisplay(); }

void RelicLootViewerWindow::EnterDisplay() {
    ApplicationStatusManager::EnterStatus("ExcavateLootStatus", true);
    // Shared by both buttons, so the guide moves on from this step whether the player skips or
    // pages to the end.
    if (GuideSyetem::Instance()->m_currentGuideKey == "13") GuideSyetem::Instance()->Next();
}
