/*
 * Returns an object's transform to zero position, identity rotation and unit scale, optionally
 * after moving it under a new parent; a null object is ignored.
 */
#include "app/SceneObjectTool.h"

#include "engine/Object.h"

void SceneObjectTool::ResetTransform(engine::GameObject* go, bool isLocal) {
    if (!go) return;
    engine::Transform* t = go->transform();
    if (isLocal) {
        t->SetLocalPosition(engine::Vector3::zero());
        t->SetLocalRotation(engine::Quaternion::identity());
    } else {
        t->SetPosition(engine::Vector3::zero());
        t->SetRotation(engine::Quaternion::identity());
    }
    t->SetLocalScale(engine::Vector3::one());
}

void SceneObjectTool::SetParentAndReset(engine::GameObject* child, engine::GameObject* parent) {
    if (!child) return;
    // The placement kept by this call is overwritten at once by the local reset below.
    child->transform()->SetParent(parent ? parent->transform() : nullptr, true);
    ResetTransform(child, true);
}
