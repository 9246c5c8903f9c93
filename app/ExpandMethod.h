#pragma once
// Helpers on scene objects, vectors, colours and text lists. Main thread only.

#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

class ExpandMethod {
public:
    // Sets the layer of the object and of every descendant.
    static void SetLayer(engine::GameObject* go, int layer);
    // Sets the local scale, with recursion also of every descendant.
    static void SetScale(engine::Transform* transform, engine::Vector3 scale, bool recursion);
    // Changes the active state only when it differs.
    static void SetActiveOptimize(engine::GameObject* go, bool isActive);

    // Fades the layer to the state over `time` unless its current or next
    // state already has that name.
    static void CustomCrossFade(engine::Animator* animator, const std::string& stateName, int layer, float time);
    // 1 without a next state; otherwise the fractional part of the current
    // state's normalized time.
    static float GetCrossFadeProgress(const engine::Animator* animator, int layer);
    // Play, stop or pause every particle system of the object and its descendants.
    static void RecursionPlay(engine::GameObject* go);
    static void RecursionStop(engine::GameObject* go);
    static void RecursionPause(engine::GameObject* go);

    // Angles in degrees; rotations in the XZ plane.
    static engine::Vector3 Vector3RotateInXZ(engine::Vector3 dir, float angle);
    static engine::Vector3 Vector3RotateInXZ2(engine::Vector3 dir, float angle);
    static engine::Vector3 PostionRotateInXZ(engine::Vector3 pos, engine::Vector3 center, float angle);
    // 0 to 360 from dir to aim (unit vectors): 360 - t when the turn is
    // counter-clockwise seen from above, else t.
    static float GetRotationAngle(engine::Vector3 dir, engine::Vector3 aimDir);

    // Components in their default number text, joined by "|".
    static std::string ToSaveString(engine::Vector3 v);
    static std::string ToSaveString(engine::Vector2 v);
    static std::string ToSaveString(engine::Color c);
    // The items joined by "|".
    static std::string ToSaveString(const std::vector<std::string>& list);

    // A float's default number text: up to 7 significant digits, exponent
    // form "1E-05" outside 1E-05..1E+07, "NaN", "Infinity", "-Infinity".
    static std::string FloatText(float v);
};
