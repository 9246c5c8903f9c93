/*
 * Builds small scenes of their own that render one pooled model into a texture. CreateModelData
 * makes a top object, a camera and a root, hangs the model under the root, points the camera at a
 * new render texture and adds the result to modelShowList. That shared list decides where each
 * preview stands, so adding or disposing one recomputes the positions from the list order. Create
 * builds a similar rig with fixed settings and keeps it out of the list. AddDrag needs no rig and
 * works on the two objects it is given.
 */
#include "ui/UIModelShowTool.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/ui/Camera.h"
#include "ui/UIHelperComponents.h"
#include "app/SceneObjectManager.h"

namespace {

// Walks the whole subtree, because the camera's culling mask admits a single layer and a child
// left on another one would not be drawn.
void SetLayerRecursive(engine::GameObject* go, int layer) {
    go->SetLayer(layer);
    for (engine::Transform* c : go->transform()->children()) SetLayerRecursive(c->gameObject(), layer);
}

// A pooled model may still carry the pose of its last use, so position, rotation and scale are
// reset; offset, turn and size then come from the root alone.
void PlaceModel(engine::GameObject* model, engine::GameObject* root, int layer) {
    model->transform()->SetParent(root->transform(), false);
    model->transform()->SetLocalPosition(engine::Vector3::zero());
    model->transform()->SetLocalRotation(engine::Quaternion::identity());
    model->transform()->SetLocalScale(engine::Vector3::one());
    SetLayerRecursive(model, layer);
}

// Destroys a half-built rig unless the build finished.
struct RigGuard {
    // Null once the build is finished. Until then an exception unwinds through the destructor,
    // which takes the camera and root along as children of this object.
    engine::GameObject* top;
    ~RigGuard() {
        if (top) engine::GameObject::DestroyImmediate(top);
    }
};

engine::GameObject* CreateModel(const std::string& modelName) {
    engine::GameObject* model = SceneObjectManager::CreateObjectByPool(modelName, nullptr, true);
    if (!model) throw std::runtime_error("UIModelShowTool: no model \"" + modelName + "\"");
    return model;
}

}  // namespace

// Exact, case-sensitive match: "UI" gives 5, and "Default" gets its 0 the same way as an unknown
// name.
int UIModelShowTool::NameToLayer(const std::string& layerName) { return layerName == "UI" ? 5 : 0; }

std::shared_ptr<UIModelShowData> UIModelShowTool::CreateModelData(const std::string& modelName,
                                                                  const std::optional<std::string>& layerName,
                                                                  const UIModelShowOptions& o) {
    const std::string layer = layerName.value_or(s_defaultLayer);
    auto data = std::make_shared<UIModelShowData>();
    engine::GameObject* top = engine::GameObject::Create("UIShowModelCamera");
    RigGuard guard{top};
    engine::GameObject* camGo = engine::GameObject::Create("Camera");
    camGo->transform()->SetParent(top->transform(), false);
    camGo->transform()->SetLocalPosition(engine::Vector3::zero());
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->m_clearFlags = engine::CameraClearFlags::SolidColor;
    cam->m_backgroundColor = o.backgroundColor.value_or(s_defaultBackgroundColor);
    cam->m_orthographic = o.orthographic.value_or(c_defaultOrthographic);
    cam->m_orthographicSize = o.orthographicSize.value_or(c_defaultOrthographicSize);
    cam->m_fieldOfView = o.orthographicSize ? *o.orthographicSize : c_defaultFOV;
    cam->m_depth = 100;
    // The defaults fit together: the root stands 10 units in front of the camera, between the near
    // plane at 0.2 and the far plane at 20. A caller who changes localPosition.z may have to
    // change the planes too.
    cam->m_nearClipPlane = o.nearClippingPlane.value_or(s_clippingPlanes.x);
    cam->m_farClipPlane = o.farClippingPlane.value_or(s_clippingPlanes.y);
    // The mask is a bit set with one bit per layer: "UI" gives 1 << 5 = 32, other names 1 << 0 =
    // 1. The model must be put on the same layer, which PlaceModel does below.
    cam->m_cullingMask = 1 << NameToLayer(layer);

    engine::GameObject* root = engine::GameObject::Create("Root");
    root->transform()->SetParent(camGo->transform(), false);
    root->transform()->SetLocalPosition(o.localPosition.value_or(s_defaultLocationPosition));
    const engine::Vector3 e = o.eulerAngles.value_or(s_defaultEulerAngles);
    root->transform()->SetRotation(engine::Quaternion::Euler(e.x, e.y, e.z));
    root->transform()->SetLocalScale(o.localScale.value_or(s_defaultLocalScale));

    data->top = top;
    data->root = root;
    data->camera = cam;
    // Throws for an unknown model while the guard still holds the rig. Nothing has been added to
    // modelShowList yet, so the list stays as it was.
    engine::GameObject* model = CreateModel(modelName);
    PlaceModel(model, root, NameToLayer(layer));
    data->model = model;
    // From here the rig lives on through data, and the guard must not destroy it on return.
    guard.top = nullptr;

    const engine::Vector3 size = o.texSize.value_or(s_defaultTexSize);
    // The float sizes are cut to whole numbers, so 512.9 becomes 512.
    data->renderTexture = engine::RenderTexture::Create(static_cast<int>(size.x), static_cast<int>(size.y),
                                                        static_cast<int>(size.z));
    data->renderTexture->SetUseMipMap(false);
    data->renderTexture->SetAnisoLevel(1);
    cam->SetTargetTexture(data->renderTexture);
    modelShowList.push_back(data);
    // The rig has stood at its creation position so far; being in the list now, it gets its own
    // slot.
    ResetModelShowPosition();
    return data;
}

void UIModelShowData::ChangeModel(const std::string& modelName) {
    engine::GameObject* r = root.get();
    if (!r) return;
    int layer = 0;
    if (engine::GameObject* old = model.get()) {
        // The layer is read before the old model is handed back, since the data stores no layer of
        // its own.
        layer = old->layer();
        SceneObjectManager::DestroyObject(old);
    }
    engine::GameObject* m = CreateModel(modelName);
    PlaceModel(m, r, layer);
    model = m;
}

void UIModelShowData::Dispose() {
    // The model goes back through SceneObjectManager before the rig is destroyed; otherwise it
    // would be destroyed as a child of the rig, past the pool's bookkeeping. Refs already empty
    // are skipped.
    if (engine::GameObject* m = model.get()) SceneObjectManager::DestroyObject(m);
    if (engine::GameObject* t = top.get()) engine::GameObject::DestroyImmediate(t);
}

void UIModelShowTool::DisposeModelShow(const std::shared_ptr<UIModelShowData>& data) {
    if (!data) return;
    data->Dispose();
    modelShowList.erase(std::remove(modelShowList.begin(), modelShowList.end(), data), modelShowList.end());
    // Later previews move up into the freed slot: with three in the list, disposing the first
    // moves the third from y 5040 to 5020.
    ResetModelShowPosition();
}

void UIModelShowTool::ResetModelShowPosition() {
    for (size_t i = 0; i < modelShowList.size(); ++i)
        if (engine::GameObject* t = modelShowList[i]->top.get())
            t->transform()->SetPosition(s_StartPosition + s_ShowSpace * static_cast<float>(i));
}

engine::GameObject* UIModelShowTool::Create(const std::string& modelName, std::shared_ptr<engine::RenderTexture>& texture) {
    engine::GameObject* top = engine::GameObject::Create("UIModelShow");
    RigGuard guard{top};
    engine::GameObject* camGo = engine::GameObject::Create("Camera");
    camGo->transform()->SetParent(top->transform(), false);
    // The top object stays where it was created, and the offset sits on the camera instead.
    // ResetModelShowPosition never moves this rig, as it is not in modelShowList.
    camGo->transform()->SetLocalPosition({0, 5000, 0});
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->m_clearFlags = engine::CameraClearFlags::SolidColor;
    cam->m_backgroundColor = engine::Color{0, 0, 0, 5.0f / 255.0f};
    cam->m_orthographic = true;
    cam->m_orthographicSize = 0.72f;
    cam->m_depth = 100;
    cam->m_cullingMask = 1 << NameToLayer("UI");

    engine::GameObject* root = engine::GameObject::Create("Root");
    root->transform()->SetParent(camGo->transform(), false);
    root->transform()->SetLocalPosition({0, 0, 100});
    root->transform()->SetRotation(engine::Quaternion::Euler(0, 180, 0));

    engine::GameObject* model = CreateModel(modelName);
    model->transform()->SetParent(root->transform(), false);
    model->transform()->SetLocalPosition(engine::Vector3::zero());
    model->transform()->SetLocalRotation(engine::Quaternion::identity());
    // Unlike PlaceModel, the steps above leave the model's own scale alone.
    SetLayerRecursive(model, NameToLayer("UI"));

    auto rt = engine::RenderTexture::Create(512, 512, 100);
    rt->SetUseMipMap(false);
    rt->SetAnisoLevel(1);
    cam->SetTargetTexture(rt);
    texture = rt;
    // Released last, so a failure while making the texture also removes the rig; `texture` is
    // assigned only after that work has succeeded.
    guard.top = nullptr;
    return model;
}

void UIModelShowTool::AddDrag(engine::GameObject* UIObj, engine::GameObject* modelObj) {
    if (!UIObj || !modelObj) {
        engine::Debug::LogError(std::string("UIModelShowTool.AddDrag: no ") + (UIObj ? "model" : "UI") + " object");
        return;
    }
    engine::Ref<ModelRotate> rotate(modelObj->AddComponent<ModelRotate>());
    auto* trigger = UIObj->GetComponent<engine::EventTrigger>();
    if (trigger)
        trigger->triggers.clear();
    else
        trigger = UIObj->AddComponent<engine::EventTrigger>();
    // The rotator may go before the trigger does: then the entry does nothing.
    trigger->triggers.push_back(GetEvent(engine::EventTriggerType::Drag, [rotate](engine::PointerEventData& e) {
        if (ModelRotate* r = rotate.get()) r->OnDrag(e);
    }));
}

engine::EventTrigger::Entry UIModelShowTool::GetEvent(engine::EventTriggerType type,
                                                      std::function<void(engine::PointerEventData&)> action) {
    engine::EventTrigger::Entry entry;
    entry.eventID = type;
    // An empty function adds no listener, since calling an empty std::function would throw; the
    // entry then has its type and does nothing.
    if (action) entry.callback.AddListener(std::move(action));
    return entry;
}
