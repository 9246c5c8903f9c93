/*
 * Drives a PlaySession with text commands against two small windows built from JSON nodes, and
 * checks what it prints, which errors it gives and what the windows did. Commands go in one at a
 * time through Execute, or as a stream through Run, which either stops at a failure or reads on.
 * The fixture opens the counter window before each test; its tap count shows whether a tap really
 * reached a handler. Output and error text gather in two string streams for the length of a test.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "client/PlaySession.h"
#include "client/ScreenText.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "ui/UiFixture.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

using namespace uifw;

namespace {

// A counter window: "Button_Count" counts taps into "Text_Count",
// "Button_Cover" opens the popup that covers it, "Button_Later" writes
// "later" one second after its tap.
class PlayCountWindow : public UIWindowBase {
public:
    // Tests read this directly: a tap that was blocked or failed must leave it unchanged.
    int m_count = 0;
    void OnOpen() override {
        AddOnClickListener("Button_Count", InputEventHandle<InputUIOnClickEvent>::Bind(this, &PlayCountWindow::OnCount));
        AddOnClickListener("Button_Cover", InputEventHandle<InputUIOnClickEvent>::Bind(this, &PlayCountWindow::OnCover));
        AddOnClickListener("Button_Later", InputEventHandle<InputUIOnClickEvent>::Bind(this, &PlayCountWindow::OnLater));
        SetText("Text_Count", "0");
    }
    void OnCount(InputUIOnClickEvent&) { SetText("Text_Count", std::to_string(++m_count)); }
    void OnCover(InputUIOnClickEvent&) { UIManager::OpenUIWindow("PlayPopup"); }
    void OnLater(InputUIOnClickEvent&) { StartCoroutine(Later()); }
    // Resumes on the game clock, so the text changes only once frames have run for a second; the
    // wait command supplies them.
    engine::Routine Later() {
        co_await engine::WaitForSeconds{1};
        SetText("Text_Count", "later");
    }
};

// A popup over the whole screen with a close button.
class PlayPopup : public UIWindowBase {
public:
    void OnOpen() override {
        AddOnClickListener("Button_Close", InputEventHandle<InputUIOnClickEvent>::Bind(this, &PlayPopup::OnClose_));
    }
    void OnClose_(InputUIOnClickEvent&) { UIManager::CloseUIWindow(this, false); }
};

}  // namespace

// Windows are opened by name, as in OpenUIWindow("PlayPopup"), so both classes are registered
// under the names that the fixture's JSON uses.
MUSEUM_REGISTER_TYPE(PlayCountWindow, UIWindowBase);
MUSEUM_REGISTER_TYPE(PlayPopup, UIWindowBase);

namespace {

// The label is no raycast target, so a pointer over it hits what lies behind: a tap on a button's
// label presses the button, and a tap on Text_Row lands on Content.
json LabelNode(const std::string& name, const std::string& text) {
    return Node(name, {Stretch(), C("Text", {{"m_text", text}, {"m_raycastTarget", false}})});
}
json LabelledButton(const std::string& name, float x, float y, const std::string& label) {
    return Node(name, {Rt(x, y, 200, 100), C("Image", {{"m_sprite", "btn"}}), C("Button")}, {LabelNode("Text", label)});
}

// Holds the counter window, open and uncovered, and a session writing to m_out and m_err. The
// popup is only defined here; a test opens it by tapping Button_Cover.
class Play : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The content is 1000 high in a list 200 high, which leaves it plenty to scroll. Its Image
        // takes the pointer, so Content is the object named when a tap on the row finds no
        // handler.
        json content = Node("Content", {Rt(0, 0, 400, 1000), C("Image")}, {LabelNode("Text_Row", "row")});
        // The buttons are 100 high and 200 apart, so they don't overlap and each can be tapped on
        // its own. The list is Unrestricted, so its content is not pulled back to the edges after
        // a drag. The names at the end include those that OnOpen binds.
        Add("PlayCountWindow",
            Window("PlayCountWindow", "PlayCountWindow", "Normal",
                   {Node("Text_Count", {Rt(0, 600, 300, 100), C("Text")}),
                    LabelledButton("Button_Count", 0, 0, "Count"), LabelledButton("Button_Cover", 0, -200, "Cover"),
                    LabelledButton("Button_Later", 0, -400, "Later"),
                    Node("List", {Rt(0, 300, 400, 200), C("Image"), C("RectMask2D"),
                                  C("ScrollRect", {{"m_content", "Content"}, {"m_horizontal", false},
                                                   {"m_movementType", "Unrestricted"}})},
                         {content})},
                   {"Text_Count", "Button_Count", "Button_Cover", "Button_Later"}));
        // Mask stretches over the whole popup and takes the pointer from the window below.
        // Button_Close comes after it, so it is drawn on top and can still be tapped.
        Add("PlayPopup", Window("PlayPopup", "PlayPopup", "PopUp",
                                {Node("Mask", {Stretch(), C("Image")}), LabelledButton("Button_Close", 300, 800, "Close")},
                                {"Button_Close"}));
        // The window definitions must be added before the reload, and the manager set up before
        // the first window opens. If the open fails, the assertion in SetUp keeps the test body
        // from running with a null window.
        Reload();
        UIManager::Init();
        m_window = dynamic_cast<PlayCountWindow*>(UIManager::OpenUIWindow("PlayCountWindow"));
        ASSERT_NE(m_window, nullptr);
    }
    // Runs the text as a script: commands are echoed and the first failure ends it. The result is
    // everything in m_out so far, including output from earlier commands of the same test.
    std::string Run(const std::string& script, int expectedStatus) {
        std::istringstream in(script);
        EXPECT_EQ(m_session.Run(in, true), expectedStatus) << m_err.str();
        return m_out.str();
    }

    PlayCountWindow* m_window = nullptr;
    // Declared before m_session because members are initialised in declaration order and the
    // session takes both streams in its constructor.
    std::ostringstream m_out, m_err;
    PlaySession m_session{m_out, m_err};
};

TEST_F(Play, ShowPrintsTheStatusAndEachWindowsVisibleTreeWithTapPaths) {
    // Execute alone prints no echo, so the output is just the tree. Indentation follows the
    // nesting, and the path in brackets is the one to give to tap; plain labels carry none.
    EXPECT_EQ(m_session.Execute("show"), PlaySession::Outcome::Ok);
    EXPECT_EQ(m_out.str(),
              "status: (none)\n"
              "PlayCountWindow\n"
              "  Text_Count \"0\"\n"
              "  Button_Count  [button, sprite btn: PlayCountWindow/Button_Count]\n"
              "    Text \"Count\"\n"
              "  Button_Cover  [button, sprite btn: PlayCountWindow/Button_Cover]\n"
              "    Text \"Cover\"\n"
              "  Button_Later  [button, sprite btn: PlayCountWindow/Button_Later]\n"
              "    Text \"Later\"\n"
              "  List  [scroll: PlayCountWindow/List]\n"
              "    Content\n"
              "      Text_Row \"row\"\n");
}

TEST_F(Play, TapsGoThroughTheRaycastAndWhatCoversAButtonTakesThePointer) {
    EXPECT_EQ(m_session.Execute("tap PlayCountWindow/Button_Count"), PlaySession::Outcome::Ok);
    EXPECT_EQ(m_session.Execute("tap PlayCountWindow/Button_Count/Text"), PlaySession::Outcome::Ok);  // its label
    EXPECT_EQ(m_window->m_count, 2);
    // Text_Count is the window's first child, so its text comes first.
    EXPECT_EQ(ScreenText::VisibleTexts().front(), "2");

    EXPECT_EQ(m_session.Execute("tap PlayCountWindow/Button_Cover"), PlaySession::Outcome::Ok);
    EXPECT_EQ(ScreenText::OpenWindowNames(), (std::vector<std::string>{"PlayCountWindow", "PlayPopup"}));
    // A covered button is still listed with its path, but marked, so a reader can tell that a tap
    // there would fail.
    EXPECT_NE(ScreenText::PrintWindow("PlayCountWindow")
                  .find("Button_Count  [button, covered, sprite btn: PlayCountWindow/Button_Count]\n"),
              std::string::npos)
        << ScreenText::PrintWindow("PlayCountWindow");
    EXPECT_EQ(m_session.Execute("tap PlayCountWindow/Button_Count"), PlaySession::Outcome::Failed);
    // The error names the object that took the pointer by its full scene path, whereas the command
    // uses a path starting at the window.
    EXPECT_EQ(m_session.LastError(), "tap PlayCountWindow/Button_Count: covered: UIManager/Canvas/PopUp/PlayPopup/Mask");
    EXPECT_EQ(m_window->m_count, 2);

    EXPECT_EQ(m_session.Execute("tap PlayPopup/Button_Close"), PlaySession::Outcome::Ok);
    EXPECT_EQ(ScreenText::OpenWindowNames(), std::vector<std::string>{"PlayCountWindow"});
    EXPECT_EQ(m_session.Execute("tap PlayCountWindow/Button_Count"), PlaySession::Outcome::Ok);
    EXPECT_EQ(m_window->m_count, 3);
}

TEST_F(Play, AFailedTapNamesThePathAndWhatWasThere) {
    // An unknown name below an open window lists that window's children; an unknown window lists
    // the open ones. Numbers must be finite and fit a float, whose limit is about 3.4e38: 1e300
    // and -3.5e38 are too large, and nan and inf are refused, all with the same message as a
    // missing argument.
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"tap PlayCountWindow/Nope", "tap PlayCountWindow/Nope: no such object; PlayCountWindow holds Text_Count, "
                                     "Button_Count, Button_Cover, Button_Later, List"},
        {"tap MailWindow/Button_Close", "tap MailWindow/Button_Close: no such object; open windows: PlayCountWindow"},
        {"tap PlayCountWindow/Text_Count", "tap PlayCountWindow/Text_Count: nothing handles a tap there: "
                                           "UIManager/Canvas/Normal/PlayCountWindow/Text_Count"},
        {"tap PlayCountWindow/List/Content/Text_Row", "tap PlayCountWindow/List/Content/Text_Row: nothing handles a "
                                                      "tap there: UIManager/Canvas/Normal/PlayCountWindow/List/Content"},
        {"tap", "tap needs a path"},
        {"jump PlayCountWindow", "unknown command jump (show, tap, drag, scroll, wait, quit)"},
        {"wait soon", "wait needs a number of seconds"},
        {"drag PlayCountWindow/List 5", "drag needs a path, DX and DY"},
        {"drag PlayCountWindow/List 0 1e300", "drag needs a path, DX and DY"},
        {"drag PlayCountWindow/List -3.5e38 0", "drag needs a path, DX and DY"},
        {"scroll PlayCountWindow/List nan", "scroll needs a path and DY (or DX DY)"},
        {"scroll PlayCountWindow/List inf", "scroll needs a path and DY (or DX DY)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_session.Execute(c.line), PlaySession::Outcome::Failed) << c.line;
        EXPECT_EQ(m_session.LastError(), c.error);
    }
    // None of the failed commands may have pressed the button on the way.
    EXPECT_EQ(m_window->m_count, 0);
}

TEST_F(Play, AScriptEchoesItsCommandsAndStopsAtTheFirstFailureWithItsLine) {
    const std::string out = Run(
        "# count twice\n"
        "tap PlayCountWindow/Button_Count\n"
        "\n"
        "tap PlayCountWindow/Button_Count\n"
        "tap PlayCountWindow/Button_Gone\n"
        "tap PlayCountWindow/Button_Count\n",
        1);
    // The comment and the blank line are not echoed. The failing command is, since the echo comes
    // before the command runs.
    EXPECT_EQ(out, "> tap PlayCountWindow/Button_Count\n> tap PlayCountWindow/Button_Count\n"
                   "> tap PlayCountWindow/Button_Gone\n");
    // Two taps ran before the failure; the one after it did not, or this would be 3.
    EXPECT_EQ(m_window->m_count, 2);
    EXPECT_EQ(m_err.str().rfind("museum: line 5: tap PlayCountWindow/Button_Gone: no such object", 0), 0u)
        << m_err.str();
}

TEST_F(Play, QuitEndsAScriptAndWaitRunsTheGameClock) {
    const float before = engine::Time::time;
    // The first show comes before the second has passed and the next one after it. The last tap
    // would fail with status 1 if it were reached, so status 0 also shows that quit ended the
    // script.
    Run("tap PlayCountWindow/Button_Later\nshow\nwait 1\nshow\nquit\ntap PlayCountWindow/Button_Gone\n", 0);
    EXPECT_GE(engine::Time::time - before, 1.0f);
    const std::string out = m_out.str();
    const size_t firstShow = out.find("Text_Count \"0\"");
    const size_t secondShow = out.find("Text_Count \"later\"");
    ASSERT_NE(firstShow, std::string::npos) << out;
    ASSERT_NE(secondShow, std::string::npos) << out;
    EXPECT_LT(firstShow, secondShow);
    EXPECT_EQ(out.find("Button_Gone"), std::string::npos);  // after quit nothing runs
}

TEST_F(Play, DragAndScrollMoveAListThroughTheToolkit) {
    // Resolve takes the same kind of path as tap; a missing object or one of another type leaves a
    // null pointer, caught below.
    auto* content = dynamic_cast<engine::RectTransform*>(
        ScreenText::Resolve("PlayCountWindow/List/Content"));
    ASSERT_NE(content, nullptr);
    const float y0 = content->m_anchoredPosition.y;
    EXPECT_EQ(m_session.Execute("drag PlayCountWindow/List 0 150"), PlaySession::Outcome::Ok) << m_session.LastError();
    const float y1 = content->m_anchoredPosition.y;
    // A positive DY moves the content up. The bound is looser than the 150 asked for, so the exact
    // distance is not fixed here.
    EXPECT_GT(y1, y0 + 100);
    EXPECT_EQ(m_session.Execute("scroll PlayCountWindow/List -2"), PlaySession::Outcome::Ok) << m_session.LastError();
    EXPECT_NE(content->m_anchoredPosition.y, y1);
}

}  // namespace

TEST_F(Play, InteractivePlayReportsAFailureAndReadsOn) {
    std::istringstream in("tap PlayCountWindow/Nope\ntap PlayCountWindow/Button_Count\nquit\n");
    // With false the session reads on after a failure, and a run ended by quit returns 0 although
    // its first command failed. In script mode the same tap would end the run with 1.
    EXPECT_EQ(m_session.Run(in, false), 0);
    EXPECT_EQ(m_window->m_count, 1);
    EXPECT_EQ(m_err.str().rfind("museum: line 1: tap PlayCountWindow/Nope: no such object", 0), 0u) << m_err.str();
    EXPECT_EQ(m_out.str(), "");  // no echo when a person types
}
