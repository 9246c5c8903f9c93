/*
 * Moves the camera's local position to a new weighted random offset on each UpdateShoke while
 * n_shake lasts. Init chooses the transform and Shoke sets the time and strength. Once the time is
 * used up, each call writes zero again, so other code cannot keep a local offset on that
 * transform.
 */
#include "assets/CameraShoke.h"

#include "engine/Time.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(CameraShoke, engine::Behaviour);

void CameraShoke::Init(engine::GameObject* l_go_camera) {
    camTransform = engine::Ref<engine::Transform>(l_go_camera ? l_go_camera->transform() : nullptr);
}

void CameraShoke::Shoke(float l_n_shokeTime, float l_n_amount, float l_n_decreaseFactor,
                        engine::Vector3 l_v3_randomOffest, engine::Vector3 l_v3_weight) {
    n_shake = l_n_shokeTime;
    n_shakeAmount = l_n_amount;
    n_decreaseFactor = l_n_decreaseFactor;
    m_v3_randomOffest = l_v3_randomOffest;
    m_v3_weight = l_v3_weight;
}

void CameraShoke::UpdateShoke() {
    engine::Transform* t = camTransform.get();
    if (!t) return;  // nothing to shake (not set, or destroyed)
    if (n_shake > 0) {
        const engine::Vector3 r = engine::RandomInsideUnitSphere();
        const float s = m_v3_weight.x + m_v3_weight.y + m_v3_weight.z;
        if (s == 0) return;
        // With weights 1, 1, 1 the sum is 3, so each axis gets a third of its offset.
        t->SetLocalPosition((r * n_shakeAmount + m_v3_randomOffest).Scaled(m_v3_weight) / s);
        n_shake -= engine::Time::deltaTime * n_decreaseFactor;
    } else {
        t->SetLocalPosition(engine::Vector3::zero());
        n_shake = 0;
    }
}
