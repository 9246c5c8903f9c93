#pragma once
// Shakes a transform's local position around its parent for a time, with
// per-axis weights; its owner calls UpdateShoke once per frame (scaled time).
// Main thread only.

#include "engine/Math.h"
#include "engine/Object.h"

class CameraShoke : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> camTransform;
    float n_shake = 0;             // remaining shake time, seconds
    float n_shakeAmount = 0.15f;   // radius of the random offset
    float n_decreaseFactor = 1.0f; // how fast the remaining time runs down
    engine::Vector3 m_v3_randomOffest{-0.1f, 0, 0.1f};
    engine::Vector3 m_v3_weight{1, 1, 1};  // divided by their sum

    // Shakes the transform of `l_go_camera`.
    void Init(engine::GameObject* l_go_camera);
    void Shoke(float l_n_shokeTime, float l_n_amount, float l_n_decreaseFactor, engine::Vector3 l_v3_randomOffest,
               engine::Vector3 l_v3_weight);
    // One frame: a new random offset while time remains, else back to the parent's origin.
    // Weights summing to 0 leave everything as it is.
    void UpdateShoke();
};
