/*
 * Pins how the path helpers build, cut and check path text. The folder tests set static fields of
 * Application first, because the results depend on the platform and the resources folder at the
 * moment of the call. Names that would climb out of their folder are refused with empty text and a
 * logged error, a rule decided by IsSafeRelativePath-style counting of folders. The remaining
 * tests run tables of inputs through plain text functions, which differ in how they treat
 * backslashes, closing slashes and dots.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FileTool.h"
#include "app/PathTool.h"
#include "app/PathUtils.h"
#include "app/StringExtends.h"
#include "engine/Application.h"
#include "support/LogCapture.h"

namespace {

const std::string& Root() { return engine::Application::root(); }

TEST(PathTool, RootFoldersOfEachLocation) {
    engine::Application::builtinResourcesPath = "res";
    // This location uses the configured folder as it stands, without the root in front, and adds
    // the closing slash.
    EXPECT_EQ(PathTool::GetPath(ResLoadLocation::Resource), "res/");
    EXPECT_EQ(PathTool::GetPath(ResLoadLocation::Streaming), Root() + "/streaming/");
    EXPECT_EQ(PathTool::GetPath(ResLoadLocation::Persistent), Root() + "/persistent/");
    EXPECT_EQ(PathTool::GetPath(ResLoadLocation::Catch), Root() + "/cache/");
    EXPECT_EQ(PathTool::GetAssetsBundlePersistentPath(), Root() + "/persistent/Resources/");
}

TEST(PathTool, PackageLocationsOnAPhoneAddressTheAssetsInsideThePackage) {
    // On this platform both package locations resolve to the same folder inside the package file,
    // while the persistent folder stays outside it.
    engine::Application::platform = engine::RuntimePlatform::Android;
    EXPECT_EQ(PathTool::GetPath(ResLoadLocation::Resource), Root() + "/data!assets/");
    EXPECT_EQ(PathTool::GetPath(ResLoadLocation::Streaming), Root() + "/data!assets/");
    EXPECT_EQ(PathTool::GetPath(ResLoadLocation::Persistent), Root() + "/persistent/");
    // The platform is static and outlives the test, so it is set back for the tests that run
    // later.
    engine::Application::platform = engine::RuntimePlatform::LinuxPlayer;
}

TEST(PathTool, UnknownLocationLogsTypeError) {
    testsupport::LogCapture log;
    // A value outside the enum gives empty text, and the log names its number.
    EXPECT_EQ(PathTool::GetPath(static_cast<ResLoadLocation>(9)), "");
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Type Error !9"});
}

TEST(PathTool, JoinsNamesOntoFolders) {
    EXPECT_EQ(PathTool::GetRelativelyPath("a/b", "c", "json"), "a/b/c.json");
    // The dot is added even when the extension is empty.
    EXPECT_EQ(PathTool::GetRelativelyPath("a/b", "c", ""), "a/b/c.");
    EXPECT_EQ(PathTool::GetRelativelyPath("Data", "UI/Shop", "txt"), "Data/UI/Shop.txt");
    EXPECT_EQ(PathTool::GetAbsolutePath(ResLoadLocation::Persistent, "Record/a.json"),
              Root() + "/persistent/Record/a.json");
}

TEST(PathTool, NamesThatLeaveTheirFolderAreRefused) {
    testsupport::LogCapture log;
    EXPECT_EQ(PathTool::GetAbsolutePath(ResLoadLocation::Persistent, "../../etc/passwd"), "");
    EXPECT_EQ(PathTool::GetAbsolutePath(ResLoadLocation::Persistent, "/etc/passwd"), "");
    EXPECT_EQ(PathTool::GetRelativelyPath("Record", "../../x", "json"), "");
    // Starting with a safe folder does not help: "a" goes down one level and the two ".." go up
    // two, which ends outside.
    EXPECT_EQ(PathUtils::GetSpecialPath("a/../../b", SpecialPathType::Persistent), "");
    EXPECT_EQ(log.Errors().size(), 4u);
}

TEST(PathTool, SafeRelativePathCases) {
    // What counts is the depth along the way, not just at the end. "a/../b" goes 1, 0, 1 and
    // passes; "a/../../b" goes 1, 0, -1 and fails although "b" follows. Dots inside a name, as in
    // "a..b" or "..a", mean nothing special. A backslash counts as a separator here, and a leading
    // one is refused like a leading slash.
    const std::pair<const char*, bool> cases[] = {
        {"", true},          {"a", true},         {"a/b.txt", true},   {"a/../b", true},    {"./a", true},
        {"a..b", true},      {"..a/b", true},     {"..", false},       {"../a", false},     {"a/../../b", false},
        {"/a", false},       {"\\a", false},      {"..\\a", false},    {"a/./../..", false}, {"a//../b", true},
    };
    for (const auto& [path, safe] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(PathTool::IsSafeRelativePath(path), safe);
    }
}

TEST(PathTool, DirectoryRelativePathDropsTheLeadingFolder) {
    // The result uses forward slashes and keeps its leading slash, a form that GetAbsolutePath
    // refuses as a name.
    EXPECT_EQ(PathTool::GetDirectoryRelativePath("C:\\x", "C:\\x\\a\\b.txt"), "/a/b.txt");
    // Just the leading folder is dropped; the same text further along stays.
    EXPECT_EQ(PathTool::GetDirectoryRelativePath("root/a", "root/a/b/root/a/c"), "/b/root/a/c");
    // A path that does not start with the folder comes back unchanged.
    EXPECT_EQ(PathTool::GetDirectoryRelativePath("other", "root/a"), "root/a");
}

TEST(PathUtils, SpecialPaths) {
    engine::Application::builtinResourcesPath = "res";
    EXPECT_EQ(PathUtils::GetSpecialPath("UI/a.prefab", SpecialPathType::Resources), "res/UI/a.prefab");
    EXPECT_EQ(PathUtils::GetSpecialPath("x.txt", SpecialPathType::Persistent), Root() + "/persistent/x.txt");
    EXPECT_EQ(PathUtils::GetSpecialPath("x.txt", SpecialPathType::StreamingAssets), Root() + "/streaming/x.txt");
    // An unknown type returns the name unchanged and without a folder, whereas PathTool::GetPath
    // answers an unknown location with empty text.
    EXPECT_EQ(PathUtils::GetSpecialPath("x.txt", static_cast<SpecialPathType>(7)), "x.txt");
}

TEST(PathUtils, NameAndExtensionCases) {
    struct Case {
        std::string path, platform, noExtension, fileName;
    };
    // A backslash is an ordinary character to these three functions, so "a\\b.txt" is one file
    // name. CreatePlatformPath merges double slashes and drops a closing one. RemoveExtension cuts
    // at the last dot of the last part, so "a.b/c" keeps its dot and "b.tar.gz" loses ".gz".
    const Case cases[] = {
        {"a/b/c.txt", "a/b/c.txt", "a/b/c", "c.txt"},
        {"a//b/c/", "a/b/c", "a//b/c/", ""},
        {"/a/b", "/a/b", "/a/b", "b"},
        {"a.b/c", "a.b/c", "a.b/c", "c"},
        {"a/b.tar.gz", "a/b.tar.gz", "a/b.tar", "b.tar.gz"},
        {"noext", "noext", "noext", "noext"},
        {"a\\b.txt", "a\\b.txt", "a\\b", "a\\b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathUtils::CreatePlatformPath(c.path), c.platform);
        EXPECT_EQ(PathUtils::RemoveExtension(c.path), c.noExtension);
        EXPECT_EQ(PathUtils::GetFileName(c.path), c.fileName);
    }
}

TEST(PathUtils, CutPathCases) {
    struct Case {
        std::string path, folder;
        // latter picks the part after the folder instead of the part before it; include adds the
        // folder's own name to that part.
        bool latter, include;
        std::string expected;
    };
    // Backslashes come out as slashes, and a path without the folder comes back whole. If the
    // folder occurs twice, the latter part stops at its second occurrence, which gives "a/" in the
    // last row.
    const Case cases[] = {
        {"root/Assets/x/y.txt", "Assets", true, false, "x/y.txt"},
        {"root/Assets/x/y.txt", "Assets", true, true, "Assets/x/y.txt"},
        {"root/Assets/x/y.txt", "Assets", false, false, "root/"},
        {"root/Assets/x/y.txt", "Assets", false, true, "root/Assets"},
        {"root\\Assets\\x\\y.txt", "Assets", true, false, "x/y.txt"},
        {"root/x/y.txt", "Assets", true, false, "root/x/y.txt"},
        {"root/Assets/a/Assets/b", "Assets", true, false, "a/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.latter) + std::to_string(c.include));
        EXPECT_EQ(PathUtils::CutPath(c.path, c.folder, c.latter, c.include), c.expected);
    }
}

TEST(PathUtils, RemovePathWithEndsDropsListedExtensions) {
    // The empty entry stands for files without an extension, so "c" is dropped. The comparison is
    // case-sensitive and looks at the last extension alone: "d.META" stays and "e.x.meta" goes.
    EXPECT_EQ(PathUtils::RemovePathWithEnds({"a.meta", "b.txt", "c", "d.META", "e.x.meta"}, {".meta", ""}),
              (std::vector<std::string>{"b.txt", "d.META"}));
}

TEST(FileTool, NameHelpers) {
    struct Case {
        std::string path, expandName, removed, bySring, upper;
    };
    // The extension includes its dot, and a dot in a folder name is not taken for one. "a."
    // reports no extension, yet removing it still takes the dot away.
    const Case cases[] = {
        {"a.json", ".json", "a", "a.json", ""},
        {"dir/a.json", ".json", "dir/a", "a.json", "dir"},
        {"dir.x/a", "", "dir.x/a", "a", "dir.x"},
        {"a/b/c", "", "a/b/c", "c", "a/b"},
        {"a.", "", "a", "a.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileTool::GetExpandName(c.path), c.expandName);
        EXPECT_EQ(FileTool::RemoveExpandName(c.path), c.removed);
        EXPECT_EQ(FileTool::GetFileNameBySring(c.path), c.bySring);
        EXPECT_EQ(FileTool::GetFileNameByPath(c.path), c.bySring);
        EXPECT_EQ(FileTool::GetUpperPath(c.path), c.upper);
    }
}

TEST(FileTool, ExpandFilterCases) {
    using List = std::optional<std::vector<std::string>>;
    struct Case {
        std::string name;
        List list;
        bool pass;
    };
    // Entries are written without the dot, unlike what GetExpandName returns, so ".json" matches
    // nothing here. No list at all lets every name in this table through, but an empty list admits
    // just a name without an extension.
    const Case cases[] = {
        {"a.json", List({"json"}), true},   {"a.json", List({"txt", "json"}), true},
        {"a.json", List({"txt"}), false},   {"a.json", List({".json"}), false},
        {"ajson", List({"json"}), false},   {"a.json", std::nullopt, true},
        {"a.json", List(std::vector<std::string>{}), false}, {"Makefile", List(std::vector<std::string>{}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileTool::ExpandFilter(c.name, c.list), c.pass);
    }
}

TEST(StringExtends, SplitExtendCases) {
    struct Case {
        std::string value, start, end;
        std::vector<std::string> expected;
    };
    // An end sign before the first start sign is skipped, and a start sign that is not closed
    // yields nothing. Signs may be longer than one character; if either sign is empty, the result
    // is empty.
    const Case cases[] = {
        {"x{a}y{b}z{c", "{", "}", {"a", "b"}},
        {"{}{x}", "{", "}", {"", "x"}},
        {"a}b{c}", "{", "}", {"c"}},
        {"<<one>>two<<three>>", "<<", ">>", {"one", "three"}},
        {"no signs", "{", "}", {}},
        {"{a}", "", "}", {}},
        {"{a}", "{", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(StringExtends::SplitExtend(c.value, c.start, c.end), c.expected);
    }
}

}  // namespace
