/*
 * Runs one tween. Init resolves the target into weak handles and lists, and for the colour and
 * alpha kinds writes the start value at once. After that, ExecuteUpdate moves the clock on each
 * frame and has Apply compute the value, through Ease or a Bezier path, and write it to what Init
 * collected, so Init has to come first. A step that cannot go on throws, and ExecuteUpdate turns
 * that into a false result for its caller. When the time is up it sets m_isDone, and
 * AnimReplayLogic then either rewinds the clock for another pass or reports the end.
 */
#include "assets/AnimData.h"

#include <stdexcept>

#include "assets/AnimInterp.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteRenderer.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// Components of T on `go` and below it; inactive objects only with `includeInactive`.
template <class T>
void collect(engine::GameObject* go, bool includeInactive, std::vector<T*>& out) {
    // Returning here cuts off the whole subtree, which loses nothing: no object below an inactive
    // one can be active in the hierarchy.
    if (!includeInactive && !go->activeInHierarchy()) return;
    for (T* c : go->GetComponents<T>()) out.push_back(c);
    for (engine::Transform* child : go->transform()->children()) collect(child->gameObject(), includeInactive, out);
}

// Looks at the component's own object only, so a graphic below a masked parent still takes part in
// the tween.
bool hasMask(const engine::Component* c) {
    return c->gameObject()->GetComponent<engine::Mask>() != nullptr;
}

// The exception unwinds out of Apply to the guard in ExecuteUpdate, which ends the step. Since
// this never returns, callers may use the pointer right after their check.
[[noreturn]] void targetGone() { throw std::runtime_error("the object of the tween has been destroyed"); }

bool isRotationKind(AnimType t) {
    return t == AnimType::LocalRotate || t == AnimType::Rotate || t == AnimType::LocalRotation ||
           t == AnimType::Rotation;
}

// Relies on the enum order: the transform kinds hold the values 0 (LocalPosition) to 6 (Rotation),
// and Color at 7 is the first to fail the test. A kind inserted among them would be treated as a
// transform kind by Init and Apply.
bool isTransformKind(AnimType t) { return static_cast<int>(t) <= static_cast<int>(AnimType::Rotation); }

}  // namespace

AnimData::AnimData() { m_repeatCount = -1; }

// The branch taken here decides which handle or list is filled, and Apply reads that same one for
// the same m_animType, so the two must change together.
void AnimData::Init() {
    engine::GameObject* go = m_animGameObejct.get();
    targetName = go ? go->name() : "customMethod";
    // Lets Apply tell a destroyed target from a tween that never had one, such as the custom
    // method kinds.
    m_hadTarget = go != nullptr;
    if (go) {
        if (isTransformKind(m_animType)) {
            m_transform = engine::Ref<engine::Transform>(go->transform());
            m_transformRaw = go->transform();
        } else if (m_animType == AnimType::UI_AnchoredPosition || m_animType == AnimType::UI_SizeDetal) {
            // The cast gives null for an object with a plain Transform. That is not an error yet;
            // Apply deals with it on the first step.
            m_rectRransform = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(go->transform()));
        } else if (m_animType == AnimType::UI_Color) {
            std::vector<engine::Graphic*> found;
            // The child search takes active objects only; without it, every Graphic on the object
            // itself is used.
            if (m_isChild)
                collect(go, false, found);
            else
                found = go->GetComponents<engine::Graphic>();
            for (engine::Graphic* g : found)
                if (!hasMask(g)) {
                    m_graphicList_Image.emplace_back(g);
                    // Written now rather than on the first step, so the old colour does not show
                    // in between.
                    g->SetColor(m_fromColor);
                }
        } else if (m_animType == AnimType::UI_Alpha) {
            std::vector<engine::Graphic*> found;
            // Unlike UI_Color, the child search here includes inactive objects, and without it
            // just the one Graphic returned by GetComponent is used.
            if (m_isChild)
                collect(go, true, found);
            else if (engine::Graphic* g = go->GetComponent<engine::Graphic>())
                found.push_back(g);
            for (engine::Graphic* g : found) {
                if (hasMask(g)) continue;
                m_graphicList_Image.emplace_back(g);
                // Entry i of m_oldColor belongs to entry i of m_graphicList_Image. Masked graphics
                // are skipped before either list grows, which keeps the two in step.
                m_oldColor.push_back(g->color());
                Color c = g->color();
                c.a = m_fromFloat;
                g->SetColor(c);
            }
        } else if (m_animType == AnimType::Color || m_animType == AnimType::Alpha) {
            std::vector<engine::SpriteRenderer*> sprites;
            std::vector<engine::TextMesh*> texts;
            if (m_isChild) {
                collect(go, false, sprites);
                // Texts take part in Alpha only; a Color tween works on sprites alone.
                if (m_animType == AnimType::Alpha) collect(go, false, texts);
            } else {
                if (auto* s = go->GetComponent<engine::SpriteRenderer>()) sprites.push_back(s);
                if (m_animType == AnimType::Alpha)
                    if (auto* t = go->GetComponent<engine::TextMesh>()) texts.push_back(t);
            }
            // For Alpha, sprites go first and texts second, with one m_oldColor entry per object
            // in that order. Two sprites and one text use the entries 0, 1 and 2, and Apply walks
            // them the same way.
            for (auto* s : sprites) {
                m_animObjectList_Sprite.emplace_back(s);
                if (m_animType == AnimType::Color) {
                    s->SetColor(m_fromColor);
                } else {
                    m_oldColor.push_back(s->color());
                    s->SetColor({s->color().r, s->color().g, s->color().b, m_fromFloat});
                }
            }
            for (auto* t : texts) {
                m_animObjectList_TextMeshList.emplace_back(t);
                m_oldColor.push_back(t->color());
                t->SetColor({t->color().r, t->color().g, t->color().b, m_fromFloat});
            }
        }
    }
    // Rotations take no path.
    if (m_pathType != PathType::Line && !isRotationKind(m_animType)) BezierInit();
}

// Prepares the control points for Value3. Points given by the caller win; radii count only when
// there are none, and they place the points at random. The result stays in m_v3Contral, so
// repeated passes follow the same path. With neither points nor radii the error is only logged
// here, and Value3 throws on the first step.
void AnimData::BezierInit() {
    if (m_v3Contral.empty() && !m_floatContral.empty()) {
        // Needed for Bezier2 as well, because the second radius is read below whatever the path
        // type is.
        if (m_floatContral.size() < 2) throw std::out_of_range("a Bezier tween needs two radii");
        m_v3Contral.assign(3, Vector3{});
        m_v3Contral[0] = m_fromV3 + engine::RandomInsideUnitSphere() * m_floatContral[0];
        m_v3Contral[1] = m_toV3 + engine::RandomInsideUnitSphere() * m_floatContral[1];
        // A quadratic path has a single control point, so it is placed around the middle instead
        // of the start: for a move from x = 0 to x = 10 it is scattered around x = 5.
        if (m_pathType == PathType::Bezier2)
            m_v3Contral[0] = (m_fromV3 + m_toV3) * 0.5f + engine::RandomInsideUnitSphere() * m_floatContral[0];
    } else if (m_v3Contral.empty()) {
        engine::Debug::LogError("bezierInit(): v3Contral && floatContral == null");
    }
    // A flat path stays flat.
    if (m_fromV3.z == m_toV3.z) {
        // The random offset also shifts z, which would carry a path between two points of equal z
        // out of their plane.
        if (!m_v3Contral.empty()) m_v3Contral[0].z = m_fromV3.z;
        if (m_v3Contral.size() > 1) m_v3Contral[1].z = m_toV3.z;
    }
}

float AnimData::Ease(float from, float to) const {
    return AnimInterp::Get(m_interpolationType, from, to, m_currentTime, m_totalTime);
}

// Each axis is eased on its own. For Euler angles this means the plain numeric way, not the
// shortest turn: a linear run from 350 to 10 passes 180 halfway.
Vector3 AnimData::Line3(Vector3 from, Vector3 to) const {
    return {Ease(from.x, to.x), Ease(from.y, to.y), Ease(from.z, to.z)};
}

Vector3 AnimData::Value3(Vector3 from, Vector3 to) const {
    if (m_pathType == PathType::Line) return Line3(from, to);
    // The plain share of elapsed time, so m_interpolationType shapes Line paths only. A duration
    // of 0 counts as finished, which avoids the division and gives the end point.
    const float u = m_totalTime > 0 ? m_currentTime / m_totalTime : 1;
    const float v = 1 - u;
    if (m_pathType == PathType::Bezier2) {
        if (m_v3Contral.empty()) throw std::out_of_range("a quadratic Bezier path needs one control point");
        // Halfway the weights are 0.25, 0.5 and 0.25: from 0 over control point 8 to 4 gives 0 + 4
        // + 1 = 5.
        return from * (v * v) + m_v3Contral[0] * (2 * v * u) + to * (u * u);
    }
    if (m_v3Contral.size() < 2) throw std::out_of_range("a cubic Bezier path needs two control points");
    // Halfway the weights are 0.125, 0.375, 0.375 and 0.125. The curve starts and ends exactly on
    // from and to, but only leans towards the control points.
    return from * (v * v * v) + m_v3Contral[0] * (3 * v * v * u) + m_v3Contral[1] * (3 * v * u * u) + to * (u * u * u);
}

// Goes through Value3 so that 2D values can follow Bezier paths too; the z of the control points
// is dropped.
Vector2 AnimData::Value2(Vector2 from, Vector2 to) const {
    const Vector3 r = Value3({from.x, from.y, 0}, {to.x, to.y, 0});
    return {r.x, r.y};
}

Color AnimData::ValueColor(Color from, Color to) const {
    return {Ease(from.r, to.r), Ease(from.g, to.g), Ease(from.b, to.b), Ease(from.a, to.a)};
}

// m_timer starts at 0, so the first step only subtracts the frame time. The next one finds it
// negative, flips the object and reloads m_space.
void AnimData::UpdateBlink() {
    if (m_timer >= 0) {
        m_timer -= engine::Time::deltaTime;
        return;
    }
    m_timer = m_space;
    engine::GameObject* go = m_animGameObejct.get();
    if (!go) targetGone();
    go->SetActive(!go->activeSelf());
}

// Runs on every step, during the delay too: the clock stands still then, and the start value is
// written again each frame.
void AnimData::Apply() {
    // Transform kinds notice a destroyed target through their transform.
    if (m_hadTarget && !isTransformKind(m_animType) && !m_animGameObejct) targetGone();
    switch (m_animType) {
        case AnimType::LocalPosition:
        case AnimType::Position:
        case AnimType::LocalScale:
        case AnimType::LocalRotate:
        case AnimType::Rotate:
        case AnimType::LocalRotation:
        case AnimType::Rotation: {
            engine::Transform* t = m_transformRaw;
            // The order matters: once the handle has expired, t may point to freed memory, so
            // IsDestroyed may be called only after that test.
            if (!t || m_transform.weak().expired() || t->IsDestroyed()) targetGone();
            switch (m_animType) {
                case AnimType::LocalPosition:
                    t->SetLocalPosition(Value3(m_fromV3, m_toV3));
                    break;
                case AnimType::Position: {
                    Vector3 to = m_toV3;
                    // Looked up on each step, so the tween follows a moving end object. Without
                    // one, or once it is gone, m_toV3 is the end.
                    if (engine::Transform* end = m_toTransform.get()) to = end->position();
                    t->SetPosition(Value3(m_fromV3, to));
                    break;
                }
                case AnimType::LocalScale:
                    t->SetLocalScale(Value3(m_fromV3, m_toV3));
                    break;
                case AnimType::LocalRotate:
                    t->SetLocalRotation(engine::Quaternion::Euler(Line3(m_fromV3, m_toV3)));
                    break;
                case AnimType::Rotate:
                    t->SetRotation(engine::Quaternion::Euler(Line3(m_fromV3, m_toV3)));
                    break;
                // Stands for LocalRotation and Rotation, the two kinds that work on m_fromQ4 and
                // m_toQ4.
                default: {
                    const engine::Quaternion q{Ease(m_fromQ4.x, m_toQ4.x), Ease(m_fromQ4.y, m_toQ4.y),
                                               Ease(m_fromQ4.z, m_toQ4.z), Ease(m_fromQ4.w, m_toQ4.w)};
                    m_animType == AnimType::LocalRotation ? t->SetLocalRotation(q) : t->SetRotation(q);
                }
            }
            break;
        }
        case AnimType::Color: {
            const Color c = ValueColor(m_fromColor, m_toColor);
            for (auto& r : m_animObjectList_Sprite) {
                // One destroyed sprite ends the tween for the whole group; the sprites before it
                // have already received this step's colour.
                if (!r) targetGone();
                r->SetColor(c);
            }
            break;
        }
        case AnimType::Alpha: {
            const float a = Ease(m_fromFloat, m_toFloat);
            // Runs on through both loops, because the text colours follow the sprite colours in
            // m_oldColor.
            size_t i = 0;
            for (auto& r : m_animObjectList_Sprite) {
                if (!r) targetGone();
                colTmp = m_oldColor[i++];
                // Only the alpha is animated; red, green and blue go back to what Init saved, so
                // colour changes made by others meanwhile are overwritten.
                colTmp.a = a;
                r->SetColor(colTmp);
            }
            for (auto& r : m_animObjectList_TextMeshList) {
                if (!r) targetGone();
                colTmp = m_oldColor[i++];
                colTmp.a = a;
                r->SetColor(colTmp);
            }
            break;
        }
        case AnimType::UI_Color: {
            const Color c = ValueColor(m_fromColor, m_toColor);
            for (auto& g : m_graphicList_Image) {
                if (!g) targetGone();
                g->SetColor(c);
            }
            break;
        }
        case AnimType::UI_Alpha: {
            const float a = Ease(m_fromFloat, m_toFloat);
            for (size_t i = 0; i < m_graphicList_Image.size(); ++i) {
                engine::Graphic* g = m_graphicList_Image[i].get();
                if (!g) targetGone();
                colTmp = m_oldColor[i];
                colTmp.a = a;
                g->SetColor(colTmp);
            }
            break;
        }
        case AnimType::UI_AnchoredPosition: {
            engine::RectTransform* r = m_rectRransform.get();
            if (!r) throw std::runtime_error(targetName + " has no RectTransform");
            r->SetAnchoredPosition3D(Value3(m_fromV3, m_toV3));
            break;
        }
        case AnimType::UI_SizeDetal: {
            engine::RectTransform* r = m_rectRransform.get();
            if (!r) {
                // Unlike the anchored position above, this does not throw: the tween keeps running
                // to its end and its callback.
                engine::Debug::LogError("AnimSystem " + targetName + " has no RectTransform, its size cannot be set");
                break;
            }
            r->SetSizeDelta(Value2(m_fromV2, m_toV2));
            break;
        }
        case AnimType::Custom_Vector4: {
            const engine::Vector4 v{Ease(m_fromV4.x, m_toV4.x), Ease(m_fromV4.y, m_toV4.y), Ease(m_fromV4.z, m_toV4.z),
                                    Ease(m_fromV4.w, m_toV4.w)};
            // The method has a guard of its own, so an exception from it does not fail the step
            // and the tween carries on.
            if (m_customMethodV4) engine::GuardedCall([&] { m_customMethodV4(v); });
            break;
        }
        case AnimType::Custom_Vector3: {
            const Vector3 v = Value3(m_fromV3, m_toV3);
            if (m_customMethodV3) engine::GuardedCall([&] { m_customMethodV3(v); });
            break;
        }
        case AnimType::Custom_Vector2: {
            const Vector2 v = Value2(m_fromV2, m_toV2);
            if (m_customMethodV2) engine::GuardedCall([&] { m_customMethodV2(v); });
            break;
        }
        case AnimType::Custom_Float: {
            const float v = Ease(m_fromFloat, m_toFloat);
            if (m_customMethodFloat) engine::GuardedCall([&] { m_customMethodFloat(v); });
            break;
        }
        case AnimType::Blink:
            UpdateBlink();
            break;
    }
}

bool AnimData::ExecuteUpdate() {
    return engine::GuardedCall(
        [&] {
            const float dt = m_ignoreTimeScale ? engine::Time::unscaledDeltaTime : engine::Time::deltaTime;
            // A frame counts either for the delay or for the clock. With 0.05 of delay left and a
            // step of 0.1 the delay becomes -0.05, and the excess is not added to m_currentTime.
            if (m_delayTime > 0)
                m_delayTime -= dt;
            else
                m_currentTime += dt;
            if (m_currentTime >= m_totalTime) {
                // Clamped before Apply, so the last value is taken at the end time and not beyond
                // it: 0.98 + 0.05 of a 1 second tween counts as 1.
                m_currentTime = m_totalTime;
                m_isDone = true;
            }
            Apply();
        },
        [&] { return "AnimSystem Error ! targetName: " + targetName + " Exception: "; },
        engine::CatchLog{.causes = false});
}

void AnimData::ExecuteCallBack() {
    if (m_callBack) engine::GuardedCall([&] { m_callBack(m_parameter); });
}

// Called once a pass is over, so m_repeatCount is the total number of passes: 3 goes to 2 and 1,
// which both play again, then to 0, which ends the tween. Once returns before the count is looked
// at.
bool AnimData::AnimReplayLogic() {
    switch (m_repeatType) {
        case RepeatType::Once:
            return false;
        case RepeatType::PingPang:
            // The next pass runs back: 0 to 10 is followed by 10 to 0. The fall-through then
            // rewinds the clock as for Loop.
            std::swap(m_fromV3, m_toV3);
            std::swap(m_fromV2, m_toV2);
            std::swap(m_fromFloat, m_toFloat);
            [[fallthrough]];
        case RepeatType::Loop:
            m_isDone = false;
            m_currentTime = 0;
            break;
    }
    // -1 means no limit and must not be decremented.
    if (m_repeatCount == -1) return true;
    --m_repeatCount;
    return m_repeatCount > 0;
}

void AnimData::ShowDebug() const {
    const AnimData fresh;
    // Compares the formatted texts, so a difference too small to show in them is not reported.
    auto report = [this](const char* field, const std::string& now, const std::string& before) {
        if (now != before)
            engine::Debug::Log("AnimData " + targetName + " " + field + ": " + now + " (default " + before + ")");
    };
    auto f = [](float v) { return engine::FormatFloat(v, 3); };
    auto n = [](auto e) { return std::to_string(static_cast<int>(e)); };
    report("m_animType", n(m_animType), n(fresh.m_animType));
    report("m_interpolationType", n(m_interpolationType), n(fresh.m_interpolationType));
    report("m_pathType", n(m_pathType), n(fresh.m_pathType));
    report("m_repeatType", n(m_repeatType), n(fresh.m_repeatType));
    report("m_ignoreTimeScale", n(m_ignoreTimeScale), n(fresh.m_ignoreTimeScale));
    report("m_delayTime", f(m_delayTime), f(fresh.m_delayTime));
    report("m_isDone", n(m_isDone), n(fresh.m_isDone));
    report("m_currentTime", f(m_currentTime), f(fresh.m_currentTime));
    report("m_totalTime", f(m_totalTime), f(fresh.m_totalTime));
    report("m_repeatCount", n(m_repeatCount), n(fresh.m_repeatCount));
    report("m_fromQ4", m_fromQ4.ToString(), fresh.m_fromQ4.ToString());
    report("m_toQ4", m_toQ4.ToString(), fresh.m_toQ4.ToString());
    report("m_fromV3", m_fromV3.ToString(), fresh.m_fromV3.ToString());
    report("m_toV3", m_toV3.ToString(), fresh.m_toV3.ToString());
    report("m_fromV2", m_fromV2.ToString(), fresh.m_fromV2.ToString());
    report("m_toV2", m_toV2.ToString(), fresh.m_toV2.ToString());
    report("m_fromFloat", f(m_fromFloat), f(fresh.m_fromFloat));
    report("m_toFloat", f(m_toFloat), f(fresh.m_toFloat));
    report("m_fromColor", m_fromColor.ToString(), fresh.m_fromColor.ToString());
    report("m_toColor", m_toColor.ToString(), fresh.m_toColor.ToString());
    report("m_space", f(m_space), f(fresh.m_space));
    report("m_timer", f(m_timer), f(fresh.m_timer));
    report("m_isChild", n(m_isChild), n(fresh.m_isChild));
    report("m_isLocal", n(m_isLocal), n(fresh.m_isLocal));
    report("targetName", targetName, fresh.targetName);
}
