#pragma once
// The tween engine: one behaviour, on the scene object "AnimSystem", moves
// every running tween once per frame, in start order, and writes its value
// into its target. Entry points make, start and return a tween (AnimHandle);
// an absent `from` is read from the target when the call is made.
//
// Each frame: a tween whose step fails (a destroyed target, a missing rect
// transform, a broken path) is logged and dropped without its callback; a
// tween whose pass ended calls back, then repeats or leaves. Callbacks may
// start or stop tweens: new ones join the list and run later in the same
// pass when they land after the current one; stopped ones are skipped and
// leave at the end of the pass. Main thread only.

#include <any>
#include <map>
#include <optional>
#include <vector>

#include "assets/AnimData.h"
#include "engine/Object.h"

class AnimSystem : public engine::Behaviour {
public:
    // The flat parameter list of ValueTo: key, value, key, value... with
    // AnimParamType keys; values of the key's own type (GameObj: a scene
    // object pointer; vectors, colours, float, bool, int, enumerations,
    // std::vector<Vector3> control points, std::vector<float> radii, the
    // callback and custom-method function types, ObjectArray parameters).
    class AnimParamHash {
    public:
        AnimParamHash() = default;
        explicit AnimParamHash(const ObjectArray& keyValues) { SetData(keyValues); }
        // Clears, then reads the pairs; throws std::invalid_argument on an
        // odd count or a key that is no AnimParamType.
        void SetData(const ObjectArray& keyValues);
        // A tween from the heap pool with every given field set; a value of
        // the wrong type throws std::invalid_argument naming the key.
        AnimHandle GetAnimData() const;
        const std::map<AnimParamType, std::any>& data() const { return m_data; }

    private:
        std::map<AnimParamType, std::any> m_data;
    };

    using GameObject = engine::GameObject;
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;
    using Vector4 = engine::Vector4;
    using Color = engine::Color;
    using Quaternion = engine::Quaternion;

    static AnimHandle UIColor(GameObject* animObject, std::optional<Color> from, Color to, float time = 0.5f,
                              float delayTime = 0, InterpType interp = InterpType::Default, bool isChild = true,
                              bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                              int repeatCount = -1, AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    static AnimHandle UIAlpha(GameObject* animObject, std::optional<float> from, float to, float time = 0.5f,
                              float delayTime = 0, InterpType interp = InterpType::Default, bool isChild = true,
                              bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                              int repeatCount = -1, AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    // Throws std::invalid_argument when the object has no rect transform.
    static AnimHandle UIMove(GameObject* animObject, std::optional<Vector3> from, Vector3 to, float time = 0.5f,
                             float delayTime = 0, InterpType interp = InterpType::Default,
                             bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                             int repeatCount = -1, AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    static AnimHandle UISizeDelta(GameObject* animObject, std::optional<Vector2> from, Vector2 to, float time = 0.5f,
                                  float delayTime = 0, InterpType interp = InterpType::Default,
                                  bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                                  int repeatCount = -1, AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    static AnimHandle ColorTo(GameObject* animObject, Color from, Color to, float time = 0.5f, float delayTime = 0,
                              InterpType interp = InterpType::Default, bool isChild = true,
                              bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                              int repeatCount = -1, AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    static AnimHandle AlphaTo(GameObject* animObject, float from, float to, float time = 0.5f, float delayTime = 0,
                              InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                              RepeatType repeatType = RepeatType::Once, int repeatCount = -1, bool isChild = true,
                              AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    // The delay comes before the time here.
    static AnimHandle Move(GameObject* animObject, std::optional<Vector3> from, Vector3 to, float delayTime = 0,
                           float time = 0.5f, bool isLocal = true, InterpType interp = InterpType::Default,
                           bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                           int repeatCount = -1, engine::Transform* toTransform = nullptr,
                           AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    static AnimHandle Rotate(GameObject* animObject, std::optional<Vector3> from, Vector3 to, float time = 0.5f,
                             float delayTime = 0, bool isLocal = true, InterpType interp = InterpType::Default,
                             bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                             int repeatCount = -1, AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    static AnimHandle Rotation(GameObject* animObject, std::optional<Quaternion> from, Quaternion to,
                               float time = 0.5f, float delayTime = 0, bool isLocal = true,
                               InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                               RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                               AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    // Euler angles, converted to rotations.
    static AnimHandle Rotation(GameObject* animObject, std::optional<Vector3> from, Vector3 to, float time = 0.5f,
                               float delayTime = 0, bool isLocal = true, InterpType interp = InterpType::Default,
                               bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                               int repeatCount = -1, AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    // The delay comes after the repeat count here.
    static AnimHandle Scale(GameObject* animObject, std::optional<Vector3> from, Vector3 to, float time = 0.5f,
                            InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                            RepeatType repeatType = RepeatType::Once, int repeatCount = -1, float delayTime = 0,
                            AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    static AnimHandle CustomMethodToFloat(AnimCustomMethodFloat method, float from, float to, float time = 0.5f,
                                          float delayTime = 0, InterpType interp = InterpType::Default,
                                          bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                                          int repeatCount = -1, AnimCallBack callBack = nullptr,
                                          ObjectArray parameter = {});
    static AnimHandle CustomMethodToVector2(AnimCustomMethodVector2 method, Vector2 from, Vector2 to,
                                            float time = 0.5f, float delayTime = 0,
                                            InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                                            RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                                            AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    static AnimHandle CustomMethodToVector3(AnimCustomMethodVector3 method, Vector3 from, Vector3 to,
                                            float time = 0.5f, float delayTime = 0,
                                            InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                                            RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                                            AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    static AnimHandle CustomMethodToVector4(AnimCustomMethodVector4 method, Vector4 from, Vector4 to,
                                            float time = 0.5f, float delayTime = 0,
                                            InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                                            RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                                            AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    static AnimHandle Blink(GameObject* animObject, float space, float time = 0.5f, float delayTime = 0,
                            bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                            int repeatCount = -1, AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    static AnimHandle ValueTo(const AnimParamHash& hash);

    // Bezier moves (never ignoring the time scale). 1: control points.
    static AnimHandle BezierMove(GameObject* animObject, std::optional<Vector3> from, Vector3 to,
                                 std::vector<Vector3> bezier_contral, float time = 0.5f, float delayTime = 0,
                                 RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                                 InterpType interp = InterpType::Default, bool isLocal = true,
                                 PathType bezierMoveType = PathType::Bezier2, AnimCallBack callBack = nullptr,
                                 ObjectArray parameter = {});
    // 2: control points, once, no delay.
    static AnimHandle BezierMove(GameObject* animObject, std::optional<Vector3> from, Vector3 to,
                                 std::vector<Vector3> bezier_contral, float time, InterpType interp, bool isLocal = true,
                                 PathType bezierMoveType = PathType::Bezier2, AnimCallBack callBack = nullptr,
                                 ObjectArray parameter = {});
    // 3: control points, from the current position.
    static AnimHandle BezierMove(GameObject* animObject, Vector3 to, std::vector<Vector3> bezier_contral,
                                 float time = 0.5f, InterpType interp = InterpType::Default,
                                 RepeatType repeatType = RepeatType::Once, bool isLocal = true,
                                 PathType bezierMoveType = PathType::Bezier2, AnimCallBack callBack = nullptr,
                                 ObjectArray parameter = {});
    // 4: radii from which the control points are drawn.
    static AnimHandle BezierMove(GameObject* animObject, std::optional<Vector3> from, Vector3 to, float time,
                                 std::vector<float> t_Bezier_contralRadius, RepeatType repeatType = RepeatType::Once,
                                 int repeatCount = -1, float delayTime = 0, InterpType interp = InterpType::Default,
                                 bool isLocal = true, PathType bezierMoveType = PathType::Bezier2,
                                 AnimCallBack callBack = nullptr, ObjectArray parameter = {});
    // 5: radii, once.
    static AnimHandle BezierMove(GameObject* animObject, Vector3 from, Vector3 to, float time,
                                 std::vector<float> t_Bezier_contralRadius, float delayTime,
                                 InterpType interp = InterpType::Default, bool isLocal = true,
                                 PathType bezierMoveType = PathType::Bezier2, AnimCallBack callBack = nullptr,
                                 ObjectArray parameter = {});
    // 6: radii, from the current position.
    static AnimHandle BezierMove(GameObject* animObject, Vector3 to, float time, RepeatType repeatType,
                                 std::vector<float> t_Bezier_contralRadius, InterpType interp = InterpType::Default,
                                 float delayTime = 0, bool isLocal = true, PathType bezierMoveType = PathType::Bezier2,
                                 AnimCallBack callBack = nullptr, ObjectArray parameter = {});

    // The behaviour, found on or added to the object "AnimSystem" (made when
    // missing, and kept across scene loads while playing).
    static AnimSystem* GetInstance();
    // Every running tween of that object: its callback first with isCallBack, then it is removed.
    static void StopAnim(GameObject* animObject, bool isCallBack = false);
    static void StopAnim(const AnimHandle& animData, bool isCallBack = false);
    // The end value at once, the callback, then it is removed (no repeat).
    static void FinishAnim(const AnimHandle& animData);
    static void ClearAllAnim(bool isCallBack = false);
    // Takes a running tween out of the pass without its callback; the handle
    // keeps its state, so Restart can run it again.
    static void Pause(const AnimHandle& animData);
    // Runs the tween again from its start (time 0), joining
    // the pass when it was paused or had ended.
    static void Restart(const AnimHandle& animData);
    // Whether the tween is in the pass.
    static bool IsPlaying(const AnimHandle& animData);

    // The running tweens in start order.
    std::vector<AnimHandle> animList;
    std::vector<AnimHandle> removeList;

    void Update() override;
    void OnDestroy() override;

private:
    static AnimHandle Start(AnimHandle data);
    void Remove(const AnimHandle& data);
    void Compact();
    bool m_inPass = false;
    static inline engine::Ref<AnimSystem> s_instance;
};
