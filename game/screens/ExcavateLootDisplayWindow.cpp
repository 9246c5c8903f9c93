/*
 * Shows the last excavation's relics on ten cards and steers the 3D display beneath them. Opening
 * hides the main bars, fills the cards from the loot list and asks SceneHelper for the display.
 * The close button undoes this: it hides the display, enters the ruins status and brings the bars
 * back.
 */
#include "game/screens/ExcavateLootDisplayWindow.h"

#include <string>

#include "app/ApplicationStatusManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/RelicData.h"
#include "game/RelicStorage.h"
#include "game/StorageHelper.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/Relic.h"
#include "game/screens/SceneHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(ExcavateLootDisplayWindow, UIWindowBase);

void ExcavateLootDisplayWindow::OnOpen() {
    AddOnClickListener("Button_Close",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &ExcavateLootDisplayWindow::OnClickButtonClose));
    ShowPage();
}

void ExcavateLootDisplayWindow::OnClose() { RemoveAllListener(); }

void ExcavateLootDisplayWindow::ShowPage() {
    UIManager::HideUI("MajorBottomWindow");
    UIManager::HideUI("MajorTopWindow");
    const std::vector<int32_t>& loot = StorageHelper::Relic()->ExcavateLoot();
    // A different count is only logged; the loop below copes with both short and long lists.
    if (loot.size() != static_cast<size_t>(c_slots))
        engine::Debug::LogWarning("ExcavateLootDisplayWindow: " + std::to_string(loot.size()) +
                                  " relics to show on ten slots");
    for (int i = 0; i < c_slots; ++i) {
        const std::string name = "Relic" + std::to_string(i);
        // Null when the child is not a Relic card; the slot is then hidden like one without loot.
        auto* card = dynamic_cast<Relic*>(GetUIBase(name));
        bool shown = false;
        if (card && static_cast<size_t>(i) < loot.size()) {
            // The loot list holds bare ids, so a temporary record is built just for the card, with
            // amount 0 and star 1.
            RelicData record;
            record.cfgId = loot[i];
            record.amount = 0;
            record.star = 1;
            record.Init();
            // Checked before Refresh so that a card is not filled from a relic without a row.
            if (record.GetRelicCfg()) {
                card->Refresh(record, RelicCardMode::TenRelicDisplay);
                shown = true;
            } else {
                engine::Debug::LogWarning("ExcavateLootDisplayWindow: relic " + std::to_string(loot[i]) +
                                          " is not in the table");
            }
        }
        // Set for each slot, hidden ones included, so cards left from an earlier showing do not
        // linger.
        SetActive(name, shown);
    }
    if (SceneHelper* scene = SceneHelper::Instance())
        scene->ShowExcavateLootDisplaySence();
    else
        engine::Debug::LogWarning("ExcavateLootDisplayWindow: no SceneHelper holds the 3D display");
}

void ExcavateLootDisplayWindow::OnClickButtonClose(InputUIOnClickEvent&) {
    if (SceneHelper* scene = SceneHelper::Instance()) scene->HideExcavateLootDisplaySence();
    ApplicationStatusManager::EnterStatus("RuinsStatus", true);
    // The guide moves on only if it is waiting at step "13"; closing the page at another step
    // leaves it alone.
    if (GuideSyetem::Instance()->m_currentGuideKey == "13") GuideSyetem::Instance()->Next();
    UIManager::ShowUI("MajorBottomWindow");
    UIManager::ShowUI("MajorTopWindow");
}
