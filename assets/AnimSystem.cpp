/*
 * Keeps the list of running tweens and advances it once per frame. The entry points fill an
 * AnimData from their arguments, read a missing start value from the object, and hand it to Start,
 * which initialises and lists it on the single instance. Update steps the listed tweens, runs the
 * callbacks of finished ones and asks whether they repeat. Callbacks may start, stop or restart
 * tweens in the middle of that pass, so removal only sets Internal_removed while m_inPass is true,
 * and Compact erases the marked entries afterwards. The control methods follow the same rule
 * through Remove.
 */
#include "assets/AnimSystem.h"

#include <algorithm>
#include <stdexcept>

#include "app/HeapObjectPool.h"
#include "engine/Application.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

MUSEUM_REGISTER_TYPE(AnimSystem, engine::Behaviour);
// The numbers carry meaning elsewhere: isTransformKind in AnimData.cpp expects the transform kinds
// at 0 to 6.
MUSEUM_REGISTER_ENUM(AnimType, {{"LocalPosition", 0}, {"Position", 1}, {"LocalScale", 2}, {"LocalRotate", 3},
                                {"Rotate", 4}, {"LocalRotation", 5}, {"Rotation", 6}, {"Color", 7}, {"Alpha", 8},
                                {"UI_Color", 9}, {"UI_Alpha", 10}, {"UI_AnchoredPosition", 11}, {"UI_SizeDetal", 12},
                                {"Custom_Vector4", 13}, {"Custom_Vector3", 14}, {"Custom_Vector2", 15},
                                {"Custom_Float", 16}, {"Blink", 17}});
// These numbers are also the positions in the curve table of AnimInterp.cpp, so a new curve has to
// be added to both in the same place.
MUSEUM_REGISTER_ENUM(InterpType,
                     {{"Default", 0},     {"Linear", 1},      {"InBack", 2},     {"OutBack", 3},    {"InOutBack", 4},
                      {"OutInBack", 5},   {"InQuad", 6},      {"OutQuad", 7},    {"InoutQuad", 8},  {"InCubic", 9},
                      {"OutCubic", 10},   {"InoutCubic", 11}, {"OutInCubic", 12}, {"InQuart", 13},  {"OutQuart", 14},
                      {"InOutQuart", 15}, {"OutInQuart", 16}, {"InQuint", 17},   {"OutQuint", 18},  {"InOutQuint", 19},
                      {"OutInQuint", 20}, {"InSine", 21},     {"OutSine", 22},   {"InOutSine", 23}, {"OutInSine", 24},
                      {"InExpo", 25},     {"OutExpo", 26},    {"InOutExpo", 27}, {"OutInExpo", 28}, {"OutBounce", 29},
                      {"InBounce", 30},   {"InOutBounce", 31}, {"OutInBounce", 32}});
MUSEUM_REGISTER_ENUM(PathType, {{"Line", 0}, {"Bezier2", 1}, {"Bezier3", 2}});
MUSEUM_REGISTER_ENUM(RepeatType, {{"Once", 0}, {"Loop", 1}, {"PingPang", 2}});

using engine::Vector2;
using engine::Vector3;

namespace {

// Sets what the tweens have in common. The caller adds the start and end values for its kind;
// fields it leaves alone keep the AnimData defaults, such as a straight path and no child search.
// Nothing runs until the result goes through Start.
AnimHandle make(engine::GameObject* go, AnimType type, float time, float delay, InterpType interp, bool ignore,
                RepeatType repeatType, int repeatCount, AnimCallBack cb, ObjectArray param) {
    auto d = std::make_shared<AnimData>();
    d->m_animGameObejct = engine::Ref<engine::GameObject>(go);
    d->m_animType = type;
    d->m_totalTime = time;
    d->m_delayTime = delay;
    d->m_interpolationType = interp;
    d->m_ignoreTimeScale = ignore;
    d->m_repeatType = repeatType;
    d->m_repeatCount = repeatCount;
    d->m_callBack = std::move(cb);
    d->m_parameter = std::move(param);
    return d;
}

// Null both for a missing object and for one whose transform is no RectTransform, so callers need
// a single check.
engine::RectTransform* rectOf(engine::GameObject* go) {
    return go ? dynamic_cast<engine::RectTransform*>(go->transform()) : nullptr;
}

// Reads the start in the same space the tween will write, local or world; mixing the two would
// make the object jump on the first step.
Vector3 positionOf(engine::GameObject* go, bool isLocal) {
    if (!go) throw std::invalid_argument("a move needs an object");
    return isLocal ? go->transform()->localPosition() : go->transform()->position();
}

}  // namespace

// ---- entry points

AnimHandle AnimSystem::Start(AnimHandle data) {
    // Init comes before the listing: if it throws, as it does for a Bezier tween with a single
    // radius, the exception reaches the caller and the list is unchanged.
    data->Init();
    // Appending during a pass is allowed, since Update reads the list size on every step; the new
    // tween then gets its first step in the same frame.
    GetInstance()->animList.push_back(data);
    return data;
}

AnimHandle AnimSystem::UIColor(GameObject* go, std::optional<Color> from, Color to, float time, float delayTime,
                               InterpType interp, bool isChild, bool ignore, RepeatType repeatType, int repeatCount,
                               AnimCallBack callBack, ObjectArray parameter) {
    auto d = make(go, AnimType::UI_Color, time, delayTime, interp, ignore, repeatType, repeatCount,
                  std::move(callBack), std::move(parameter));
    if (!from) {
        // The start comes from the object's own Graphic even when children are included, so all of
        // them begin with that one colour. Without a Graphic on the object the start is white.
        engine::Graphic* g = go ? go->GetComponent<engine::Graphic>() : nullptr;
        from = g ? g->color() : Color::white();
    }
    d->m_fromColor = *from;
    d->m_toColor = to;
    d->m_isChild = isChild;
    return Start(d);
}

AnimHandle AnimSystem::UIAlpha(GameObject* go, std::optional<float> from, float to, float time, float delayTime,
                               InterpType interp, bool isChild, bool ignore, RepeatType repeatType, int repeatCount,
                               AnimCallBack callBack, ObjectArray parameter) {
    auto d = make(go, AnimType::UI_Alpha, time, delayTime, interp, ignore, repeatType, repeatCount,
                  std::move(callBack), std::move(parameter));
    if (!from) {
        engine::Graphic* g = go ? go->GetComponent<engine::Graphic>() : nullptr;
        // As with UIColor, one start value serves all collected graphics: the object's own alpha,
        // or fully opaque if it has no Graphic.
        from = g ? g->color().a : 1.0f;
    }
    d->m_fromFloat = *from;
    d->m_toFloat = to;
    d->m_isChild = isChild;
    return Start(d);
}

AnimHandle AnimSystem::UIMove(GameObject* go, std::optional<Vector3> from, Vector3 to, float time, float delayTime,
                              InterpType interp, bool ignore, RepeatType repeatType, int repeatCount,
                              AnimCallBack callBack, ObjectArray parameter) {
    engine::RectTransform* rt = rectOf(go);
    // Checked before anything is created, so a wrong object fails at the call instead of on the
    // first frame.
    if (!rt) throw std::invalid_argument("UIMove: " + std::string(go ? go->name() : "null") + " has no RectTransform");
    auto d = make(go, AnimType::UI_AnchoredPosition, time, delayTime, interp, ignore, repeatType, repeatCount,
                  std::move(callBack), std::move(parameter));
    if (!from) {
        const Vector2 p = rt->anchoredPosition();
        // anchoredPosition has only x and y, so a start read from the object has z = 0. Callers
        // who need another depth must pass from.
        from = Vector3{p.x, p.y, 0};
    }
    d->m_fromV3 = *from;
    d->m_toV3 = to;
    return Start(d);
}

AnimHandle AnimSystem::UISizeDelta(GameObject* go, std::optional<Vector2> from, Vector2 to, float time,
                                   float delayTime, InterpType interp, bool ignore, RepeatType repeatType,
                                   int repeatCount, AnimCallBack callBack, ObjectArray parameter) {
    auto d = make(go, AnimType::UI_SizeDetal, time, delayTime, interp, ignore, repeatType, repeatCount,
                  std::move(callBack), std::move(parameter));
    if (!from) {
        engine::RectTransform* rt = rectOf(go);
        // The RectTransform is required here only to read the start size. With an explicit from, a
        // missing one shows up in Apply, which logs an error.
        if (!rt)
            throw std::invalid_argument("UISizeDelta: " + std::string(go ? go->name() : "null") +
                                        " has no RectTransform");
        from = rt->sizeDelta();
    }
    d->m_fromV2 = *from;
    d->m_toV2 = to;
    return Start(d);
}

// A null object is accepted: Init then collects nothing, and the tween simply runs out its time
// and calls the callback. AlphaTo behaves the same way.
AnimHandle AnimSystem::ColorTo(GameObject* go, Color from, Color to, float time, float delayTime, InterpType interp,
                               bool isChild, bool ignore, RepeatType repeatType, int repeatCount, AnimCallBack callBack,
                               ObjectArray parameter) {
    auto d = make(go, AnimType::Color, time, delayTime, interp, ignore, repeatType, repeatCount, std::move(callBack),
                  std::move(parameter));
    d->m_fromColor = from;
    d->m_toColor = to;
    d->m_isChild = isChild;
    return Start(d);
}

// Here isChild comes after repeatCount, while ColorTo has it before ignore. Since bool and int
// convert to each other, arguments in the wrong order can still compile.
AnimHandle AnimSystem::AlphaTo(GameObject* go, float from, float to, float time, float delayTime, InterpType interp,
                               bool ignore, RepeatType repeatType, int repeatCount, bool isChild, AnimCallBack callBack,
                               ObjectArray parameter) {
    auto d = make(go, AnimType::Alpha, time, delayTime, interp, ignore, repeatType, repeatCount, std::move(callBack),
                  std::move(parameter));
    d->m_fromFloat = from;
    d->m_toFloat = to;
    d->m_isChild = isChild;
    return Start(d);
}

// Takes delayTime before time, the reverse of most entry points. Both are floats, so the compiler
// does not notice when they are swapped. With a toTransform the end follows that object, and to is
// used only while there is none; this works for world moves alone, because the local kind in Apply
// does not read it.
AnimHandle AnimSystem::Move(GameObject* go, std::optional<Vector3> from, Vector3 to, float delayTime, float time,
                            bool isLocal, InterpType interp, bool ignore, RepeatType repeatType, int repeatCount,
                            engine::Transform* toTransform, AnimCallBack callBack, ObjectArray parameter) {
    auto d = make(go, isLocal ? AnimType::LocalPosition : AnimType::Position, time, delayTime, interp, ignore,
                  repeatType, repeatCount, std::move(callBack), std::move(parameter));
    d->m_fromV3 = from ? *from : positionOf(go, isLocal);
    d->m_toV3 = to;
    d->m_isLocal = isLocal;
    d->m_toTransform = engine::Ref<engine::Transform>(toTransform);
    return Start(d);
}

// Works on Euler angles, each axis moving straight from its start number to its end number. That
// allows turns of more than a full circle, which the quaternion version cannot express.
AnimHandle AnimSystem::Rotate(GameObject* go, std::optional<Vector3> from, Vector3 to, float time, float delayTime,
                              bool isLocal, InterpType interp, bool ignore, RepeatType repeatType, int repeatCount,
                              AnimCallBack callBack, ObjectArray parameter) {
    auto d = make(go, isLocal ? AnimType::LocalRotate : AnimType::Rotate, time, delayTime, interp, ignore,
                  repeatType, repeatCount, std::move(callBack), std::move(parameter));
    if (!from) {
        if (!go) throw std::invalid_argument("a rotation needs an object");
        // Taken from the local or the world rotation to match the kind chosen above.
        from = (isLocal ? go->transform()->localRotation() : go->transform()->rotation()).eulerAngles();
    }
    d->m_fromV3 = *from;
    d->m_toV3 = to;
    d->m_isLocal = isLocal;
    return Start(d);
}

// Eases the four quaternion components instead of angles. An empty from is filled with the current
// rotation, which requires an object.
AnimHandle AnimSystem::Rotation(GameObject* go, std::optional<Quaternion> from, Quaternion to, float time,
                                float delayTime, bool isLocal, InterpType interp, bool ignore, RepeatType repeatType,
                                int repeatCount, AnimCallBack callBack, ObjectArray parameter) {
    auto d = make(go, isLocal ? AnimType::LocalRotation : AnimType::Rotation, time, delayTime, interp, ignore,
                  repeatType, repeatCount, std::move(callBack), std::move(parameter));
    if (!from) {
        if (!go) throw std::invalid_argument("a rotation needs an object");
        from = isLocal ? go->transform()->localRotation() : go->transform()->rotation();
    }
    d->m_fromQ4 = *from;
    d->m_toQ4 = to;
    d->m_isLocal = isLocal;
    return Start(d);
}

AnimHandle AnimSystem::Rotation(GameObject* go, std::optional<Vector3> from, Vector3 to, float time, float delayTime,
                                bool isLocal, InterpType interp, bool ignore, RepeatType repeatType, int repeatCount,
                                AnimCallBack callBack, ObjectArray parameter) {
    // Stays empty when from is empty, so the quaternion overload reads the current rotation
    // itself.
    std::optional<Quaternion> q;
    if (from) q = Quaternion::Euler(*from);
    return Rotation(go, q, Quaternion::Euler(to), time, delayTime, isLocal, interp, ignore, repeatType, repeatCount,
                    std::move(callBack), std::move(parameter));
}

// delayTime stands after repeatCount here, unlike in the other entry points. Only the local scale
// is animated.
AnimHandle AnimSystem::Scale(GameObject* go, std::optional<Vector3> from, Vector3 to, float time, InterpType interp,
                             bool ignore, RepeatType repeatType, int repeatCount, float delayTime,
                             AnimCallBack callBack, ObjectArray parameter) {
    auto d = make(go, AnimType::LocalScale, time, delayTime, interp, ignore, repeatType, repeatCount,
                  std::move(callBack), std::move(parameter));
    if (!from) {
        if (!go) throw std::invalid_argument("a scale tween needs an object");
        from = go->transform()->localScale();
    }
    d->m_fromV3 = *from;
    d->m_toV3 = to;
    return Start(d);
}

namespace {
// A tween (not started yet) that calls a method with the value between from
// and to.
template <class M, class V>
AnimHandle customTween(AnimType type, M method, M AnimData::*methodField, V from, V to, V AnimData::*fromField,
                       V AnimData::*toField, float time, float delayTime, InterpType interp, bool ignore,
                       RepeatType repeatType, int repeatCount, AnimCallBack callBack, ObjectArray parameter) {
    // No target object, so Apply skips its check for a destroyed target, and StopAnim by object
    // cannot find the tween: the caller has to keep the handle. Whatever the method captures must
    // outlive the tween or check for itself.
    auto d = make(nullptr, type, time, delayTime, interp, ignore, repeatType, repeatCount, std::move(callBack),
                  std::move(parameter));
    (*d).*methodField = std::move(method);
    (*d).*fromField = from;
    (*d).*toField = to;
    return d;
}
}  // namespace

// The custom kinds differ only in the fields they hand to customTween. The AnimType must fit those
// fields, since Apply picks the method and the values by the type alone; a mismatch would compile
// and then call nothing.
AnimHandle AnimSystem::CustomMethodToFloat(AnimCustomMethodFloat method, float from, float to, float time,
                                           float delayTime, InterpType interp, bool ignore, RepeatType repeatType,
                                           int repeatCount, AnimCallBack callBack, ObjectArray parameter) {
    return Start(customTween(AnimType::Custom_Float, std::move(method), &AnimData::m_customMethodFloat, from, to,
                       &AnimData::m_fromFloat, &AnimData::m_toFloat, time, delayTime, interp, ignore, repeatType,
                       repeatCount, std::move(callBack), std::move(parameter)));
}

AnimHandle AnimSystem::CustomMethodToVector2(AnimCustomMethodVector2 method, Vector2 from, Vector2 to, float time,
                                             float delayTime, InterpType interp, bool ignore, RepeatType repeatType,
                                             int repeatCount, AnimCallBack callBack, ObjectArray parameter) {
    return Start(customTween(AnimType::Custom_Vector2, std::move(method), &AnimData::m_customMethodV2, from, to,
                       &AnimData::m_fromV2, &AnimData::m_toV2, time, delayTime, interp, ignore, repeatType,
                       repeatCount, std::move(callBack), std::move(parameter)));
}

// Its values go through Value3 and the m_fromV3 and m_toV3 fields, like those of a move.
AnimHandle AnimSystem::CustomMethodToVector3(AnimCustomMethodVector3 method, Vector3 from, Vector3 to, float time,
                                             float delayTime, InterpType interp, bool ignore, RepeatType repeatType,
                                             int repeatCount, AnimCallBack callBack, ObjectArray parameter) {
    return Start(customTween(AnimType::Custom_Vector3, std::move(method), &AnimData::m_customMethodV3, from, to,
                       &AnimData::m_fromV3, &AnimData::m_toV3, time, delayTime, interp, ignore, repeatType,
                       repeatCount, std::move(callBack), std::move(parameter)));
}

AnimHandle AnimSystem::CustomMethodToVector4(AnimCustomMethodVector4 method, Vector4 from, Vector4 to, float time,
                                             float delayTime, InterpType interp, bool ignore, RepeatType repeatType,
                                             int repeatCount, AnimCallBack callBack, ObjectArray parameter) {
    return Start(customTween(AnimType::Custom_Vector4, std::move(method), &AnimData::m_customMethodV4, from, to,
                       &AnimData::m_fromV4, &AnimData::m_toV4, time, delayTime, interp, ignore, repeatType,
                       repeatCount, std::move(callBack), std::move(parameter)));
}

// space is the pause between two flips and time the length of the whole tween. The flips follow
// their own timer in UpdateBlink, so the object may be left active or inactive at the end.
AnimHandle AnimSystem::Blink(GameObject* go, float space, float time, float delayTime, bool ignore,
                             RepeatType repeatType, int repeatCount, AnimCallBack callBack, ObjectArray parameter) {
    auto d = make(go, AnimType::Blink, time, delayTime, InterpType::Default, ignore, repeatType, repeatCount,
                  std::move(callBack), std::move(parameter));
    d->m_space = space;
    return Start(d);
}

// The version with explicit control points: Bezier2 uses the first, Bezier3 the first two. An
// empty list is logged when the tween starts, while a list too short for the path type fails on
// the first step. These tweens run on scaled time, as ignore is fixed to false.
AnimHandle AnimSystem::BezierMove(GameObject* go, std::optional<Vector3> from, Vector3 to,
                                  std::vector<Vector3> bezier_contral, float time, float delayTime,
                                  RepeatType repeatType, int repeatCount, InterpType interp, bool isLocal,
                                  PathType bezierMoveType, AnimCallBack callBack, ObjectArray parameter) {
    auto d = make(go, isLocal ? AnimType::LocalPosition : AnimType::Position, time, delayTime, interp, false,
                  repeatType, repeatCount, std::move(callBack), std::move(parameter));
    d->m_fromV3 = from ? *from : positionOf(go, isLocal);
    d->m_toV3 = to;
    d->m_isLocal = isLocal;
    d->m_pathType = bezierMoveType;
    d->m_v3Contral = std::move(bezier_contral);
    return Start(d);
}

AnimHandle AnimSystem::BezierMove(GameObject* go, std::optional<Vector3> from, Vector3 to,
                                  std::vector<Vector3> bezier_contral, float time, InterpType interp, bool isLocal,
                                  PathType bezierMoveType, AnimCallBack callBack, ObjectArray parameter) {
    // The count does not matter here, because Once ends the tween before AnimReplayLogic reads it.
    return BezierMove(go, from, to, std::move(bezier_contral), time, 0, RepeatType::Once, -1, interp, isLocal,
                      bezierMoveType, std::move(callBack), std::move(parameter));
}

AnimHandle AnimSystem::BezierMove(GameObject* go, Vector3 to, std::vector<Vector3> bezier_contral, float time,
                                  InterpType interp, RepeatType repeatType, bool isLocal, PathType bezierMoveType,
                                  AnimCallBack callBack, ObjectArray parameter) {
    // Reads the position at the time of the call, so a null object throws here.
    return BezierMove(go, std::optional<Vector3>(positionOf(go, isLocal)), to, std::move(bezier_contral), time, 0,
                      repeatType, -1, interp, isLocal, bezierMoveType, std::move(callBack), std::move(parameter));
}

// The version with radii instead of points: BezierInit picks random control points within the
// given distances, so each call gives a slightly different path. It needs two radii even for
// Bezier2.
AnimHandle AnimSystem::BezierMove(GameObject* go, std::optional<Vector3> from, Vector3 to, float time,
                                  std::vector<float> radius, RepeatType repeatType, int repeatCount, float delayTime,
                                  InterpType interp, bool isLocal, PathType bezierMoveType, AnimCallBack callBack,
                                  ObjectArray parameter) {
    auto d = make(go, isLocal ? AnimType::LocalPosition : AnimType::Position, time, delayTime, interp, false,
                  repeatType, repeatCount, std::move(callBack), std::move(parameter));
    d->m_fromV3 = from ? *from : positionOf(go, isLocal);
    d->m_toV3 = to;
    d->m_isLocal = isLocal;
    d->m_pathType = bezierMoveType;
    d->m_floatContral = std::move(radius);
    return Start(d);
}

AnimHandle AnimSystem::BezierMove(GameObject* go, Vector3 from, Vector3 to, float time, std::vector<float> radius,
                                  float delayTime, InterpType interp, bool isLocal, PathType bezierMoveType,
                                  AnimCallBack callBack, ObjectArray parameter) {
    return BezierMove(go, std::optional<Vector3>(from), to, time, std::move(radius), RepeatType::Once, 1, delayTime,
                      interp, isLocal, bezierMoveType, std::move(callBack), std::move(parameter));
}

AnimHandle AnimSystem::BezierMove(GameObject* go, Vector3 to, float time, RepeatType repeatType,
                                  std::vector<float> radius, InterpType interp, float delayTime, bool isLocal,
                                  PathType bezierMoveType, AnimCallBack callBack, ObjectArray parameter) {
    return BezierMove(go, std::optional<Vector3>(positionOf(go, isLocal)), to, time, std::move(radius), repeatType, 1,
                      delayTime, interp, isLocal, bezierMoveType, std::move(callBack), std::move(parameter));
}

// ---- ValueTo

void AnimSystem::AnimParamHash::SetData(const ObjectArray& kv) {
    // Old entries go first, so a hash can be reused. If a later key is bad, the pairs before it
    // are already stored when the exception leaves.
    m_data.clear();
    if (kv.size() % 2 != 0) throw std::invalid_argument("AnimParamHash: the parameters must come in key, value pairs");
    for (size_t i = 0; i < kv.size(); i += 2) {
        // The pointer form of any_cast gives null on a mismatch instead of throwing, which leads
        // to the clearer message below. The number in it counts pairs: a bad key at kv[4] is
        // reported as key 2.
        const auto* key = std::any_cast<AnimParamType>(&kv[i]);
        if (!key) throw std::invalid_argument("AnimParamHash: key " + std::to_string(i / 2) + " is no AnimParamType");
        // When a key occurs twice, the later value wins.
        m_data[*key] = kv[i + 1];
    }
}

namespace {
template <class T>
bool take(const std::map<AnimParamType, std::any>& m, AnimParamType key, T& out) {
    // An absent key leaves out untouched, so the field keeps the value it had; the result only
    // says whether the key was there.
    auto it = m.find(key);
    if (it == m.end()) return false;
    // any_cast wants the exact stored type and converts nothing: a time has to be stored as 1.0f,
    // because 1 (an int) or 1.0 (a double) is refused with the exception below.
    const T* v = std::any_cast<T>(&it->second);
    if (!v)
        throw std::invalid_argument("AnimParamHash: the value of key " + std::to_string(static_cast<int>(key)) +
                                    " has the wrong type");
    out = *v;
    return true;
}
}  // namespace

// Maps each key to its AnimData field and starts nothing. A value of the wrong type throws out of
// here, so ValueTo never gets to list a half-filled tween.
AnimHandle AnimSystem::AnimParamHash::GetAnimData() const {
    AnimHandle d = HeapObjectPool<AnimData>::GetObject();
    GameObject* go = nullptr;
    // The map holds a raw pointer, so the object must still exist at this point; from here on the
    // tween holds it through a handle.
    if (take(m_data, AnimParamType::GameObj, go)) d->m_animGameObejct = engine::Ref<GameObject>(go);
    take(m_data, AnimParamType::FromV3, d->m_fromV3);
    take(m_data, AnimParamType::FromV2, d->m_fromV2);
    take(m_data, AnimParamType::FromFloat, d->m_fromFloat);
    take(m_data, AnimParamType::FromColor, d->m_fromColor);
    take(m_data, AnimParamType::ToV3, d->m_toV3);
    take(m_data, AnimParamType::ToV2, d->m_toV2);
    take(m_data, AnimParamType::ToFloat, d->m_toFloat);
    take(m_data, AnimParamType::ToColor, d->m_toColor);
    take(m_data, AnimParamType::DelayTime, d->m_delayTime);
    take(m_data, AnimParamType::AnimType, d->m_animType);
    take(m_data, AnimParamType::Time, d->m_totalTime);
    take(m_data, AnimParamType::InteType, d->m_interpolationType);
    take(m_data, AnimParamType::IsIgnoreTimeScale, d->m_ignoreTimeScale);
    take(m_data, AnimParamType::PathType, d->m_pathType);
    take(m_data, AnimParamType::V3Control, d->m_v3Contral);
    take(m_data, AnimParamType::floatControl, d->m_floatContral);
    take(m_data, AnimParamType::IsIncludeChild, d->m_isChild);
    take(m_data, AnimParamType::IsLocal, d->m_isLocal);
    take(m_data, AnimParamType::RepeatType, d->m_repeatType);
    take(m_data, AnimParamType::RepeatCount, d->m_repeatCount);
    take(m_data, AnimParamType::CustomMethodV3, d->m_customMethodV3);
    take(m_data, AnimParamType::CustomMethodV2, d->m_customMethodV2);
    take(m_data, AnimParamType::CustomMethodFloat, d->m_customMethodFloat);
    take(m_data, AnimParamType::Space, d->m_space);
    take(m_data, AnimParamType::CallBack, d->m_callBack);
    take(m_data, AnimParamType::CallBackParams, d->m_parameter);
    return d;
}

// Skips the convenience of the other entry points: a start value missing from the hash is not read
// from the object.
AnimHandle AnimSystem::ValueTo(const AnimParamHash& hash) { return Start(hash.GetAnimData()); }

// ---- control

AnimSystem* AnimSystem::GetInstance() {
    // The handle reads as null once the instance is destroyed, so the lookup below runs again and
    // the system comes back by itself.
    if (AnimSystem* s = s_instance.get()) return s;
    // An object of that name already in the scene is reused, and gets the component only if it
    // lacks one. This avoids a second system with its own list.
    GameObject* go = GameObject::Find("AnimSystem");
    if (!go) go = GameObject::Create("AnimSystem");
    AnimSystem* s = go->GetComponent<AnimSystem>();
    if (!s) s = go->AddComponent<AnimSystem>();
    // Keeps the running tweens across scene changes; done only while playing.
    if (engine::Application::isPlaying) GameObject::DontDestroyOnLoad(go);
    s_instance = engine::Ref<AnimSystem>(s);
    return s;
}

// The single way out of the list for the control methods. The flag takes effect at once, since the
// other methods check it; the entry itself goes now or, during a pass, at its end. Erasing in the
// middle of a pass would shift the indices in Update and could free the tween it is working on.
void AnimSystem::Remove(const AnimHandle& data) {
    if (!data || data->Internal_removed) return;
    data->Internal_removed = true;
    if (!m_inPass) Compact();
}

void AnimSystem::Compact() {
    std::erase_if(animList, [](const AnimHandle& a) { return a->Internal_removed; });
}

void AnimSystem::StopAnim(GameObject* go, bool isCallBack) {
    AnimSystem* s = GetInstance();
    // A copy, because a callback may start or stop tweens and so change animList during the loop.
    // It also keeps each tween alive until the loop is done.
    const auto snapshot = s->animList;
    for (const AnimHandle& a : snapshot) {
        // The flag is checked again for each entry, as an earlier callback may have removed this
        // one. A null go matches nothing; otherwise it would hit the custom method tweens, which
        // have no object.
        if (a->Internal_removed || !go || a->m_animGameObejct.get() != go) continue;
        if (isCallBack) a->ExecuteCallBack();
        s->Remove(a);
    }
}

void AnimSystem::StopAnim(const AnimHandle& data, bool isCallBack) {
    if (!data || data->Internal_removed) return;
    AnimSystem* s = GetInstance();
    // A handle that is not listed was never started here, so neither its callback nor the removal
    // applies.
    if (std::find(s->animList.begin(), s->animList.end(), data) == s->animList.end()) return;
    if (isCallBack) data->ExecuteCallBack();
    s->Remove(data);
}

// Takes the tween off the list without its callback. Its time and values stay in the handle, and
// Restart can list it again, beginning at time 0.
void AnimSystem::Pause(const AnimHandle& data) { StopAnim(data, false); }

// A tween still waiting out its delay counts as playing, because it is listed from Start on.
bool AnimSystem::IsPlaying(const AnimHandle& data) {
    if (!data || data->Internal_removed) return false;
    const auto& list = GetInstance()->animList;
    return std::find(list.begin(), list.end(), data) != list.end();
}

void AnimSystem::Restart(const AnimHandle& data) {
    if (!data) return;
    data->m_currentTime = 0;
    data->m_isDone = false;
    AnimSystem* s = GetInstance();
    // Paused during a pass, it is still listed until the pass ends: it stays.
    if (std::find(s->animList.begin(), s->animList.end(), data) != s->animList.end()) {
        // It is still listed, so clearing the mark is enough. Going through Start would list it
        // twice and step it twice per frame.
        data->Internal_removed = false;
        // Otherwise the end of the pass would mark the tween as removed again.
        std::erase(s->removeList, data);
        return;
    }
    // Has to be cleared before Start, or the next Compact would throw the tween out.
    data->Internal_removed = false;
    Start(data);
}

// Jumps to the end: with the clock set to the total time, ExecuteUpdate clamps it there and
// applies the end value. Repeats are not asked for, so a looping tween ends too.
void AnimSystem::FinishAnim(const AnimHandle& data) {
    if (!data || data->Internal_removed) return;
    AnimSystem* s = GetInstance();
    if (std::find(s->animList.begin(), s->animList.end(), data) == s->animList.end()) return;
    data->m_delayTime = 0;
    data->m_currentTime = data->m_totalTime;
    // The callback is skipped when the last step failed, for example because the target is gone;
    // the tween is removed in both cases.
    if (data->ExecuteUpdate()) data->ExecuteCallBack();
    s->Remove(data);
}

void AnimSystem::ClearAllAnim(bool isCallBack) {
    AnimSystem* s = GetInstance();
    // Works on a copy, so tweens started by the callbacks are not part of this clearing and keep
    // running.
    const auto snapshot = s->animList;
    for (const AnimHandle& a : snapshot) {
        if (a->Internal_removed) continue;
        if (isCallBack) a->ExecuteCallBack();
        s->Remove(a);
    }
}

void AnimSystem::Update() {
    // From here until it is reset, Remove only marks tweens.
    m_inPass = true;
    // The count is read on every step: tweens started by callbacks join this pass.
    // Nothing leaves the list during the pass, so the tweens stay alive.
    for (size_t i = 0; i < animList.size(); ++i) {
        // The raw pointer stays valid even if a callback appends and the vector reallocates: the
        // AnimData itself does not move, only the handles to it. A reference to animList[i] would
        // not survive that.
        AnimData* a = animList[i].get();
        // Marked earlier in this pass, for instance by another tween's callback.
        if (a->Internal_removed) continue;
        if (!a->ExecuteUpdate()) {
            // A failed step drops the tween without its callback.
            removeList.push_back(animList[i]);
            continue;
        }
        if (a->m_isDone) {
            // Runs after every pass, so a looping tween calls it once per round.
            a->ExecuteCallBack();
            // The callback may have stopped this very tween; the flag is then set and the tween
            // must not be rewound for another pass.
            if (!a->Internal_removed && !a->AnimReplayLogic()) removeList.push_back(animList[i]);
        }
    }
    m_inPass = false;
    // Only now are the finished tweens marked, so during the pass they still counted as playing.
    // Compact then erases them together with those that Remove marked meanwhile.
    for (const AnimHandle& a : removeList) a->Internal_removed = true;
    removeList.clear();
    Compact();
}

void AnimSystem::OnDestroy() {
    // The handle may already read as null while its object is being destroyed, hence the second
    // test. A duplicate component leaves a live instance in place.
    if (s_instance.get() == this || !s_instance) s_instance = nullptr;
}
