/*
 * Walks transform trees, rotates vectors in the XZ plane, formats numbers as text and drives
 * animators and particle systems. The tree walks handle an object before its children and do
 * nothing for null. The ToSaveString overloads for vectors and colours all build on FloatText.
 */
#include "app/ExpandMethod.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"

namespace {
constexpr float kDeg2Rad = 0.0174532924f;
}

void ExpandMethod::SetLayer(engine::GameObject* go, int layer) {
    if (!go) return;
    go->SetLayer(layer);
    for (engine::Transform* child : go->transform()->children()) SetLayer(child->gameObject(), layer);
}

void ExpandMethod::SetScale(engine::Transform* transform, engine::Vector3 scale, bool recursion) {
    if (!transform) return;
    transform->SetLocalScale(scale);
    if (recursion)
        for (engine::Transform* child : transform->children()) SetScale(child, scale, true);
}

void ExpandMethod::SetActiveOptimize(engine::GameObject* go, bool isActive) {
    if (go && go->activeSelf() != isActive) go->SetActive(isActive);
}

// Turns from +X towards +Z: at 90 degrees (1, y, 0) becomes about (0, y, 1).
engine::Vector3 ExpandMethod::Vector3RotateInXZ(engine::Vector3 d, float angle) {
    float a = angle * kDeg2Rad;
    float c = std::cos(a), s = std::sin(a);
    return {d.x * c - d.z * s, d.y, d.x * s + d.z * c};
}

// The opposite turn: at 90 degrees (1, y, 0) becomes about (0, y, -1).
engine::Vector3 ExpandMethod::Vector3RotateInXZ2(engine::Vector3 d, float angle) {
    float a = angle * kDeg2Rad;
    float c = std::cos(a), s = std::sin(a);
    return {d.x * c + d.z * s, d.y, d.z * c - d.x * s};
}

engine::Vector3 ExpandMethod::PostionRotateInXZ(engine::Vector3 p, engine::Vector3 center, float angle) {
    // The negated angle makes this turn the same way as Vector3RotateInXZ2: (3, y, 0) around (2,
    // 0, 0) by 90 degrees gives about (2, y, -1).
    float b = -(angle * kDeg2Rad);
    float c = std::cos(b), s = std::sin(b);
    float dx = p.x - center.x, dz = p.z - center.z;
    return {center.x + dx * c - dz * s, p.y, center.z + dx * s + dz * c};
}

float ExpandMethod::GetRotationAngle(engine::Vector3 dir, engine::Vector3 aim) {
    // Clamped: rounding can push the dot of unit vectors just past +-1.
    double dot = std::clamp(double(dir.x * aim.x + dir.y * aim.y + dir.z * aim.z), -1.0, 1.0);
    double t = std::acos(dot) * 180.0 / 3.14159265358979323846;
    float cross = dir.x * aim.z - dir.z * aim.x;
    // acos alone cannot tell the side, so the sign of cross decides: from (1, 0, 0) to (0, 0, 1)
    // cross is 1 and the result 270, to (0, 0, -1) it is 90. Angles 0 and 180 have no side and
    // stay, so equal directions give 0, not 360.
    if (t != 0 && t != 180 && cross >= 0) return static_cast<float>(360.0 - t);
    return static_cast<float>(t);
}

std::string ExpandMethod::FloatText(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Also catches negative zero, which would print as "-0".
    if (v == 0) return "0";
    char buf[32];
    // 0.1f prints as "0.1" and 12345678 as "1.234568E+07".
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
    return buf;
}

std::string ExpandMethod::ToSaveString(engine::Vector3 v) {
    return FloatText(v.x) + "|" + FloatText(v.y) + "|" + FloatText(v.z);
}

std::string ExpandMethod::ToSaveString(engine::Vector2 v) { return FloatText(v.x) + "|" + FloatText(v.y); }

std::string ExpandMethod::ToSaveString(engine::Color c) {
    return FloatText(c.r) + "|" + FloatText(c.g) + "|" + FloatText(c.b) + "|" + FloatText(c.a);
}

std::string ExpandMethod::ToSaveString(const std::vector<std::string>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += "|";
        out += list[i];
    }
    return out;
}

void ExpandMethod::CustomCrossFade(engine::Animator* animator, const std::string& stateName, int layer, float time) {
    if (!animator) return;
    // Testing the next state too keeps repeated calls from restarting a fade already under way.
    if (animator->GetCurrentAnimatorStateInfo(layer).IsName(stateName) ||
        animator->GetNextAnimatorStateInfo(layer).IsName(stateName))
        return;
    animator->CrossFade(stateName, time, layer);
}

float ExpandMethod::GetCrossFadeProgress(const engine::Animator* animator, int layer) {
    if (!animator || animator->GetNextAnimatorStateInfo(layer).name.empty()) return 1;
    const float t = animator->GetCurrentAnimatorStateInfo(layer).normalizedTime;
    // Whole loops are dropped: a normalized time of 2.25 gives 0.25.
    return t - std::floor(t);
}

namespace {

// Runs f on the object's own particle systems, then on each child's subtree; the same f is passed
// down the whole walk.
template <class F>
void EachParticleSystem(engine::GameObject* go, F&& f) {
    if (!go) return;
    for (engine::ParticleSystem* p : go->GetComponents<engine::ParticleSystem>()) f(*p);
    for (engine::Transform* child : go->transform()->children()) EachParticleSystem(child->gameObject(), f);
}

}  // namespace

void ExpandMethod::RecursionPlay(engine::GameObject* go) {
    EachParticleSystem(go, [](engine::ParticleSystem& p) { p.Play(false); });
}

void ExpandMethod::RecursionStop(engine::GameObject* go) {
    EachParticleSystem(go, [](engine::ParticleSystem& p) { p.Stop(false); });
}

void ExpandMethod::RecursionPause(engine::GameObject* go) {
    EachParticleSystem(go, [](engine::ParticleSystem& p) { p.Pause(false); });
}
