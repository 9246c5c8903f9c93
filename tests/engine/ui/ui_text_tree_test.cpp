/*
 * Builds one window and uses it to check three steps that work together: Collect lists what is
 * visible with a path for each node, Resolve turns such a path back into an object, and ProbeTap
 * predicts what a tap on that object would reach. The last test feeds the probe's point to
 * EventSystem::Click to show that prediction and real input agree. The scene's layout and sibling
 * order decide the expected results, so moving a node can change several tests.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITextTree.h"

using namespace uitest;
using engine::GameObject;
using engine::UITapProbe;
using engine::UITextNode;
using engine::UITextTree;

namespace {

json Label(const std::string& name, const std::string& text) {
    // With raycasts off, a tap on the label falls through to the graphic behind it; this is why
    // probing a button's label reports the button.
    return Node(name, {Stretch(), C("Text", {{"m_text", text}, {"m_raycastTarget", false}})});
}
json ButtonNode(const std::string& name, float x, float y, const std::string& label) {
    return Node(name, {Rt(x, y, 200, 100), C("Image", {{"m_sprite", "btn"}}), C("Button")}, {Label("Label", label)});
}

// A window with a title, two buttons of the same name, a hidden panel, a
// list whose second row lies outside its masked viewport, and a cover.
class TextTree : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        json rows = json::array({Node("Row", {Rt(0, 0, 400, 100), C("Image")}, {Label("Text", "first row")}),
                                 Node("Row", {Rt(0, -300, 400, 100), C("Image")}, {Label("Text", "second row")})});
        // The list is 200 high, so it shows -100..100 around its centre: the first row covers
        // -50..50, the second -350..-250 and is fully masked. Cover comes last among the siblings
        // and its 300×300 area encloses the first Go button, but it ends at x = -150, short of the
        // second.
        Build(CanvasNode("Canvas", {Node(
            "Window", {Stretch()},
            {Node("Title", {Rt(0, 800, 600, 100), C("Text", {{"m_text", "Ruins \"A\""}})}),
             ButtonNode("Go", -300, 0, "Go"), ButtonNode("Go", 300, 0, "Again"),
             Node("Panel", {Rt(0, 400, 300, 100), C("Image")}, {Label("Text", "hidden")}),
             Node("List", {Rt(0, -500, 400, 200), C("Image"), C("RectMask2D")}, rows),
             Node("Blank", {Rt(0, 600, 100, 100)}),
             Node("Cover", {Rt(-300, 0, 300, 300), C("Image")})})}));
        m_window = GameObject::Find("Window")->transform();
        // Both objects are switched off only after the build. Later tests resolve them again while
        // inactive, so Resolve has to find hidden objects too.
        UITextTree::Resolve(m_window, "Window/Panel")->gameObject()->SetActive(false);
        UITextTree::Resolve(m_window, "Window/Cover")->gameObject()->SetActive(false);
    }
    engine::Transform* m_window = nullptr;
};

TEST_F(TextTree, ListsVisibleTextsAndWidgetsWithPathsThatNameOneObject) {
    std::vector<std::string> lines;
    for (const auto& n : UITextTree::Collect(m_window))
        lines.push_back(std::string(size_t(n.depth), '.') + n.path + "|" + engine::UITextNodeKindName(n.kind) + "|" +
                        n.text + "|" + n.sprite);
    // Leading dots show the depth. Panel and Cover are missing because they are inactive, the
    // second row because it is masked, and Blank because it has neither text nor widget. Siblings
    // that share a name get an index; unique names go without.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Window|plain||",
                         ".Window/Title|plain|Ruins \"A\"|",
                         ".Window/Go[0]|button||btn",
                         "..Window/Go[0]/Label|plain|Go|",
                         ".Window/Go[1]|button||btn",
                         "..Window/Go[1]/Label|plain|Again|",
                         ".Window/List|plain||",
                         "..Window/List/Row[0]|plain||",
                         "...Window/List/Row[0]/Text|plain|first row|",
                     }));
    EXPECT_EQ(UITextTree::Resolve(m_window, "Window/Go[1]/Label")->gameObject()->GetComponent<engine::Text>()->text(),
              "Again");
    // A name without an index means the first of its siblings.
    EXPECT_EQ(UITextTree::Resolve(m_window, "Window/Go"), UITextTree::Resolve(m_window, "Window/Go[0]"));
    // An index past the end, an unknown name, a wrong root and an index that is not a number all
    // give null.
    for (const char* missing : {"Window/Go[2]", "Window/Nope", "Other/Go[0]", "Window/Go[x]"})
        EXPECT_EQ(UITextTree::Resolve(m_window, missing), nullptr) << missing;
}

TEST_F(TextTree, ProbeTellsWhatAFingerWouldReach) {
    // arrange changes the scene just before the probe. The expected what is the path of the object
    // the tap reaches, from the canvas down and without sibling indexes, or a reason, or empty.
    struct Case {
        const char* path;
        std::function<void()> arrange;
        UITapProbe::Result result;
        const char* what;
    };
    auto goButton = [] { return UITextTree::Resolve(GameObject::Find("Window")->transform(), "Window/Go[0]"); };
    const std::vector<Case> cases = {
        {"Window/Go[0]", [] {}, UITapProbe::Result::Tappable, "Canvas/Window/Go"},
        {"Window/Go[1]/Label", [] {}, UITapProbe::Result::Tappable, "Canvas/Window/Go"},
        {"Window/Title", [] {}, UITapProbe::Result::NotTappable, "Canvas/Window/Title"},
        {"Window/Blank", [] {}, UITapProbe::Result::NothingThere, ""},
        {"Window/Panel", [] {}, UITapProbe::Result::Inactive, ""},
        {"Window/List/Row[1]", [] {}, UITapProbe::Result::Offscreen, ""},
        {"Window/Go[0]", [&] { UITextTree::Resolve(m_window, "Window/Cover")->gameObject()->SetActive(true); }, UITapProbe::Result::Covered,
         "Canvas/Window/Cover"},
        {"Window/Go[0]", [&] { goButton()->gameObject()->GetComponent<engine::Button>()->SetInteractable(false); },
         UITapProbe::Result::NotInteractable, "Canvas/Window/Go"},
        {"Window/Go[0]", [] { engine::EventSystem::SetEnabled(false); }, UITapProbe::Result::NothingThere,
         "pointer input is switched off"},
    };
    for (const auto& c : cases) {
        c.arrange();
        const UITapProbe p = UITextTree::ProbeTap(UITextTree::Resolve(m_window, c.path));
        EXPECT_EQ(p.result, c.result) << c.path << ": " << engine::UITapProbeResultName(p.result);
        EXPECT_EQ(p.what, c.what) << c.path;
        // Put the scene back for the next case.
        engine::EventSystem::SetEnabled(true);
        goButton()->gameObject()->GetComponent<engine::Button>()->SetInteractable(true);
        if (auto* cover = UITextTree::Resolve(m_window, "Window/Cover")) cover->gameObject()->SetActive(false);
    }
    // A null target is a valid argument, so the result of a failed Resolve can be passed straight
    // on.
    EXPECT_EQ(UITextTree::ProbeTap(nullptr).result, UITapProbe::Result::Missing);
}

TEST_F(TextTree, AProbedTapClicksTheButtonAtItsPoint) {
    int clicks = 0;
    // The listener sits on the second of two buttons with the same name, so a point taken from the
    // first one would leave the count at 0.
    UITextTree::Resolve(m_window, "Window/Go[1]")->gameObject()->GetComponent<engine::Button>()->onClick.AddListener(
        [&] { ++clicks; });
    const UITapProbe p = UITextTree::ProbeTap(UITextTree::Resolve(m_window, "Window/Go[1]"));
    ASSERT_EQ(p.result, UITapProbe::Result::Tappable);
    engine::EventSystem::Click(p.point);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
