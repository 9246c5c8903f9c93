/*
 * Lets the player pay gold for one or ten excavations and open the chance window. Both excavation
 * buttons share one handler and differ only in the click parameter, which the handler parses as
 * the count. It checks the gold, sends the request and then moves the guide on if the player
 * stands at the matching step. The chance button changes its sprite while the chance window is
 * open, and an event from that window changes it back.
 */
#include "game/screens/RuinsWindow.h"

#include <charconv>

#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/CommonDefinde.h"
#include "game/EventHelper.h"
#include "game/PlayerAccountStorage.h"
#include "game/PlayerStorage.h"
#include "game/RelicStorage.h"
#include "game/StorageHelper.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/TipsHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(RuinsWindow, UIWindowBase);

namespace {
constexpr float c_noticeTime = 0.75f;
}  // namespace

void RuinsWindow::OnInit() {
    SetText("Text_Excavate_Single", CommonDefinde::LanguageText(301));
    SetText("Text_Excavate_Multiple", CommonDefinde::LanguageText(302));
    SetText("Text_Chance", CommonDefinde::LanguageText(303));
}

void RuinsWindow::OnOpen() {
    EventHelper::On(GameEvents::CloseRelicChanceWindow, this, &RuinsWindow::OnCloseRelicChanceWindow);
    // One binding serves both buttons; the strings "1" and "10" reach the handler as m_pram.
    const auto excavate = InputEventHandle<InputUIOnClickEvent>::Bind(this, &RuinsWindow::OnClickButtonExcavate);
    AddOnClickListener("Button_Excavate_Single", excavate, "1", true);
    AddOnClickListener("Button_Excavate_Multiple", excavate, "10", true);
    AddOnClickListener("Button_Chance", InputEventHandle<InputUIOnClickEvent>::Bind(this, &RuinsWindow::OnClickButtonChance),
                       {}, true);
    ShowPage();
}

void RuinsWindow::OnClose() {
    EventHelper::Off(GameEvents::CloseRelicChanceWindow, this, &RuinsWindow::OnCloseRelicChanceWindow);
    RemoveAllListener();
}

void RuinsWindow::ShowPage() {
    const int64_t gold = StorageHelper::Player()->Gold();
    // Both labels go back to black first, or a red from an earlier opening would remain after the
    // player has earned enough gold.
    SetTextColor("Text_Cost_Single", engine::Color::black());
    SetTextColor("Text_Cost_Multiple", engine::Color::black());
    // Gold short of the single price marks both labels, which relies on ten excavations costing no
    // less than one. With prices of 100 and 900, for example, 50 gold reddens both, 500 only the
    // second and 900 neither.
    if (gold < CommonDefinde::SingleExcavateCost()) {
        SetTextColor("Text_Cost_Single", CommonDefinde::TextRed);
        SetTextColor("Text_Cost_Multiple", CommonDefinde::TextRed);
    } else if (gold < CommonDefinde::MultipleExcavateCost()) {
        SetTextColor("Text_Cost_Multiple", CommonDefinde::TextRed);
    }
}

void RuinsWindow::OnClickButtonExcavate(InputUIOnClickEvent& e) {
    int times = 0;
    const std::string& p = e.m_pram;
    const auto parsed = std::from_chars(p.data(), p.data() + p.size(), times);
    // The whole parameter must be a number: from_chars reports an error for an empty string, and
    // for "10x" it stops before the end, which the pointer comparison catches.
    if (parsed.ec != std::errc{} || parsed.ptr != p.data() + p.size()) {
        engine::Debug::LogError("RuinsWindow: excavation count \"" + p + "\" is not a number");
        return;
    }
    // Read anew at the click, because the label colours date from the opening and the gold may
    // have changed since.
    const int64_t gold = StorageHelper::Player()->Gold();
    if ((times == 1 && gold < CommonDefinde::SingleExcavateCost()) ||
        (times == 10 && gold < CommonDefinde::MultipleExcavateCost())) {
        TipsHelper::Instance()->Notice(CommonDefinde::LanguageText(901), {}, c_noticeTime);
        return;
    }
    StorageHelper::Relic()->RequestExcavate(times);
    // Without a connection the request was dropped (the connection shows its
    // notice): no answer will come to close a loading window. A loading
    // window that fails to open does not stop the guide step.
    if (StorageHelper::Account()->IsConnected())
        engine::GuardedCall([] { UIManager::OpenUIWindow("LoadingWindow"); }, "RuinsWindow: ");

    const std::string& step = GuideSyetem::Instance()->m_currentGuideKey;
    PlayerStorage* player = StorageHelper::Player();
    // The single excavation moves the guide from "3" to "6", the tenfold one from "12" to "13";
    // any other pairing leaves it alone. The new step goes out as text in the request and is set
    // as a number in the player store, so the two values must stay equal.
    if (times == 1 && step == "3") {
        player->RequestUpdateGuide("6");
        player->SetGuide(6);
    } else if (times == 10 && step == "12") {
        player->RequestUpdateGuide("13");
        player->SetGuide(13);
    }
}

void RuinsWindow::OnClickButtonChance(InputUIOnClickEvent&) {
    // Stays in this look until CloseRelicChanceWindow arrives, so the event subscription in OnOpen
    // is what restores the sprite.
    SetImageSprite("Button_Chance", "toggle_red_bg");
    UIManager::OpenUIWindow("RelicChanceWindow");
}

void RuinsWindow::OnCloseRelicChanceWindow() { SetImageSprite("Button_Chance", "toggle_red_fill"); }
