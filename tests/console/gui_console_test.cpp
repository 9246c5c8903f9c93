/*
 * The tests drive a GUI console through simulated engine frames. A test sets static state or
 * injects input, runs frames, then inspects the controls recorded for the last GUI pass. A change
 * is therefore not visible to FindControl until another frame has run. A button press is likewise
 * handled inside the following frame, and what it changes may need one more frame to be drawn. The
 * console's page, visibility flag and entries are statics, and so are the skin and screen settings
 * that the style tests adjust.
 */
#include <thread>

#include "ConsoleFixture.h"
#include "engine/Engine.h"
#include "engine/GUI.h"
#include "engine/Input.h"
#include "console/GUIUtil.h"
#include "engine/Application.h"

namespace {

// Replaces the current touches with n fingers numbered 0 to n - 1. Zero injects an empty list,
// which stands for lifting all fingers; n must not be negative, since it is cast to an unsigned
// size.
void fingers(int n) {
    std::vector<engine::Touch> touches(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) touches[static_cast<size_t>(i)].fingerId = i;
    engine::Input::InjectTouches(std::move(touches));
}

// Looks at the drawn window and not at showGUI, so it answers for the last frame that ran.
bool consoleShown() { return engine::GUI::FindControl("Window", "Console") != nullptr; }

}  // namespace

TEST_F(ConsoleTest, ConsoleCollectsMessagesOfEveryThread) {
    // Logged before Init, so it must not appear among the three entries expected below.
    engine::Debug::Log("before init");
    GUIConsole::Init();
    engine::Debug::Log("main");
    // Joining at once fixes the order: the worker's warning is stored before the error that
    // follows, which lets the test check entries by index.
    std::thread([] { engine::Debug::LogWarning("worker"); }).join();
    engine::Debug::LogError("bad");

    const auto entries = GUIConsole::Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, "main");
    EXPECT_EQ(entries[0].type, engine::LogType::Log);
    EXPECT_EQ(entries[1].message, "worker");
    EXPECT_EQ(entries[1].type, engine::LogType::Warning);
    EXPECT_EQ(entries[2].type, engine::LogType::Error);
}

TEST_F(ConsoleTest, SixFingerTouchTogglesTheConsoleOncePerGesture) {
    GUIConsole::Init();
    engine::Engine::RunFrame(0.016f);
    EXPECT_FALSE(consoleShown());

    fingers(6);
    // Six fingers stay down for four frames. A toggle on each frame would flip the flag four times
    // and end hidden, so the even count exposes a missing once-per-gesture guard.
    engine::Engine::RunFrames(4, 0.016f);
    EXPECT_TRUE(GUIConsole::showGUI);
    EXPECT_TRUE(consoleShown());

    // A frame without touches ends the first gesture. The five fingers that follow start a new one
    // that is too small to toggle.
    fingers(0);
    engine::Engine::RunFrame(0.016f);
    fingers(5);
    engine::Engine::RunFrame(0.016f);
    EXPECT_TRUE(GUIConsole::showGUI);

    fingers(0);
    engine::Engine::RunFrame(0.016f);
    fingers(6);
    // Two frames again make the count even: one toggle turns true into false, while a second would
    // turn it back to true.
    engine::Engine::RunFrames(2, 0.016f);
    EXPECT_FALSE(GUIConsole::showGUI);
    EXPECT_FALSE(consoleShown());
}

TEST_F(ConsoleTest, ConsoleShowsEntriesColouredByTypeAndClears) {
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    // Entries are fed straight to HandleLog, so that type and stack trace can be chosen freely.
    GUIConsole::HandleLog("info", "", engine::LogType::Log);
    GUIConsole::HandleLog("assert", "", engine::LogType::Assert);
    GUIConsole::HandleLog("warn", "", engine::LogType::Warning);
    GUIConsole::HandleLog("error", "at a", engine::LogType::Error);
    GUIConsole::HandleLog("boom", "at b", engine::LogType::Exception);
    engine::Engine::RunFrame(0.016f);

    const engine::Color red{1, 0, 0, 1};
    struct Case {
        const char* text;
        bool red;
    };
    // Error and exception rows are red, while an assert is not. The exception row joins message
    // and trace as "boom || at b"; the error also has a trace, yet its row shows the message
    // alone.
    const Case cases[] = {{"info", false}, {"assert", false}, {"error", true}, {"boom || at b", true}};
    for (const auto& c : cases) {
        const auto* label = engine::GUI::FindControl("Label", c.text);
        ASSERT_NE(label, nullptr) << c.text;
        EXPECT_EQ(label->color == red, c.red) << c.text;
    }
    // Warnings get a colour of their own. The test pins only that it is neither white nor red, so
    // the exact shade can change.
    const auto* warn = engine::GUI::FindControl("Label", "warn");
    ASSERT_NE(warn, nullptr);
    EXPECT_FALSE(warn->color == engine::Color::white());
    EXPECT_FALSE(warn->color == red);
    // The drawing colour is shared by all controls, so it has to be white again after the coloured
    // rows, or whatever is drawn next would be tinted.
    EXPECT_EQ(engine::GUI::color, engine::Color::white());

    engine::GUI::PressButton("Clear");
    engine::Engine::RunFrame(0.016f);
    EXPECT_TRUE(GUIConsole::Entries().empty());
}

TEST_F(ConsoleTest, ConsoleShowsOnePageOfFifty) {
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    for (int i = 0; i < 120; ++i) GUIConsole::HandleLog(std::string("m").append(std::to_string(i)), "", engine::LogType::Log);
    // Pages count from zero. With 120 entries and 50 to a page, page 2 starts at entry 100 and
    // holds the remaining 20, m100 to m119.
    GUIConsole::s_page = 2;
    engine::Engine::RunFrame(0.016f);
    int labels = 0;
    // rfind with position 0 is a prefix test. Its bool result adds 0 or 1, so labels counts the
    // rows that start with "m" and skips the page label.
    for (const auto& c : engine::GUI::LastPass()) labels += c.kind == "Label" && c.text.rfind("m", 0) == 0;
    EXPECT_EQ(labels, 20);
    EXPECT_NE(engine::GUI::FindControl("Label", "m100"), nullptr);
    EXPECT_EQ(engine::GUI::FindControl("Label", "m99"), nullptr);
}

TEST_F(ConsoleTest, HooksRunByConsoleVisibility) {
    GUIConsole::Init();
    int updates = 0, shown = 0, hidden = 0;
    GUIConsole::onUpdateCallback.Add(this, [&] { ++updates; });
    GUIConsole::onGUICallback.Add(this, [&] { ++shown; });
    GUIConsole::onGUICloseCallback.Add(this, [&] { ++hidden; });
    // Two hidden frames and then one shown frame separate the hooks: the update hook runs in all
    // three, the close hook in the two hidden ones and the GUI hook in the last.
    engine::Engine::RunFrames(2, 0.016f);
    GUIConsole::showGUI = true;
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(shown, 1);
}

TEST_F(ConsoleTest, FrameRateClosesAMeasurementOnlyBeyondHalfASecond) {
    GUIConsole::Init();
    // 0.125 is a power of two, so four steps add up to 0.5 without rounding error and hit the
    // boundary itself. The comparison must be strict for fps to stay 0 here.
    engine::Engine::RunFrames(4, 0.125f);  // exactly 0.5 s
    EXPECT_EQ(GUIConsole::fpsCounter->fps, 0);
    EXPECT_EQ(GUIConsole::fpsCounter->frameCount, 4);
    engine::Engine::RunFrame(0.125f);
    EXPECT_EQ(GUIConsole::fpsCounter->fps, 8);  // 5 frames in 0.625 s
    // Closing a measurement starts the next from zero frames, so the five frames are not counted
    // twice.
    EXPECT_EQ(GUIConsole::fpsCounter->frameCount, 0);
}

TEST_F(ConsoleTest, RecordModeDrawsTheFrameRateWhileConsoleIsHidden) {
    GUIConsole::Init();
    DevelopReplayManager::Init(true);
    engine::Engine::RunFrames(5, 0.125f);
    // The fifth frame closes the measurement at 5 / 0.625 = 8, and the same frame's box already
    // shows it, so counting comes before drawing within a frame.
    EXPECT_NE(engine::GUI::FindControl("Box", "FPS：8"), nullptr);

    // The next frame adds just 0.125 s to a new measurement, so the rate is still 8. The box is
    // gone because of this flag and not because its text changed.
    DevelopReplayManager::s_isProfile = false;
    engine::Engine::RunFrame(0.125f);
    EXPECT_EQ(engine::GUI::FindControl("Box", "FPS：8"), nullptr);
}

namespace {

bool button(const char* label) { return engine::GUI::FindControl("Button", label) != nullptr; }

// Adds plain entries e0 to e(n - 1), so the number in a message is also its position in the list
// until old entries are dropped.
void fill(int n) {
    for (int i = 0; i < n; ++i) GUIConsole::HandleLog("e" + std::to_string(i), "", engine::LogType::Log);
}

}  // namespace

TEST_F(ConsoleTest, PagingTextsAndButtons) {
    struct Case {
        int entries;
        int page;
        const char* label;
        bool prev, next;
    };
    // The label counts pages from one while the page field counts from zero. The total is entries
    // / 50 rounded up: 50 gives 1, 51 gives 2, 101 gives 3, and an empty list gives 0. The
    // previous button needs a page above 0, the next button a page after the current one.
    const Case cases[] = {
        {0, 0, "第1页 共0页", false, false},   {1, 0, "第1页 共1页", false, false},
        {50, 0, "第1页 共1页", false, false},  {51, 0, "第1页 共2页", false, true},
        {100, 0, "第1页 共2页", false, true},  {100, 1, "第2页 共2页", true, false},
        {101, 1, "第2页 共3页", true, true},
    };
    for (const auto& c : cases) {
        // Entries and page must not carry over between cases, so each starts from a full reset,
        // and the object with AppFanOut is created again before Init.
        ResetAll();
        engine::GameObject::Create("ApplicationManager")->AddComponent<AppFanOut>();
        GUIConsole::Init();
        GUIConsole::showGUI = true;
        fill(c.entries);
        GUIConsole::s_page = c.page;
        engine::Engine::RunFrame(0.016f);
        EXPECT_NE(engine::GUI::FindControl("Label", c.label), nullptr) << c.entries << "/" << c.page;
        EXPECT_EQ(button("上一页"), c.prev) << c.entries << "/" << c.page;
        EXPECT_EQ(button("下一页"), c.next) << c.entries << "/" << c.page;
        // Unlike previous and next, the first and last page buttons are drawn in every case, even
        // with no entries.
        EXPECT_TRUE(button("首页"));
        EXPECT_TRUE(button("末页"));
    }
}

TEST_F(ConsoleTest, PagingButtonsMoveBetweenPages) {
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    // An exact multiple of the page size is the critical count: 100 / 50 = 2 would be an index
    // past the end, while the last page has index 1.
    fill(100);
    engine::Engine::RunFrame(0.016f);
    engine::GUI::PressButton("末页");
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(GUIConsole::s_page, 1);  // never an empty third page
    // The press changed the page during the previous pass. This frame draws the list from the new
    // page, so that e99 can be found.
    engine::Engine::RunFrame(0.016f);
    EXPECT_NE(engine::GUI::FindControl("Label", "e99"), nullptr);
    engine::GUI::PressButton("上一页");
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(GUIConsole::s_page, 0);
    engine::GUI::PressButton("下一页");
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(GUIConsole::s_page, 1);
    engine::GUI::PressButton("首页");
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(GUIConsole::s_page, 0);

    // With no entries the last page must stay at 0; pages minus one would give -1.
    GUIConsole::ResetForTests();
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    engine::Engine::RunFrame(0.016f);
    engine::GUI::PressButton("末页");
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(GUIConsole::s_page, 0);
}

TEST_F(ConsoleTest, EntryListIsACappedRing) {
    GUIConsole::Init();
    // Five entries beyond the limit push out e0 to e4. The oldest one left is then e5, and the
    // newest is number c_maxEntries + 4.
    const int extra = 5;
    fill(static_cast<int>(GUIConsole::c_maxEntries) + extra);
    const auto entries = GUIConsole::Entries();
    ASSERT_EQ(entries.size(), GUIConsole::c_maxEntries);
    EXPECT_EQ(entries.front().message, "e" + std::to_string(extra));
    EXPECT_EQ(entries.back().message, "e" + std::to_string(GUIConsole::c_maxEntries + extra - 1));
}

TEST_F(ConsoleTest, StyleScalesFontToDpiOnce) {
    // The resolution must be set before the first shown frame, because that is when the font size
    // is worked out.
    engine::Screen::dpi = 440;
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(GUIUtil::FontSize(), 57);
    // A later change of resolution has no effect: the size from the first pass is kept and not
    // recomputed for 100.
    engine::Screen::dpi = 100;
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(GUIUtil::FontSize(), 57);
}

TEST_F(ConsoleTest, StyleSetsTheSkinOnce) {
    engine::Screen::dpi = 440;
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    engine::Engine::RunFrame(0.016f);
    const engine::GUISkin& skin = engine::GUI::skin;
    for (const engine::GUIStyle* st : {&skin.label, &skin.button, &skin.toggle, &skin.textField})
        EXPECT_EQ(st->fontSize, 57) << st->name;
    // The box style is left out of the scaling and keeps its font size of 0.
    EXPECT_EQ(skin.box.fontSize, 0);
    // Scrollbar parts are scaled across their thickness only: vertical ones in width, horizontal
    // ones in height. The other dimension stays 0.
    for (const engine::GUIStyle* st : {&skin.verticalScrollbar, &skin.verticalScrollbarUpButton, &skin.verticalScrollbarThumb}) {
        EXPECT_EQ(st->fixedWidth, 57) << st->name;
        EXPECT_EQ(st->fixedHeight, 0) << st->name;
    }
    for (const engine::GUIStyle* st :
         {&skin.horizontalScrollbar, &skin.horizontalScrollbarLeftButton, &skin.horizontalScrollbarThumb}) {
        EXPECT_EQ(st->fixedHeight, 57) << st->name;
        EXPECT_EQ(st->fixedWidth, 0) << st->name;
    }
    EXPECT_TRUE(skin.textField.wordWrap);
    // This button was drawn in the very first pass and already has the scaled size, so the skin is
    // set before the controls are drawn.
    EXPECT_EQ(engine::GUI::FindControl("Button", "Clear")->style.fontSize, 57);
    engine::GUI::skin.label.fontSize = 9;  // a later pass leaves the skin alone
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(engine::GUI::skin.label.fontSize, 9);
}

TEST_F(ConsoleTest, EntriesScrollAboveThePageControls) {
    const float dpi = engine::Screen::dpi;
    engine::Screen::dpi = 440;  // 50 lines of this size pass the window's height
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    fill(50);
    engine::Engine::RunFrame(0.016f);
    const engine::GUIControl* found = nullptr;
    for (const auto& c : engine::GUI::LastPass())
        if (c.kind == "ScrollView") found = &c;
    ASSERT_NE(found, nullptr);
    const engine::GUIControl viewCopy = *found;  // the pass's records go with the next frame
    const engine::GUIControl* view = &viewCopy;
    const float line = GUIUtil::LineHeight();
    // The scrolled content has one line for each of the 50 entries, whatever height the view
    // itself has on screen.
    EXPECT_FLOAT_EQ(view->viewRect.height, 50 * line);
    const auto* first = engine::GUI::FindControl("Label", "e0");
    // A control records the id of the scroll view it was drawn in, and -1 when it is outside one.
    // Clear is outside, so it stays in reach while the list scrolls.
    EXPECT_EQ(first->scrollView, view->id);
    EXPECT_EQ(engine::GUI::FindControl("Button", "Clear")->scrollView, -1);
    // The controls sit below the view, whatever the list's length.
    EXPECT_GE(engine::GUI::FindControl("Button", "首页")->rect.y, view->rect.y + view->rect.height);
    // Scrolling by ten lines brings e10 to the top edge of the view and leaves e0 ten lines above
    // it, where it is recorded but not visible.
    engine::GUI::ScrollBy(engine::Vector2{0, 10 * line});
    engine::Engine::RunFrame(0.016f);
    EXPECT_FLOAT_EQ(GUIConsole::scrollPos.y, 10 * line);
    EXPECT_FLOAT_EQ(engine::GUI::FindControl("Label", "e10")->rect.y, view->rect.y);
    EXPECT_FALSE(engine::GUI::FindControl("Label", "e0")->visible);
    engine::Screen::dpi = dpi;
}

TEST_F(ConsoleTest, FrameRateBoxHasItsOwnStyle) {
    GUIConsole::Init();
    DevelopReplayManager::Init(true);
    engine::Engine::RunFrames(5, 0.125f);
    const auto* box = engine::GUI::FindControl("Box", "FPS：8");
    ASSERT_NE(box, nullptr);
    // The box gets a style of its own, because these values written into the shared skin would
    // alter other boxes as well.
    EXPECT_EQ(box->style.fontSize, 20);
    EXPECT_TRUE(box->style.richText);
    EXPECT_EQ(box->style.alignment, engine::TextAnchor::UpperLeft);
    EXPECT_EQ(engine::GUI::skin.box.fontSize, 0);  // the skin's own box is untouched
}

TEST_F(ConsoleTest, LongTipScrollsInItsWindow) {
    GUIConsole::Init();
    std::string tip;
    for (int i = 0; i < 200; ++i) tip += "tip line " + std::to_string(i) + "\n";
    // showGUI is not set here: tips are drawn even while the console itself is hidden.
    GUIUtil::ShowTips(tip);
    engine::Engine::RunFrame(0.016f);
    // The lookup uses the whole text, so the tip has to be one label and must not be split into
    // pages.
    const auto* label = engine::GUI::FindControl("Label", tip);
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->scrollView, 0);
    // A label taller than half the screen shows that its height follows the text, which is what
    // gives the view something to scroll.
    EXPECT_GT(label->rect.height, static_cast<float>(engine::Screen::height) / 2);
    engine::GUI::ScrollBy(engine::Vector2{0, 100});
    engine::Engine::RunFrame(0.016f);
    EXPECT_FLOAT_EQ(GUIUtil::TipsScrollPos.y, 100);
    EXPECT_NE(engine::GUI::FindControl("Button", "OK"), nullptr);
}

TEST_F(ConsoleTest, TipsStackAndCloseWithOk) {
    GUIConsole::Init();
    GUIUtil::ShowTips("first");
    // Tips may come from another thread. The join makes sure that "second" is queued after "first"
    // and before the frame draws them.
    std::thread([] { GUIUtil::ShowTips("second"); }).join();
    engine::Engine::RunFrame(0.016f);
    const auto* w0 = engine::GUI::FindControl("Window", "TipsWindow");
    ASSERT_NE(w0, nullptr);
    EXPECT_EQ(w0->id, 1000);
    EXPECT_NE(engine::GUI::FindControl("Label", "second"), nullptr);
    const float sw = static_cast<float>(engine::Screen::width), sh = static_cast<float>(engine::Screen::height);
    // Each index moves a tip 50 further from the base corner at sw / 2 - sw / 4. Index 6 thus
    // begins at 300 + sw / 4, from which the wrap takes sw / 2.
    EXPECT_EQ(GUIUtil::GetTipPos(1).x, 50 + sw / 2 - sw / 4);
    EXPECT_EQ(GUIUtil::GetTipPos(1).y, 50 + sh / 2 - sh / 4);
    // Cascades wrap back by half a screen once past the edge.
    EXPECT_EQ(GUIUtil::GetTipPos(6).x, 300 + sw / 4 - sw / 2);

    // Both tips have an OK button, yet one press closes one tip, the older.
    engine::GUI::PressButton("OK");
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(GUIUtil::Tips(), std::vector<std::string>{"second"});
    engine::GUI::PressButton("OK");
    engine::Engine::RunFrame(0.016f);
    EXPECT_TRUE(GUIUtil::Tips().empty());
    // The last tip was removed during the previous pass, so another frame is needed for a pass
    // without its window.
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(engine::GUI::FindControl("Window", "TipsWindow"), nullptr);
}

TEST_F(ConsoleTest, SafeTextAreaPagesLongTexts) {
    // SafeTextArea draws controls and so has to be called from a GUI pass; this component provides
    // one. Setting missing passes null in place of the text.
    struct Probe : engine::Behaviour {
        std::string text;
        bool missing = false;
        void OnGUI() override {
            GUIUtil::SafeTextArea(missing ? nullptr : &text, engine::Rect{0, 0, 1000, 1000});
        }
    };
    auto* probe = engine::GameObject::Create("probe")->AddComponent<Probe>();
    // The first page takes exactly 15000 characters, which leaves the last two for page two. One
    // of them takes several bytes in UTF-8, so a cut inside it would garble the second page.
    probe->text = std::string(15000, 'a') + "中b";
    engine::Engine::RunFrame(0.016f);
    EXPECT_NE(engine::GUI::FindControl("Label", "第1页 共2页"), nullptr);
    EXPECT_TRUE(button("下一页"));
    engine::GUI::PressButton("末页");
    // The first frame handles the press and the second draws the page it selected.
    engine::Engine::RunFrame(0.016f);
    engine::Engine::RunFrame(0.016f);
    EXPECT_NE(engine::GUI::FindControl("TextArea", "中b"), nullptr);
    EXPECT_NE(engine::GUI::FindControl("Label", "第2页 共2页"), nullptr);

    probe->text.clear();  // the page is beyond the text: back to the first
    engine::Engine::RunFrame(0.016f);
    EXPECT_NE(engine::GUI::FindControl("Label", "第1页 共0页"), nullptr);
    // A null text differs from an empty one: the empty text still gets its page label, while null
    // leaves out the paging buttons.
    probe->missing = true;
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(engine::GUI::FindControl("Button", "首页"), nullptr);
}
