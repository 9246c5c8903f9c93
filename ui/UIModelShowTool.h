#pragma once
// Model previews for windows: a camera rig far from the game scene, a model
// from the scene-object pool under it, rendered into a render texture that a
// raw image shows. Previews stand 20 units apart, in creation order.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/EventTrigger.h"

namespace engine {
class Camera;
class RenderTexture;
}  // namespace engine

struct UIModelShowData {
    engine::Ref<engine::GameObject> top;
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::GameObject> model;
    engine::Ref<engine::Camera> camera;
    std::shared_ptr<engine::RenderTexture> renderTexture;

    // Replaces the model, keeping the rig and the model's layer.
    void ChangeModel(const std::string& modelName);
    // Destroys model and rig.
    void Dispose();
};

// The optional settings of a preview; unset values take the defaults.
struct UIModelShowOptions {
    std::optional<bool> orthographic;
    std::optional<float> orthographicSize;
    std::optional<engine::Color> backgroundColor;
    std::optional<engine::Vector3> localPosition;
    std::optional<engine::Vector3> eulerAngles;
    std::optional<engine::Vector3> localScale;
    std::optional<engine::Vector3> texSize;
    std::optional<float> nearClippingPlane;
    std::optional<float> farClippingPlane;
};

class UIModelShowTool {
public:
    static inline engine::Vector3 s_ShowSpace{0, 20, 0};
    static inline engine::Vector3 s_StartPosition{5000, 5000, 5000};
    static inline std::string s_defaultLayer = "UI";
    static constexpr bool c_defaultOrthographic = true;
    static constexpr float c_defaultOrthographicSize = 0.72f;
    static constexpr float c_defaultFOV = 60;
    static inline engine::Color s_defaultBackgroundColor{0, 0, 0, 0};
    static inline engine::Vector3 s_defaultLocationPosition{0, 0, 10};
    static inline engine::Vector3 s_defaultEulerAngles{0, 180, 0};
    static inline engine::Vector3 s_defaultLocalScale{1, 1, 1};
    static inline engine::Vector3 s_defaultTexSize{512, 512, 100};
    static inline engine::Vector2 s_clippingPlanes{0.2f, 20};
    static inline std::vector<std::shared_ptr<UIModelShowData>> modelShowList;

    static std::shared_ptr<UIModelShowData> CreateModelData(const std::string& modelName,
                                                            const std::optional<std::string>& layerName = std::nullopt,
                                                            const UIModelShowOptions& options = {});
    static void DisposeModelShow(const std::shared_ptr<UIModelShowData>& data);
    static void ResetModelShowPosition();

    // A fixed-setting preview outside the list: rig "UIModelShow" with its
    // camera at (0, 5000, 0), the model under "Root", a 512 x 512 render
    // texture (given in `texture`). Returns the model; an unknown model
    // throws as the pool does, and no rig is left behind.
    static engine::GameObject* Create(const std::string& modelName, std::shared_ptr<engine::RenderTexture>& texture);
    // Drags on the UI object turn the model: a ModelRotate on the model and
    // the UI object's event trigger (its entries cleared, or a new one) with
    // one drag entry calling it. Logs an error and does nothing for a null object.
    static void AddDrag(engine::GameObject* UIObj, engine::GameObject* modelObj);
    // An event-trigger entry of that type calling the handler.
    static engine::EventTrigger::Entry GetEvent(engine::EventTriggerType type,
                                                std::function<void(engine::PointerEventData&)> action);

    // The render layer of that name ("Default" 0, "UI" 5); 0 for others.
    static int NameToLayer(const std::string& layerName);
};
