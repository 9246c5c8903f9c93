// The developer command windows through taps: presets with the player's id,
// what the game server receives, the refused commands, the log, and Release.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ExcavationFixture.h"
#include "app/ApplicationManager.h"
#include "engine/ui/InputField.h"
#include "game/screens/GMInputWindow.h"
#include "game/screens/GMWindow.h"
#include "support/SourceTree.h"

using namespace screenstest;

namespace {

class GMWindowTest : public ExcavationFixture {
protected:
    // Looked up anew on each call; the input window must have been opened before, as the result of
    // GetUI is used unchecked.
    engine::InputField* Field() { return UIManager::GetUI("GMInputWindow")->GetInputField("InputField_Info"); }
    // Sends a marker through the window and waits for it: every command tapped
    // before it has arrived by then.
    std::vector<std::string> CommandsUntilMarker() {
        Field()->SetText("marker");
        Tap("PopUp/GMInputWindow/Button_Send");
        // Waits for the marker to be the last command received, not just for a count, so the
        // number of commands before it need not be known.
        EXPECT_TRUE(PumpUntil([&] {
            auto r = Received("cGMCommand");
            return !r.empty() && r.back() == "cGMCommand marker";
        }));
        auto r = Received("cGMCommand");
        // Takes the marker off again, leaving just the commands under test.
        r.pop_back();
        return r;
    }
};

void SetMode(AppMode mode) {
    engine::GameObject* go = engine::GameObject::Create("ApplicationManager");
    go->SetActive(false);  // its start-up sequence must not run
    auto* manager = go->AddComponent<ApplicationManager>();
    manager->m_AppMode = mode;
    // Registered by hand as the instance, so that code asking for the current manager reads this
    // mode.
    ApplicationManager::SetInstance(manager);
}

}  // namespace

TEST_F(GMWindowTest, PresetsFillTheFieldAndSendTwiceSendsTwice) {
    SignIn();
    // The presets end in the player's id, which is read here once the sign-in is complete.
    const std::string id = std::to_string(account->PlayerId);
    GMWindow::Open();
    ASSERT_NE(Open("GMWindow"), nullptr);
    ASSERT_NE(Tap("PopUp/GMWindow/Button_Gold"), nullptr);
    ASSERT_NE(Open("GMInputWindow"), nullptr);
    EXPECT_EQ(Field()->text(), "1 1 " + id);
    // Drops what the sign-in logged, so the checks below see only records from the sends on.
    log->Clear();
    Tap("PopUp/GMInputWindow/Button_Send");
    Tap("PopUp/GMInputWindow/Button_Send");
    EXPECT_NE(Open("GMInputWindow"), nullptr);  // stays open
    EXPECT_EQ(CommandsUntilMarker(), (std::vector<std::string>{"cGMCommand 1 1 " + id, "cGMCommand 1 1 " + id}));
    EXPECT_TRUE(log->Contains("GM command sent"));
    // The id is part of both commands, so its absence shows that the log notes the sending without
    // the command's text.
    EXPECT_FALSE(log->Contains(id));

    Tap("PopUp/GMInputWindow/Button_Close");
    EXPECT_EQ(Open("GMInputWindow"), nullptr);
    Tap("PopUp/GMWindow/Button_Relic");
    EXPECT_EQ(Field()->text(), "2101 1 " + id);
    Tap("PopUp/GMInputWindow/Button_Close");
    Tap("PopUp/GMWindow/Button_Close");
    EXPECT_EQ(Open("GMWindow"), nullptr);
}

TEST_F(GMWindowTest, EmptyOverlongAndControlCharacterCommandsAreNotSent) {
    SignIn();
    GMWindow::Open();
    Tap("PopUp/GMWindow/Button_Gold");
    // Nothing at all, one byte past the limit, and a short text ending in the DEL character.
    const std::string cases[] = {"", std::string(GMInputWindow::c_maxCommandLength + 1, '9'), std::string("1\x7F")};
    for (const std::string& c : cases) {
        Field()->SetTextWithoutNotify(c);
        // The field's own limit is lifted and the text set again, so the overlong case reaches the
        // window's check at full length instead of being cut by the field.
        UIManager::GetUI("GMInputWindow")->GetInputField("InputField_Info")->SetCharacterLimit(0);
        Field()->SetTextWithoutNotify(c);
        Tap("PopUp/GMInputWindow/Button_Send");
    }
    // The marker goes through the same button after the three cases, so an empty list means they
    // were refused, not merely late.
    EXPECT_EQ(CommandsUntilMarker(), std::vector<std::string>{});
    EXPECT_TRUE(log->Contains("GM command refused: longer than 256 bytes"));
    EXPECT_TRUE(log->Contains("GM command refused: holds a control character"));
}

// CheckCommand returns the reason for a refusal, and an empty string means accepted. The limit
// itself passes and one byte more fails. The explicit length of 3 keeps the zero byte inside
// "a\0b", and the Chinese text shows that UTF-8 bytes above 0x7F are not taken for control
// characters.
TEST(GMInputWindowCheck, RefusesOverlongTextAndControlCharacters) {
    const struct {
        std::string command;
        bool refused;
    } cases[] = {{std::string(GMInputWindow::c_maxCommandLength, 'x'), false},
                 {std::string(GMInputWindow::c_maxCommandLength + 1, 'x'), true},
                 {"1 1 2\n_login  7", true}, {"a\rb", true}, {"a\tb", true}, {std::string("a\0b", 3), true},
                 {"\x1B[2J", true}, {"a\x7F", true}, {"2101 1 42", false}, {"金币 100", false}};
    for (const auto& c : cases) EXPECT_EQ(!GMInputWindow::CheckCommand(c.command).empty(), c.refused) << c.command;
}

TEST_F(GMWindowTest, ReleaseModeOpensNothing) {
    // Set before any window is opened, so both ways of opening below meet Release mode.
    SetMode(AppMode::Release);
    SignIn();
    GMWindow::Open();
    EXPECT_EQ(Open("GMWindow"), nullptr);
    // Opened by name all the same, it closes itself without listening.
    UIManager::OpenUIWindow("GMInputWindow");
    EXPECT_EQ(Open("GMInputWindow"), nullptr);
    // Gives a command the chance to go out before the list is checked for being empty.
    Frames(2);
    EXPECT_TRUE(Received("cGMCommand").empty());
}

// A Release package ships the bundle sets: neither names the developer windows.
TEST(GMWindowResources, NoShippedBundleSetHoldsTheDeveloperWindows) {
    // The lambda returns a value, so it can't use ASSERT, which needs a void function. An
    // unreadable file gives an empty text, in which no window name would be found; the EXPECT is
    // what makes that case fail.
    const auto read = [](const std::string& rel) {
        std::ifstream in(testsupport::SourcePath("res/" + rel), std::ios::binary);
        EXPECT_TRUE(in) << rel;
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    for (const char* set : {"HotUpdate/bundles.json", "HotUpdate/server.json"}) {
        const nlohmann::json description = nlohmann::json::parse(read(set));
        ASSERT_TRUE(description.at("bundles").is_array()) << set;
        for (const auto& bundle : description.at("bundles"))
            for (const auto& file : bundle.at("files")) {
                // The folder is tested as a prefix, but the window names anywhere in the path, so
                // a copy in another folder is caught as well.
                const std::string path = file.get<std::string>();
                EXPECT_NE(path.rfind("UI/Develop/", 0), 0u) << set << " ships " << path;
                EXPECT_EQ(path.find("GMWindow"), std::string::npos) << set << " ships " << path;
                EXPECT_EQ(path.find("GMInputWindow"), std::string::npos) << set << " ships " << path;
            }
    }
    // Manifest lines hold a lower-case name, a tab and the path, as the last check shows, hence
    // the lower-case searches here.
    const std::string manifest = read("HotUpdate/ResourcesManifest.txt");
    EXPECT_EQ(manifest.find("UI/Develop/"), std::string::npos);
    EXPECT_EQ(manifest.find("gmwindow"), std::string::npos);
    EXPECT_EQ(manifest.find("gminputwindow"), std::string::npos);
    // The development runs' built-in folder still holds them.
    EXPECT_NE(read("ResourcesManifest.txt").find("gmwindow\tUI/Develop/GMWindow.template"), std::string::npos);
}
