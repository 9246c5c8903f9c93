#pragma once
// A component that exists once, on a scene object of its own named
// "[<class name>]", created on the first use of Instance. T is the concrete
// component class (class Foo : public BehaviourSingleton<Foo>). Main thread
// only.

#include <string>

#include "app/ClassName.h"
#include "engine/Application.h"
#include "engine/Object.h"

template <class T>
class BehaviourSingleton : public engine::Behaviour {
public:
    // The single T: the recorded one, else (in the editor's edit mode) the
    // component on an object of the singleton's name, else a new object with
    // a new component. Init runs on the instance obtained by this call unless
    // it was already recorded.
    static T* Instance() {
        if (T* t = mInstance.get()) return t;
        const std::string name = ObjectName();
        engine::GameObject* go = nullptr;
        if (!engine::Application::isPlaying && engine::Application::isEditor()) {
            go = engine::GameObject::Find(name);
            if (go) mInstance = go->GetComponent<T>();
        }
        if (!go) go = engine::GameObject::Create(name);
        if (!mInstance.get()) {
            T* added = go->AddComponent<T>();
            // Awake records it; an inactive object does not wake yet.
            if (!mInstance.get()) mInstance = added;
        }
        T* t = mInstance.get();
        t->Init();
        return t;
    }

    // Destroys the component's scene object (at the end of the frame).
    void DestroyThis() { engine::GameObject::Destroy(gameObject()); }

    // Once, from Instance, right after the instance is obtained.
    virtual void Init() {}
    // When the component is created.
    virtual void OnAwake() {}
    // Before the component's first frame.
    virtual void OnStart() {}

    // The first component created records itself and renames its object.
    void Awake() final {
        if (!mInstance.get() && gameObject()) {
            gameObject()->SetName(ObjectName());
            mInstance = static_cast<T*>(this);
        }
        OnAwake();
    }
    void Start() final { OnStart(); }
    // The recorded instance is forgotten; a later Instance creates a new one.
    void OnDestroy() final {
        if (mInstance.get() == static_cast<T*>(this)) mInstance = nullptr;
    }

protected:
    static std::string ObjectName() {
        std::string name = "[";
        name += ClassNameOf<T>();
        name += ']';
        return name;
    }

    static inline engine::Ref<T> mInstance;
};
