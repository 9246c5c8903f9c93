#pragma once
// The process-wide scene singletons of the game model (the storages, the
// storage facade, the advert helper): each is a component of a scene object
// kept across scene loads. The first one created becomes the instance; one
// created while an instance lives destroys its own scene object. When no
// scene holds one, Instance creates an object named after the class, so
// callers never find it missing. Main thread only.
//
//   class RelicStorage : public BaseStorage, public SceneSingleton<RelicStorage> {
//       void Awake() override { ClaimInstance(this); }
//   };

#include "app/ClassName.h"
#include "engine/Object.h"

template <class T>
class SceneSingleton {
public:
    static T* Instance() {
        if (T* t = m_Instace.get()) return t;
        engine::GameObject::Create(ClassNameOf<T>())->template AddComponent<T>();
        return m_Instace.get();
    }

protected:
    // From Awake. True when `self` is now the instance (its object is kept
    // across scene loads); false when another instance lives, in which case
    // the object of `self` is destroyed.
    static bool ClaimInstance(T* self) {
        T* current = m_Instace.get();
        if (current && current != self) {
            engine::GameObject::Destroy(self->gameObject());
            return false;
        }
        m_Instace = self;
        engine::GameObject::DontDestroyOnLoad(self->gameObject());
        return true;
    }
    static bool IsInstance(const T* self) { return m_Instace.get() == self; }

    static inline engine::Ref<T> m_Instace;
};
