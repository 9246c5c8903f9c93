/*
 * Ties a component's place in the BehaviourManager list to its enable and destroy notifications.
 */
#include "app/BehaviourExtend.h"

#include "app/BehaviourManager.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(BehaviourExtend, engine::Behaviour);

void BehaviourExtend::OnEnable() { BehaviourManager::Add(this); }

void BehaviourExtend::OnDestroy() { BehaviourManager::Remove(this); }
