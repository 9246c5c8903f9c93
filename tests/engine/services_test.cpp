/*
 * Checks the services around the scene loop: type lookup by name, logging, saved preferences,
 * atomic file writes and the immediate-mode GUI. They are reached through static calls and free
 * functions, so there is no fixture, and the tests judge them by return values, files on disk or
 * the lines a LogCapture has collected. Where work is handed to the main thread or a GUI pass is
 * needed, the test runs a frame itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/GUI.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/TypeRegistry.h"
#include "support/ErrorOf.h"
#include "support/LogCapture.h"

namespace {

// The gap between 1 and 5 leaves numbers without a name, which the enum test uses.
enum class Colour { Red = 0, Green = 1, Blue = 5 };
MUSEUM_REGISTER_ENUM(Colour, {{"Red", 0}, {"Green", 1}, {"Blue", 5}});

struct BaseThing {
    virtual ~BaseThing() = default;
    virtual int Id() const { return 1; }
};
// Has a vtable and data of its own, so BaseThing, as the second base, cannot start at the address
// of the DerivedThing.
struct Mixin {
    virtual ~Mixin() = default;
    int pad = 42;
};
struct DerivedThing : Mixin, BaseThing {
    int Id() const override { return 2; }
};
struct Unrelated {};
MUSEUM_REGISTER_TYPE(BaseThing, void);
MUSEUM_REGISTER_TYPE(DerivedThing, BaseThing);
MUSEUM_REGISTER_TYPE(Unrelated, void);

}  // namespace

TEST(TypeRegistry, CreatesOnlyRegisteredDerivedTypes) {
    auto d = engine::TypeRegistry::CreateAs<BaseThing>("DerivedThing");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Id(), 2);  // the base pointer is adjusted past the first base
    // A registered class with the wrong base is answered with null, just like an unknown name on
    // the next line.
    EXPECT_EQ(engine::TypeRegistry::CreateAs<BaseThing>("Unrelated"), nullptr);
    EXPECT_EQ(engine::TypeRegistry::CreateAs<BaseThing>("NoSuchType"), nullptr);
    // The short and the qualified name lead to the same entry.
    EXPECT_EQ(engine::TypeRegistry::Find("Behaviour")->fullName, "engine::Behaviour");
    EXPECT_EQ(engine::TypeRegistry::Find("engine::Behaviour"), engine::TypeRegistry::Find("Behaviour"));
}

TEST(TypeRegistry, EnumerationNamesAndParsing) {
    EXPECT_EQ(engine::TypeRegistry::EnumName(Colour::Blue), "Blue");
    // 3 falls into the gap, so the number itself comes back as text.
    EXPECT_EQ(engine::TypeRegistry::EnumName(static_cast<Colour>(3)), "3");
    EXPECT_EQ(engine::TypeRegistry::EnumParse<Colour>("Green"), Colour::Green);
    // Parsing also accepts the number as text, but names are case-sensitive and an empty string
    // gives no value.
    EXPECT_EQ(engine::TypeRegistry::EnumParse<Colour>("5"), Colour::Blue);
    EXPECT_FALSE(engine::TypeRegistry::EnumParse<Colour>("green").has_value());
    EXPECT_FALSE(engine::TypeRegistry::EnumParse<Colour>("").has_value());
}

TEST(Log, SwitchSilencesEverythingAndThreadedListenersSeeOtherThreads) {
    testsupport::LogCapture logs;
    int threaded = 0;
    int token = 0;
    engine::Debug::AddThreadedListener(
        engine::Debug::LogCallback::Bind(&token, [&](const std::string&, const std::string&, engine::LogType) { ++threaded; }));
    engine::Debug::SetLogEnabled(false);
    engine::Debug::LogError("hidden");
    engine::Debug::SetLogEnabled(true);
    std::thread([] { engine::Debug::LogWarning("from worker"); }).join();
    // The listener has run by the time join returns, with no frame in between. The count is 1
    // because the line logged while the switch was off never reached it.
    EXPECT_EQ(threaded, 1);
    EXPECT_FALSE(logs.Contains("from worker"));  // main-thread listeners get it in the next frame
    engine::Engine::RunFrame(0.016f);
    EXPECT_TRUE(logs.Contains("from worker"));
    EXPECT_FALSE(logs.Contains("hidden"));
    // The listener captures a local by reference, so it has to go before the function returns. An
    // empty lambda will do here because the token is what the two bindings share.
    engine::Debug::RemoveThreadedListener(engine::Debug::LogCallback::Bind(&token, [](auto&&...) {}));
}

TEST(Log, AThrowingListenerNeitherStopsTheOthersNorLogsAgain) {
    int mainToken = 0, threadedToken = 0;
    int thrown = 0;
    const auto mainThrower = engine::Debug::LogCallback::Bind(
        &mainToken, [&](const std::string&, const std::string&, engine::LogType) {
            ++thrown;
            throw std::runtime_error("listener broke");
        });
    // Throws an int, which a handler for std::exception alone would let through.
    const auto threadedThrower = engine::Debug::LogCallback::Bind(
        &threadedToken, [&](const std::string&, const std::string&, engine::LogType) {
            ++thrown;
            throw 7;
        });
    engine::Debug::AddMainThreadListener(mainThrower);
    engine::Debug::AddThreadedListener(threadedThrower);
    {
        testsupport::LogCapture logs;  // listens after both throwers
        engine::Debug::LogWarning("on main");
        std::thread([] { engine::Debug::LogWarning("from worker"); }).join();
        engine::Engine::RunFrame(0.016f);  // hands the worker's line to the main-thread listeners
        // Exactly two lines: reporting a listener's failure through the log would add more. The
        // assertion is fatal because the next lines index the vector.
        ASSERT_EQ(logs.lines().size(), 2u);
        EXPECT_EQ(logs.lines()[0].text, "on main");
        EXPECT_EQ(logs.lines()[1].text, "from worker");
    }
    engine::Debug::RemoveMainThreadListener(mainThrower);
    engine::Debug::RemoveThreadedListener(threadedThrower);
    EXPECT_EQ(thrown, 4);  // each thrower saw both lines
}

TEST(Log, ExceptionTextIncludesCauses) {
    try {
        testsupport::ThrowNested("outer", "inner cause");
    } catch (const std::exception& e) {
        // Nested exceptions are joined by line breaks, outermost first.
        EXPECT_EQ(engine::ExceptionFullText(e), "outer\ninner cause");
    }
}

TEST(PlayerPrefs, PersistsTypedValuesAcrossReload) {
    engine::PlayerPrefs::SetInt("i", 7);
    engine::PlayerPrefs::SetFloat("f", 1.5f);
    engine::PlayerPrefs::SetString("s", "文物");
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    // Makes the reads below depend on what Save wrote rather than on the values just set.
    engine::PlayerPrefs::Reload();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("i"), 7);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("f"), 1.5f);
    EXPECT_EQ(engine::PlayerPrefs::GetString("s"), "文物");
    EXPECT_EQ(engine::PlayerPrefs::GetString("i", "dflt"), "dflt");  // wrong type answers the default
    engine::PlayerPrefs::DeleteKey("i");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("i"));
}

TEST(PlayerPrefs, CorruptFileIsMovedAsideNotLost) {
    // An ofstream does not create missing directories, so the folder has to exist first.
    std::filesystem::create_directories(engine::Application::persistentDataPath());
    {
        // The stream is a temporary, closed at the end of this statement, so the broken text is on
        // disk before Reload.
        std::ofstream(engine::PlayerPrefs::FilePath()) << "{not json";
    }
    engine::PlayerPrefs::Reload();
    // Capture starts after Reload and still sees the error, so the file is read only on first
    // access, here by HasKey.
    testsupport::LogCapture logs;
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("x"));
    EXPECT_EQ(logs.Errors().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(engine::PlayerPrefs::FilePath() + ".bad-1"));
}

TEST(FileIO, FailedAtomicWriteKeepsTheOldFile) {
    std::string dir = engine::Application::root();
    std::filesystem::create_directories(dir);
    std::string path = dir + "/value.txt";
    ASSERT_TRUE(engine::WriteFileAtomic(path, "old"));
    // A directory in the way of the rename makes the write fail.
    std::string blocked = dir + "/blocked";
    // The content inside matters: a rename cannot replace a directory that is not empty.
    std::filesystem::create_directories(blocked + "/inside");
    EXPECT_FALSE(engine::WriteFileAtomic(blocked, "new"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_EQ(engine::ReadWholeFile(path).value(), "old");
    ASSERT_TRUE(engine::WriteFileAtomic(path, "new"));
    EXPECT_EQ(engine::ReadWholeFile(path).value(), "new");
}

TEST(GUI, RecordsEachPassAndPressesButtonsByLabel) {
    // OnGUI both draws and takes input: Button returns true in the pass that uses up a press, and
    // the count goes up there.
    struct Menu : engine::Behaviour {
        int pressed = 0;
        void OnGUI() override {
            engine::GUI::color = engine::Color{1, 1, 1, 0.5f};
            engine::GUI::Label(engine::Rect{0, 0, 100, 20}, "title");
            if (engine::GUI::Button(engine::Rect{0, 20, 100, 20}, "Go")) ++pressed;
        }
    };
    auto* m = engine::GameObject::Create("menu")->AddComponent<Menu>();
    engine::Engine::RunFrame(0.016f);
    ASSERT_EQ(engine::GUI::LastPass().size(), 2u);
    // The colour set before the call is recorded with the control.
    EXPECT_EQ(engine::GUI::FindControl("Label", "title")->color.a, 0.5f);
    engine::GUI::PressButton("Go");
    // The press takes effect in a later pass, not inside PressButton. The second frame shows that
    // it is used once and does not repeat.
    engine::Engine::RunFrame(0.016f);
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(m->pressed, 1);
}
