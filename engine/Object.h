#pragma once
// Scene objects, components, behaviours and transforms.
//
// The scene owns every object; code keeps raw pointers only for the call at
// hand and `Ref<T>` handles across frames. A destroyed object reads as absent
// through its handles. Destroy is deferred to the end of the frame;
// DestroyImmediate acts at once. Main thread only.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;
class Transform;
class Component;
class Behaviour;
class Routine;
class Coroutine;

// A weak handle to a scene object or component.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : m_ptr(p) {}
    Ref(T* p) {
        if (p) m_ptr = std::static_pointer_cast<T>(p->shared_from_this());
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : m_ptr(o.weak()) {}

    // Null once the object is destroyed.
    T* get() const {
        auto p = m_ptr.lock();
        if (!p || p->IsDestroyed()) return nullptr;
        return p.get();
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    std::shared_ptr<T> lock() const {
        auto p = m_ptr.lock();
        return p && !p->IsDestroyed() ? p : nullptr;
    }
    const std::weak_ptr<T>& weak() const { return m_ptr; }
    bool operator==(const Ref& o) const { return !m_ptr.owner_before(o.m_ptr) && !o.m_ptr.owner_before(m_ptr); }

private:
    std::weak_ptr<T> m_ptr;
};

int NextInstanceId();

class Component : public std::enable_shared_from_this<Component> {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;
    const std::string& name() const;
    int GetInstanceID() const { return m_instanceId; }
    bool IsDestroyed() const { return m_destroyed; }

    template <class T>
    T* GetComponent() const;

    // The registered class name, or the compiler's type name when unregistered.
    std::string TypeName() const;
    // "object name (TypeName)".
    std::string ToString() const;

    // Applies the editor values of a scene or template file before the
    // component wakes. The default ignores them.
    virtual void LoadEditorValues(const nlohmann::json& values);

protected:
    friend class GameObject;
    // Lifecycle plumbing, overridden by Behaviour.
    virtual void Internal_Refresh() {}
    virtual void Internal_Destroy() {}

    GameObject* m_gameObject = nullptr;
    bool m_destroyed = false;
    int m_instanceId;
};

// A component with engine hooks. Hooks run on the main thread; an exception
// from one is caught and logged by the host, which goes on with the next.
class Behaviour : public Component {
public:
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDrawGizmos() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

    // Starts a routine hosted on this behaviour; its first step runs inside
    // this call. Routines stop when the behaviour is destroyed or its object
    // is deactivated.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& c);
    void StopAllCoroutines();

    bool Internal_Started() const { return m_started; }
    void Internal_MarkStarted() { m_started = true; }

protected:
    void Internal_Refresh() override;
    void Internal_Destroy() override;

private:
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_live = false;  // OnEnable in effect
    bool m_started = false;
};

class Transform : public Component {
public:
    Transform* parent() const { return m_parent; }
    // Re-parents; with worldPositionStays the world position is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A child by name, or a descendant by "a/b/c" path; null when absent.
    Transform* Find(std::string_view path) const;
    Transform* root();

    Vector3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p) { m_localPosition = p; }
    Quaternion localRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q) { m_localRotation = q; }
    Vector3 localScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) { m_localScale = s; }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 lossyScale() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    const std::vector<Transform*>& children() const { return m_children; }

protected:
    friend class GameObject;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::one();
};

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    // A new active object at the scene root.
    static GameObject* Create(std::string name = "New Game Object");
    // Creates a scene object tree from a description:
    // {"name", "active", "layer", "position", "components": [{"type", "enabled", "values"}],
    //  "children": [...]}; components wake after the whole tree exists.
    // Throws std::runtime_error on a malformed description or unknown component type.
    static GameObject* CreateFromDescription(const nlohmann::json& description, Transform* parent = nullptr);

    static void Destroy(GameObject* obj);
    static void Destroy(Component* c);
    static void DestroyImmediate(GameObject* obj);
    static void DestroyImmediate(Component* c);
    static void DontDestroyOnLoad(GameObject* obj);
    // The first active object of that name, in creation order.
    static GameObject* Find(std::string_view name);
    // Every live object, in creation order.
    static std::vector<GameObject*> All();
    template <class T>
    static T* FindObjectOfType();

    ~GameObject();

    const std::string& name() const { return m_name; }
    void SetName(std::string n) { m_name = std::move(n); }
    int GetInstanceID() const { return m_instanceId; }
    bool IsDestroyed() const { return m_destroyed; }
    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    int layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    bool keptAcrossLoads() const { return m_dontDestroyOnLoad; }
    Transform* transform() const { return m_transform; }

    template <class T>
    T* AddComponent() {
        auto c = std::make_shared<T>();
        T* raw = c.get();
        Attach(std::move(c), nullptr);
        return raw;
    }
    // By registered class name; null (and an error log) when unknown.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return m_components; }

private:
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    GameObject();
    void Attach(std::shared_ptr<Component> c, const nlohmann::json* values);
    // A derived transform (a rect transform) takes the place of the plain one:
    // parent, sibling slot, children and local placement move over.
    void ReplaceTransform(Transform* replacement);
    // Objects nest at most Json::kMaxDepth deep; a deeper one is refused.
    static GameObject* BuildLoading(const nlohmann::json& d, Transform* parent, std::vector<GameObject*>& built,
                                    int depth = 0);
    void RefreshTree();
    static void DestroyTree(GameObject* obj);

    std::string m_name;
    int m_instanceId;
    bool m_activeSelf = true;
    bool m_destroyed = false;
    bool m_dontDestroyOnLoad = false;
    bool m_loading = false;  // components wait to wake until the tree is built
    int m_layer = 0;
    Transform* m_transform = nullptr;
    std::vector<std::shared_ptr<Component>> m_components;
};

template <class T>
T* Component::GetComponent() const {
    return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : m_transform->children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::FindObjectOfType() {
    for (GameObject* go : All())
        if (go->activeInHierarchy())
            if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
}

// Scene loading: objects not kept across loads are destroyed, then the new
// scene's objects are created.
class SceneManager {
public:
    // {"name": text, "objects": [object description...]}. Throws
    // std::runtime_error when the description is malformed.
    static void LoadScene(const nlohmann::json& scene);
    // Reads and loads a scene file; throws std::runtime_error naming the file
    // and what is wrong.
    static void LoadSceneFile(const std::string& path);
    static const std::string& ActiveSceneName();
};

}  // namespace engine
