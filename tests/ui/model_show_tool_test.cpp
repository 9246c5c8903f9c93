/*
 * Checks the tool that shows a model through a camera of its own into a render texture. The
 * fixture supplies a model prefab of three nested nodes and a window with a raw image; the tests
 * call Create for the rig, link the model to a UI object with AddDrag and then send pointer input
 * through the event system. The list of previews is static, so the fixture empties it on both
 * sides of a test.
 */
#include <cmath>
#include <stdexcept>

#include "UiFixture.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "ui/UIHelperComponents.h"
#include "ui/UIModelShowTool.h"
#include "ui/UIWindowBase.h"

using namespace uifw;

namespace {

class ModelShow : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Add("Model", Node("Model", json::array(), {Node("Mesh", json::array(), {Node("Bone", json::array())})}));
        Add("Stage", Window("Stage", "UIWindowBase", "Normal", {Node("Spin", {Rt(0, 0, 400, 400), C("RawImage")})},
                            {"Spin"}));
        Reload();
        UIManager::Init();
        // The list is static and outlives a test; entries left in it would break the checks below
        // that expect it to be empty.
        UIModelShowTool::modelShowList.clear();
    }
    void TearDown() override {
        UIModelShowTool::modelShowList.clear();
        UiFixture::TearDown();
    }
    static constexpr const char* kSpin = "UIManager/Canvas/Normal/Stage/Spin";
};

// Walks the whole subtree, because a layer belongs to a single object and is not inherited by its
// children. The streamed name tells which node failed.
void ExpectLayerBelow(engine::GameObject* go, int layer) {
    EXPECT_EQ(go->layer(), layer) << go->name();
    for (engine::Transform* c : go->transform()->children()) ExpectLayerBelow(c->gameObject(), layer);
}

}  // namespace

// Create returns just the model and the texture, so the rig is checked from the model upwards:
// Root, Camera, then UIModelShow.
TEST_F(ModelShow, CreateBuildsTheFixedRigOutsideThePreviewList) {
    std::shared_ptr<engine::RenderTexture> texture;
    engine::GameObject* model = UIModelShowTool::Create("Model", texture);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 512);
    EXPECT_EQ(texture->height(), 512);
    EXPECT_EQ(texture->depth(), 100);
    EXPECT_FALSE(texture->useMipMap());
    EXPECT_EQ(texture->anisoLevel(), 1);

    engine::Transform* root = model->transform()->parent();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->gameObject()->name(), "Root");
    EXPECT_EQ(root->localPosition(), (engine::Vector3{0, 0, 100}));
    // Root stands 100 along the camera's z axis and is turned half round, so the model's forward
    // side points back at the camera. The angle is worked out from a quaternion, hence the
    // tolerance.
    EXPECT_NEAR(root->rotation().eulerAngles().y, 180, 0.01);
    engine::Transform* camGo = root->parent();
    EXPECT_EQ(camGo->gameObject()->name(), "Camera");
    EXPECT_EQ(camGo->localPosition(), (engine::Vector3{0, 5000, 0}));
    EXPECT_EQ(camGo->parent()->gameObject()->name(), "UIModelShow");
    auto* cam = camGo->gameObject()->GetComponent<engine::Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->m_clearFlags, engine::CameraClearFlags::SolidColor);
    // The alpha of 5/255 is about 0.02, so the cleared background is almost transparent.
    EXPECT_EQ(cam->m_backgroundColor, (engine::Color{0, 0, 0, 5.0f / 255.0f}));
    EXPECT_TRUE(cam->m_orthographic);
    EXPECT_FLOAT_EQ(cam->m_orthographicSize, 0.72f);
    EXPECT_FLOAT_EQ(cam->m_depth, 100);
    // The mask has one bit per layer, so a single shifted bit makes the camera draw the UI layer
    // and nothing else. A model node in another layer would be missing from the picture, which is
    // why the whole subtree is checked further down.
    EXPECT_EQ(cam->m_cullingMask, 1 << UIModelShowTool::NameToLayer("UI"));
    EXPECT_EQ(cam->targetTexture(), texture);

    EXPECT_EQ(model->transform()->localPosition(), engine::Vector3::zero());
    EXPECT_EQ(model->transform()->localRotation(), engine::Quaternion::identity());
    ExpectLayerBelow(model, UIModelShowTool::NameToLayer("UI"));
    EXPECT_TRUE(UIModelShowTool::modelShowList.empty());
}

// A failed load must undo or never begin the rig. After each throw the scene is searched by name,
// so an object created before the failure and left behind would be found.
TEST_F(ModelShow, AnUnknownModelLeavesNoRigBehind) {
    std::shared_ptr<engine::RenderTexture> texture;
    EXPECT_THROW(UIModelShowTool::Create("NoSuchModel", texture), std::runtime_error);
    EXPECT_FALSE(texture);
    EXPECT_EQ(engine::GameObject::Find("UIModelShow"), nullptr);
    EXPECT_THROW(UIModelShowTool::CreateModelData("NoSuchModel"), std::runtime_error);
    EXPECT_EQ(engine::GameObject::Find("UIShowModelCamera"), nullptr);
    EXPECT_TRUE(UIModelShowTool::modelShowList.empty());
}

TEST_F(ModelShow, DragsOnTheUiObjectTurnTheModelAboutItsUpAxis) {
    UIWindowBase* stage = UIManager::OpenUIWindow("Stage");
    engine::GameObject* spin = stage->GetChildObject("Spin");
    // An entry made before goes: the trigger keeps only the drag.
    auto* trigger = spin->AddComponent<engine::EventTrigger>();
    int oldClicks = 0;
    // The handler counts through a reference to the local variable, so a click that still reached
    // this entry would show up in oldClicks.
    trigger->triggers.push_back(UIModelShowTool::GetEvent(engine::EventTriggerType::PointerClick,
                                                          [&](engine::PointerEventData&) { ++oldClicks; }));
    std::shared_ptr<engine::RenderTexture> texture;
    engine::GameObject* model = UIModelShowTool::Create("Model", texture);
    UIModelShowTool::AddDrag(spin, model);
    // The same pointer means that AddDrag took over the existing trigger and replaced its entries
    // instead of adding a second component.
    EXPECT_EQ(spin->GetComponent<engine::EventTrigger>(), trigger);
    ASSERT_EQ(trigger->triggers.size(), 1u);
    EXPECT_EQ(trigger->triggers[0].eventID, engine::EventTriggerType::Drag);
    ASSERT_NE(model->GetComponent<ModelRotate>(), nullptr);

    // Five moves of 20 pixels right: the first only records the position,
    // the other four turn by -20 each.
    ASSERT_TRUE(engine::EventSystem::DragAt(kSpin, {100, 0}, 5));
    // Four turns of -20 add up to -80, which reads back as 280 because Euler angles come out
    // between 0 and 360.
    EXPECT_NEAR(model->transform()->localRotation().eulerAngles().y, 280, 0.01);
    engine::EventSystem::ClickAt(kSpin);
    EXPECT_EQ(oldClicks, 0);

    // Without its rotator the entry does nothing.
    engine::GameObject::DestroyImmediate(model->GetComponent<ModelRotate>());
    // Emptied here so that the error check below speaks for the second drag alone.
    m_log.Clear();
    ASSERT_TRUE(engine::EventSystem::DragAt(kSpin, {100, 0}, 5));
    EXPECT_NEAR(model->transform()->localRotation().eulerAngles().y, 280, 0.01);
    EXPECT_TRUE(m_log.Errors().empty());
}

TEST_F(ModelShow, AddDragWithoutAnObjectLogsAndAddsNothing) {
    std::shared_ptr<engine::RenderTexture> texture;
    engine::GameObject* model = UIModelShowTool::Create("Model", texture);
    engine::GameObject* ui = engine::GameObject::Create("Plain");
    // One argument is null at a time, so each message can be traced to its own missing object.
    UIModelShowTool::AddDrag(nullptr, model);
    EXPECT_TRUE(m_log.Contains("UIModelShowTool.AddDrag: no UI object"));
    UIModelShowTool::AddDrag(ui, nullptr);
    EXPECT_TRUE(m_log.Contains("UIModelShowTool.AddDrag: no model object"));
    // The object that was passed must stay untouched too: no rotator on the model and no trigger
    // on the UI object after a refused call.
    EXPECT_EQ(model->GetComponent<ModelRotate>(), nullptr);
    EXPECT_EQ(ui->GetComponent<engine::EventTrigger>(), nullptr);
    // A plain object gets a new trigger.
    UIModelShowTool::AddDrag(ui, model);
    ASSERT_NE(ui->GetComponent<engine::EventTrigger>(), nullptr);
    EXPECT_EQ(ui->GetComponent<engine::EventTrigger>()->triggers.size(), 1u);
}

TEST_F(ModelShow, GetEventMakesAnEntryOfTheTypeThatCallsTheHandler) {
    engine::PointerEventData seen;
    auto entry = UIModelShowTool::GetEvent(engine::EventTriggerType::BeginDrag,
                                           [&](engine::PointerEventData& e) { seen = e; });
    EXPECT_EQ(entry.eventID, engine::EventTriggerType::BeginDrag);
    engine::PointerEventData e;
    e.position = {12, 34};
    entry.callback.Invoke(e);
    EXPECT_EQ(seen.position, (engine::Vector2{12, 34}));
    auto none = UIModelShowTool::GetEvent(engine::EventTriggerType::Drag, nullptr);
    // A null handler still gives an entry, but one without a listener, so invoking it has nothing
    // to call.
    EXPECT_EQ(none.callback.GetListenerCount(), 0);
}
