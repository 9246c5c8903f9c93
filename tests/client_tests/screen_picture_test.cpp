// The screen picture a person reads: on the hall, the ruins under the
// beginner guide and the storage room, every visible text of the UI dump
// shows in its rectangle of the picture in its own colour (as dimmed by what
// lies over it), against pixels that differ from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "ClientFixture.h"
#include "client/Client.h"
#include "client/PlaySession.h"
#include "engine/Application.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenCapture.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIInspector.h"
#include "engine/ui/UIValues.h"
#include "support/SourceTree.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/LocalServers.h"

namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

bool Inside(const engine::Rect& r, engine::Vector2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// The paths of the active objects with a text in a UI dump.
void TextPaths(const nlohmann::json& node, std::set<std::string>& out) {
    if (node.value("active", false) && node.contains("text")) out.insert(node["path"].get<std::string>());
    if (node.contains("children"))
        for (const auto& c : node["children"]) TextPaths(c, out);
}

// Largest difference of one channel between a pixel (0xRRGGBBAA) and a colour.
int Distance(uint32_t p, Rgb c) {
    const int r = int(p >> 24 & 0xff), g = int(p >> 16 & 0xff), b = int(p >> 8 & 0xff);
    return std::max({std::abs(r - int(c.r * 255)), std::abs(g - int(c.g * 255)), std::abs(b - int(c.b * 255))});
}

int Distance(uint32_t p, uint32_t q) {
    int d = 0;
    for (int shift : {24, 16, 8}) d = std::max(d, std::abs(int(p >> shift & 0xff) - int(q >> shift & 0xff)));
    return d;
}

class ScreenPicture : public LocalPlayFixture {
protected:
    void Play(const std::vector<std::string>& commands) {
        for (const auto& c : commands)
            ASSERT_EQ(m_session->Execute(c), PlaySession::Outcome::Ok) << c << ": " << m_session->LastError();
    }

    // Checks every visible text of the UI dump in the picture; returns how many were checked.
    int CheckTexts(const std::string& screen) {
        SCOPED_TRACE(screen);
        const engine::CapturedImage img = engine::ScreenCapture::Capture();
        std::set<std::string> paths;
        const nlohmann::json dump = engine::UIInspector::Dump();
        for (const auto& canvas : dump["canvases"]) TextPaths(canvas, paths);
        const std::vector<engine::UIDrawItem> items = engine::UIDrawList::Build();
        const engine::Rect screenRect{0, 0, float(img.width), float(img.height)};
        int checked = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            auto* text = dynamic_cast<engine::Text*>(items[i].graphic);
            if (!text || items[i].hidden || !paths.count(engine::ScenePath(text->transform()))) continue;
            std::string shown = text->plainText();
            shown.erase(std::remove_if(shown.begin(), shown.end(), [](char c) { return c == ' ' || c == '\n'; }),
                        shown.end());
            const engine::Color c = text->drawColor();
            if (shown.empty() || c.a * items[i].groupAlpha < 0.5f) continue;
            // The rectangle on the screen, inside the screen and the masks.
            engine::Rect r = items[i].rect;
            auto cut = [&r](const engine::Rect& by) {
                const float x0 = std::max(r.x, by.x), y0 = std::max(r.y, by.y);
                const float x1 = std::min(r.x + r.width, by.x + by.width), y1 = std::min(r.y + r.height, by.y + by.height);
                r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            };
            cut(screenRect);
            if (items[i].clipped) cut(items[i].clip);
            if (r.width < 2 || r.height < 2) continue;
            // The colour seen: the text's, through every graphic drawn over it.
            const engine::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
            Rgb seen{c.r, c.g, c.b};
            float dim = 1;  // what the overlays leave of any contrast below them
            bool covered = false;
            for (size_t k = i + 1; k < items.size() && !covered; ++k) {
                const engine::UIDrawItem& over = items[k];
                if (over.hidden || dynamic_cast<engine::Text*>(over.graphic) || !Inside(over.rect, centre)) continue;
                if (over.clipped && Inside(over.clip, centre) == over.graphic->DrawsOutsideParentMask()) continue;
                engine::Color o = over.graphic->drawColor();
                const float a = std::clamp(o.a * over.groupAlpha, 0.0f, 1.0f);
                if (a >= 0.99f) covered = true;
                auto* image = dynamic_cast<engine::Image*>(over.graphic);
                if (image && !image->sprite().empty()) {  // a sprite without pixels: the mid-tone of its tint
                    o.r = 0.1f + 0.45f * o.r;
                    o.g = 0.1f + 0.45f * o.g;
                    o.b = 0.1f + 0.45f * o.b;
                }
                seen = {seen.r * (1 - a) + o.r * a, seen.g * (1 - a) + o.g * a, seen.b * (1 - a) + o.b * a};
                dim *= 1 - a;
            }
            if (covered) continue;
            // Pixels of the seen colour with a pixel close by that differs from
            // it: by a third of the range, less as much as an overlay dims it.
            const int contrast = std::max(24, int(90 * dim));
            const int px0 = int(r.x), px1 = int(r.x + r.width);
            const int py0 = img.height - int(r.y + r.height), py1 = img.height - int(r.y);
            int standOut = 0;
            for (int y = py0; y < py1; ++y)
                for (int x = px0; x < px1; ++x) {
                    const uint32_t p = img.Pixel(x, y);
                    if (Distance(p, seen) > 40) continue;
                    bool differs = false;
                    for (int dy = -2; dy <= 2 && !differs; ++dy)
                        for (int dx = -2; dx <= 2 && !differs; ++dx)
                            differs = Distance(img.Pixel(x + dx, y + dy), p) >= contrast;
                    if (differs) ++standOut;
                }
            EXPECT_GE(standOut, 3) << "the text \"" << text->text() << "\" at " << engine::ScenePath(text->transform())
                                   << " does not show; colour " << c.r << "," << c.g << "," << c.b << "," << c.a
                                   << " seen as " << seen.r << "," << seen.g << "," << seen.b << " in " << px0 << ","
                                   << py0 << "-" << px1 << "," << py1 << " font " << text->fontSize() << " align "
                                   << int(text->alignment()) << " mesh " << text->mesh().size() << " centre pixel "
                                   << std::hex << img.Pixel((px0 + px1) / 2, (py0 + py1) / 2) << std::dec;
            ++checked;
        }
        return checked;
    }

};

}  // namespace

TEST_F(ScreenPicture, EveryVisibleTextReadsOnTheHallTheRuinsUnderTheGuideAndTheStorageRoom) {
    const std::string tabs = "tap MajorBottomWindow/Node_Tabs/";
    Play({"tap LoginWindow/Image_Window_TapTap/Button_Login_TapTap"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(CheckTexts("the hall"), 5);
    Play({"tap GuideWindow/mask", tabs + "Toggle_Ruin"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(CheckTexts("the ruins under the guide"), 5);
    // Through the guide to the storage room, as the main road goes.
    Play({"tap RuinsWindow/Button_Excavate_Single", "tap RelicLootViewerWindow/Button_Next", tabs + "Toggle_Hall",
          "tap MajorGameWindow/Button_Extend", "tap PromoteSucceedWindow/root/Button_Close",
          "tap MajorGameWindow/Button_Extend", "tap MessageBoxWindow/Image_Panel/Button_Confirm",
          "tap MajorGameWindow/Button_Extend", "tap MajorGameWindow/Button_Settle",
          "tap SettleAfkWindow/root/Button_Settle", tabs + "Toggle_Ruin", "tap RuinsWindow/Button_Excavate_Multiple",
          "tap RelicLootViewerWindow/Button_Skip", "tap ExcavateLootDisplayWindow/Button_Close",
          tabs + "Toggle_Storege"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(CheckTexts("the storage room"), 5);
}
