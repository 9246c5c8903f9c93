/*
 * Sets up the shared GUI style, pages long texts and shows tip windows. A tip goes from ShowTips
 * into a locked list; while the list has tips, TipsGUI is subscribed to the GUI callback and opens
 * one window for each, and TipsWindow removes a tip when its button is pressed and ends the
 * subscription after the last one. Because only the main thread may change the subscription, a
 * first tip from another thread leaves a request that PollPending carries out. Callback changes
 * are made after the list lock is released.
 */
#include "console/GUIUtil.h"

#include <algorithm>

#include "app/ApplicationManager.h"
#include "app/TextEncoding.h"
#include "engine/Application.h"
#include "engine/GUI.h"
#include "engine/Log.h"

namespace {

// Pages of `count` units: the count divided by the page size, rounded up.
int pageCount(size_t count, size_t perPage) { return static_cast<int>((count + perPage - 1) / perPage); }

}  // namespace

void GUIUtil::SetGUIStyle() {
    if (s_isInit) return;
    s_isInit = true;
    // At 160 dots per inch, 20.8 is cut to 20, which makes LineHeight 28. The scrollbars below get
    // the same size as their thickness.
    s_fontSize = static_cast<int>(engine::Screen::dpi * 0.13f);
    engine::GUISkin& skin = engine::GUI::skin;
    for (engine::GUIStyle* s : {&skin.label, &skin.button, &skin.toggle, &skin.textField}) s->fontSize = s_fontSize;
    const float bar = static_cast<float>(s_fontSize);
    for (engine::GUIStyle* s : {&skin.verticalScrollbar, &skin.verticalScrollbarUpButton, &skin.verticalScrollbarThumb})
        s->fixedWidth = bar;
    for (engine::GUIStyle* s :
         {&skin.horizontalScrollbar, &skin.horizontalScrollbarLeftButton, &skin.horizontalScrollbarThumb})
        s->fixedHeight = bar;
    skin.textField.wordWrap = true;
}

void GUIUtil::SafeTextArea(const std::string* text, engine::Rect area) {
    if (!text) return;
    // Pages are counted in UTF-16 units, so the text is converted before it is cut. Text that
    // fails to convert is shown as empty.
    const std::u16string units = TextEncoding::Utf8ToUtf16(*text).value_or(std::u16string());
    const size_t length = units.size();
    // The page number is shared by all calls and may be left over from a longer text. Page 2
    // starts at unit 30000; for a text of 20000 units substr would throw, so paging starts over.
    if (static_cast<size_t>(page) * maxContent > length) page = 0;
    const size_t begin = static_cast<size_t>(page) * maxContent;
    const std::u16string part = units.substr(begin, maxContent);
    const float line = LineHeight();
    // Three line heights at the bottom of the area are kept out of the text box; the page label
    // and the button row go there.
    engine::GUI::TextArea(engine::Rect{area.x, area.y, area.width, std::max(line, area.height - 3 * line)},
                          TextEncoding::Utf16ToUtf8(part).value_or(std::string()));
    float y = area.y + std::max(line, area.height - 3 * line);
    const float w = area.width / 4;
    engine::GUI::Label(engine::Rect{area.x, y, area.width, line},
                       "第" + std::to_string(page + 1) + "页 共" + std::to_string(pageCount(length, maxContent)) + "页");
    y += line;
    if (page > 0 && engine::GUI::Button(engine::Rect{area.x, y, w, line}, "上一页")) --page;
    if (static_cast<size_t>(page + 1) * maxContent < length &&
        engine::GUI::Button(engine::Rect{area.x + w, y, w, line}, "下一页"))
        ++page;
    if (engine::GUI::Button(engine::Rect{area.x + 2 * w, y, w, line}, "首页")) page = 0;
    // Takes one off before dividing, so 30000 units end on page 1 (29999 / 15000) and not on an
    // empty page 2.
    if (engine::GUI::Button(engine::Rect{area.x + 3 * w, y, w, line}, "末页"))
        page = length == 0 ? 0 : static_cast<int>((length - 1) / maxContent);
}

void GUIUtil::ShowTips(const std::string& text) {
    bool subscribeNow = false;
    {
        std::lock_guard<std::mutex> lock(s_tipsLock);
        // Only the tip that ends an empty list needs a subscription; with tips already listed, one
        // is in place or on its way. The test and the append share one lock, so two threads can't
        // both take theirs for the first.
        if (tiplist.empty()) {
            if (engine::Debug::IsMainThread())
                subscribeNow = true;
            else
                s_subscribePending = true;
        }
        tiplist.push_back(text);
    }
    // s_subscribed belongs to the main thread. subscribeNow is true only there, so other threads
    // never get as far as reading the flag.
    if (subscribeNow && !s_subscribed) {
        s_subscribed = true;
        ApplicationManager::s_OnApplicationOnGUI.Add(&GUIUtil::TipsGUI);
    }
}

void GUIUtil::PollPending() {
    {
        std::lock_guard<std::mutex> lock(s_tipsLock);
        if (!s_subscribePending) return;
        s_subscribePending = false;
        // The tips may have been cleared since the request; an empty list needs no callback.
        if (tiplist.empty()) return;
    }
    // A subscription may still be in place from earlier tips, and a second one would draw each
    // window twice.
    if (s_subscribed) return;
    s_subscribed = true;
    ApplicationManager::s_OnApplicationOnGUI.Add(&GUIUtil::TipsGUI);
}

std::vector<std::string> GUIUtil::Tips() {
    std::lock_guard<std::mutex> lock(s_tipsLock);
    return tiplist;
}

engine::Vector2 GUIUtil::GetTipPos(int i) {
    const float sw = static_cast<float>(engine::Screen::width);
    const float sh = static_cast<float>(engine::Screen::height);
    // Tip 0 is centred and each later one sits 50 further right and down, moved back by half a
    // screen when it would cross the edge. On a 1000 wide screen with tips 500 wide, tip 5 is at x
    // = 500 and still fits, while tip 6 moves from 550 to 50.
    float x = static_cast<float>(i) * 50 + sw / 2 - tipWidth * 0.5f;
    while (x + tipWidth > sw) x -= sw / 2;
    float y = static_cast<float>(i) * 50 + sh / 2 - tipHeight * 0.5f;
    while (y + tipHeight > sh) y -= sh / 2;
    return engine::Vector2{x, y};
}

void GUIUtil::TipsGUI() {
    // Zero means not yet set. The size is taken from the screen at the first drawing and then
    // kept, even if the screen size changes.
    if (tipWidth == 0) tipWidth = static_cast<float>(engine::Screen::width) / 2;
    if (tipHeight == 0) tipHeight = static_cast<float>(engine::Screen::height) / 2;
    const size_t count = Tips().size();
    for (size_t i = 0; i < count; ++i) {
        const engine::Vector2 pos = GetTipPos(static_cast<int>(i));
        // The window id carries the list index, which TipsWindow gets back by subtracting
        // tipWindowStartID.
        engine::GUI::Window(tipWindowStartID + static_cast<int>(i), engine::Rect{pos.x, pos.y, tipWidth, tipHeight},
                            &GUIUtil::TipsWindow, "TipsWindow");
    }
}

void GUIUtil::TipsWindow(int id) {
    const size_t index = static_cast<size_t>(id - tipWindowStartID);
    std::string text;
    {
        std::lock_guard<std::mutex> lock(s_tipsLock);
        // An earlier window may have removed its tip after TipsGUI counted them, which leaves the
        // last id without an entry.
        if (index >= tiplist.size()) return;
        text = tiplist[index];
    }
    const float line = LineHeight();
    // The tip's label is as high as its text; the view scrolls over it.
    const float viewH = std::max(line, tipHeight - 2 * line);
    const float textH = std::max(viewH, engine::GUI::skin.label.CalcHeight(text, tipWidth));
    TipsScrollPos = engine::GUI::BeginScrollView(engine::Rect{0, 0, tipWidth, viewH}, TipsScrollPos,
                                                 engine::Rect{0, 0, tipWidth, textH});
    engine::GUI::Label(engine::Rect{0, 0, tipWidth, textH}, text);
    engine::GUI::EndScrollView();
    if (!engine::GUI::Button(engine::Rect{0, tipHeight - line, tipWidth, line}, "OK")) return;
    bool empty;
    {
        std::lock_guard<std::mutex> lock(s_tipsLock);
        // The lock was released while drawing, but other threads only append, so the index still
        // names the tip that was drawn. Later tips move down by one index and so take over the
        // previous window's id.
        if (index < tiplist.size()) tiplist.erase(tiplist.begin() + static_cast<long>(index));
        empty = tiplist.empty();
    }
    if (empty && s_subscribed) {
        s_subscribed = false;
        ApplicationManager::s_OnApplicationOnGUI.Remove(&GUIUtil::TipsGUI);
    }
}

void GUIUtil::ResetForTests() {
    ApplicationManager::s_OnApplicationOnGUI.Remove(&GUIUtil::TipsGUI);
    s_subscribed = false;
    s_isInit = false;
    s_fontSize = 20;
    page = 0;
    tipWidth = 0;
    tipHeight = 0;
    TipsScrollPos = engine::Vector2{};
    std::lock_guard<std::mutex> lock(s_tipsLock);
    tiplist.clear();
    s_subscribePending = false;
}
