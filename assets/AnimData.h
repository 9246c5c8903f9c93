#pragma once
// One running tween: what it animates, its curve or path, its time, repeat
// and callback, and the targets collected when it starts. Callers keep the
// handle (a shared pointer) to stop or finish it. Targets are held by weak
// handles: a target destroyed while the tween runs ends the tween with an
// error log instead of a dangling write. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "assets/AnimTypes.h"
#include "engine/Object.h"

namespace engine {
class Graphic;
class RectTransform;
class SpriteRenderer;
class TextMesh;
}  // namespace engine

class AnimData {
public:
    AnimData();

    engine::Ref<engine::GameObject> m_animGameObejct;
    AnimType m_animType = AnimType::LocalPosition;
    InterpType m_interpolationType = InterpType::Default;
    PathType m_pathType = PathType::Line;
    RepeatType m_repeatType = RepeatType::Once;
    bool m_ignoreTimeScale = false;
    float m_delayTime = 0;
    bool m_isDone = false;
    float m_currentTime = 0;
    float m_totalTime = 0;
    int m_repeatCount = -1;
    engine::Quaternion m_fromQ4, m_toQ4;
    engine::Vector4 m_fromV4, m_toV4;
    engine::Vector3 m_fromV3, m_toV3;
    engine::Vector2 m_fromV2, m_toV2;
    float m_fromFloat = 0, m_toFloat = 0;
    engine::Ref<engine::Transform> m_toTransform;
    engine::Color m_fromColor, m_toColor;
    std::vector<engine::Color> m_oldColor;
    ObjectArray m_parameter;
    AnimCallBack m_callBack;
    float m_space = 0;
    float m_timer = 0;
    bool m_isChild = false;
    bool m_isLocal = false;
    std::vector<engine::Vector3> m_v3Contral;
    std::vector<float> m_floatContral;
    AnimCustomMethodVector4 m_customMethodV4;
    AnimCustomMethodVector3 m_customMethodV3;
    AnimCustomMethodVector2 m_customMethodV2;
    AnimCustomMethodFloat m_customMethodFloat;
    engine::Ref<engine::RectTransform> m_rectRransform;
    engine::Ref<engine::Transform> m_transform;
    std::string targetName;
    std::vector<engine::Ref<engine::Graphic>> m_graphicList_Image;
    engine::Color colTmp;
    std::vector<engine::Ref<engine::SpriteRenderer>> m_animObjectList_Sprite;
    std::vector<engine::Ref<engine::TextMesh>> m_animObjectList_TextMeshList;

    // Collects the targets and applies the start values.
    void Init();
    // One frame: time, then the value applied. False when the step failed
    // (logged); the tween is then dropped without its callback.
    bool ExecuteUpdate();
    // The completion callback, guarded.
    void ExecuteCallBack();
    // After a pass: whether the tween plays another one.
    bool AnimReplayLogic();
    // Logs every field that differs from a fresh tween's (debugging).
    void ShowDebug() const;

    // Set when the tween left the running list (stopped, finished or dropped).
    bool Internal_removed = false;

private:
    void BezierInit();
    void Apply();
    float Ease(float from, float to) const;
    engine::Vector3 Line3(engine::Vector3 from, engine::Vector3 to) const;
    engine::Vector3 Value3(engine::Vector3 from, engine::Vector3 to) const;
    engine::Vector2 Value2(engine::Vector2 from, engine::Vector2 to) const;
    engine::Color ValueColor(engine::Color from, engine::Color to) const;
    void UpdateBlink();
    bool m_hadTarget = false;
    // m_transform's object, valid while m_transform's handle is not expired
    // (checked without taking a reference: the frame pass is the hot path).
    engine::Transform* m_transformRaw = nullptr;
};

using AnimHandle = std::shared_ptr<AnimData>;
