/*
 * Runs the life of scene objects: creating them, linking them in a tree, waking and destroying
 * their components, and building them from JSON. The registry's object list owns the objects,
 * while parents, children and roots are raw pointers. A change of activity, enabling or parent
 * leads to Internal_Refresh, which compares the wanted state with the last one and calls Awake,
 * OnEnable or OnDisable. Destroy only queues, and FlushDestroys does the work later through
 * DestroyImmediate. Loading builds objects with m_loading set, so nothing wakes until the tree is
 * complete.
 */
#include "engine/Object.h"
#include "engine/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/GuardedCall.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/SceneRegistry.h"
#include "engine/TypeRegistry.h"

namespace engine {

// One counter serves objects and components, so the two never share an id; the first is 1.
int NextInstanceId() {
    static int next = 0;
    return ++next;
}

SceneRegistry& SceneRegistry::Get() {
    static SceneRegistry r;
    return r;
}

void SceneRegistry::FlushDestroys() {
    // Destroys may queue more destroys; run until none are left.
    while (!pendingObjects.empty() || !pendingComponents.empty()) {
        // Moved to a local because OnDisable and OnDestroy may queue more; those land in the
        // emptied member and wait for the next round. An entry whose target is already freed fails
        // to lock and is skipped.
        auto comps = std::move(pendingComponents);
        pendingComponents.clear();
        for (auto& w : comps)
            if (auto c = w.lock()) GameObject::DestroyImmediate(c.get());
        auto objs = std::move(pendingObjects);
        pendingObjects.clear();
        for (auto& w : objs)
            if (auto o = w.lock()) GameObject::DestroyImmediate(o.get());
    }
}

void SceneRegistry::DestroyAll() {
    pendingObjects.clear();
    pendingComponents.clear();
    // Destroying a root takes it out of this list, so the loop moves on, and roots created by an
    // OnDestroy are taken too. The keep-on-load flag is not asked here.
    while (!roots.empty()) {
        Transform* t = roots.back();
        GameObject::DestroyImmediate(t->gameObject());
    }
    objects.clear();
    behaviours.clear();
}

// ---- Component

Component::Component() : m_instanceId(NextInstanceId()) {}
Component::~Component() = default;

Transform* Component::transform() const { return m_gameObject ? m_gameObject->transform() : nullptr; }

const std::string& Component::name() const {
    static const std::string empty;
    return m_gameObject ? m_gameObject->name() : empty;
}

std::string Component::TypeName() const {
    // An unregistered type falls back to typeid's name, whose form depends on the compiler.
    if (const TypeInfo* t = TypeRegistry::Find(std::type_index(typeid(*this)))) return t->name;
    return typeid(*this).name();
}

std::string Component::ToString() const { return name() + " (" + TypeName() + ")"; }

void Component::LoadEditorValues(const nlohmann::json&) {}

// ---- Behaviour

void Behaviour::SetEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    // Before the component is attached this returns at once and only the flag is kept;
    // BuildLoading relies on that.
    Internal_Refresh();
}

bool Behaviour::isActiveAndEnabled() const { return m_live; }

// Brings the component in line with its object: Awake once, at first activity and even when
// disabled, then OnEnable or OnDisable only if the combined state has changed.
void Behaviour::Internal_Refresh() {
    if (m_destroyed || !m_gameObject) return;
    const bool active = m_gameObject->activeInHierarchy();
    if (active && !m_awoken) {
        m_awoken = true;
        GuardedCall([this] { Awake(); }, c_logAsException);
        // Awake may have destroyed this component.
        if (m_destroyed || !m_gameObject) return;
    }
    const bool live = active && m_enabled;
    if (live != m_live) {
        // Stored before the callback, so a refresh started inside it, say by SetEnabled(false) in
        // OnEnable, compares with the new state and calls OnDisable once.
        m_live = live;
        if (live)
            GuardedCall([this] { OnEnable(); }, c_logAsException);
        else
            GuardedCall([this] { OnDisable(); }, c_logAsException);
    }
    // Disabling alone leaves coroutines running; it takes an inactive object to stop them here.
    if (!active) RoutineScheduler::StopAll(this);
}

// OnDisable goes only to a live component and OnDestroy only to one that has awoken, so one that
// never woke gets neither. Coroutines stop last, which also ends those the callbacks start. The
// callers set m_destroyed afterwards.
void Behaviour::Internal_Destroy() {
    if (m_live) {
        m_live = false;
        GuardedCall([this] { OnDisable(); }, c_logAsException);
    }
    if (m_awoken) GuardedCall([this] { OnDestroy(); }, c_logAsException);
    RoutineScheduler::StopAll(this);
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    // m_enabled is not asked, so a disabled behaviour on an active object may start one.
    if (m_destroyed || !m_gameObject || !m_gameObject->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
        return Coroutine();
    }
    return RoutineScheduler::Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(const Coroutine& c) {
    // The host check keeps a behaviour from stopping another's coroutine.
    if (c.state() && c.state()->host == this) RoutineScheduler::Stop(c.state());
}

void Behaviour::StopAllCoroutines() { RoutineScheduler::StopAll(this); }

// ---- Transform

namespace {
// The list that orders t among its siblings: the parent's children, or the registry's roots when
// it has no parent. It goes by the current m_parent, so callers must fetch the old list before
// they change that.
std::vector<Transform*>& siblingsOf(Transform* t) {
    return t->parent() ? const_cast<std::vector<Transform*>&>(t->parent()->children()) : SceneRegistry::Get().roots;
}
}  // namespace

// Moves this transform to the end of the new parent's children, or of the roots when parent is
// null. With worldPositionStays the local values are worked out anew to keep its place in the
// world; without it they are kept and now count from the new parent.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // Walks up from the new parent; meeting this transform would close a loop and make the
    // recursive walks endless.
    for (Transform* p = parent; p; p = p->m_parent)
        if (p == this) {
            Debug::LogError("Cannot make a transform a child of itself or of its descendants");
            return;
        }
    // These depend on the old parent chain, so they must be read before relinking.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    auto& from = siblingsOf(this);
    from.erase(std::remove(from.begin(), from.end(), this), from.end());
    m_parent = parent;
    siblingsOf(this).push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        // A world scale of 6 under a parent scale of 2 gives 3. Where the parent scale is 0 no
        // local value can restore it, so that axis becomes 0.
        m_localScale = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                        ps.z != 0 ? worldScale.z / ps.z : 0};
    }
    // The new parent may be active where the old one was not, or the reverse.
    if (m_gameObject && !m_gameObject->m_loading) m_gameObject->RefreshTree();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    auto& s = siblingsOf(const_cast<Transform*>(this));
    auto it = std::find(s.begin(), s.end(), this);
    return it == s.end() ? -1 : static_cast<int>(it - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& s = siblingsOf(this);
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal: moving b to 5 in [a, b, c] leaves two entries, so 5 becomes 2 and
    // the order is [a, c, b].
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(siblingsOf(this).size())); }

// Follows one child name per part, so "body/arm" is the child arm of the child body. Inactive
// children count, an empty path gives this transform, and among equal names only the first is
// followed, without turning back.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->m_children)
            if (c->name() == part) { next = c; break; }
        if (!next) return nullptr;
        cur = next;
        // The last part needs its own case: npos + 1 wraps to 0, so substr would hand back the
        // same part instead of ending the walk.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale, then rotate, then move: with position (10, 0, 0), scale 2 and no rotation, (1, 0, 0)
    // becomes (12, 0, 0). The parent then does the same to the result, up to the root.
    Vector3 inParent = m_localPosition + m_localRotation * p.Scaled(m_localScale);
    return m_parent ? m_parent->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in reverse order, outermost parent first, then move, rotation and scale,
// so (12, 0, 0) in the example there goes back to (1, 0, 0). An axis scaled by 0 cannot be undone
// and gives 0.
Vector3 Transform::InverseTransformPoint(Vector3 w) const {
    Vector3 inParent = m_parent ? m_parent->InverseTransformPoint(w) : w;
    Vector3 r = m_localRotation.Inverse() * (inParent - m_localPosition);
    return {m_localScale.x != 0 ? r.x / m_localScale.x : 0, m_localScale.y != 0 ? r.y / m_localScale.y : 0,
            m_localScale.z != 0 ? r.z / m_localScale.z : 0};
}

Vector3 Transform::position() const { return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition; }

void Transform::SetPosition(Vector3 w) { m_localPosition = m_parent ? m_parent->InverseTransformPoint(w) : w; }

Quaternion Transform::rotation() const { return m_parent ? m_parent->rotation() * m_localRotation : m_localRotation; }

// rotation() puts the parent on the left, so its inverse must also go on the left to cancel it.
void Transform::SetRotation(Quaternion q) { m_localRotation = m_parent ? m_parent->rotation().Inverse() * q : q; }

// Multiplies axis by axis and ignores rotation, so it is only approximate when a rotated child
// sits under an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
    return m_parent ? m_parent->lossyScale().Scaled(m_localScale) : m_localScale;
}

// ---- GameObject

GameObject::GameObject() : m_instanceId(NextInstanceId()) {}
GameObject::~GameObject() = default;

// Makes a root object with a plain Transform. The registry holds the owning pointer; the caller's
// raw one is good only until the object is destroyed.
GameObject* GameObject::Create(std::string name) {
    auto& reg = SceneRegistry::Get();
    std::shared_ptr<GameObject> go(new GameObject());
    go->m_name = std::move(name);
    reg.objects.push_back(go);
    auto t = std::make_shared<Transform>();
    // Set before Attach, which then takes this Transform as the object's own and not as a
    // replacement.
    go->m_transform = t.get();
    go->Attach(std::move(t), nullptr);
    reg.roots.push_back(go->m_transform);
    return go.get();
}

// Puts r in the place of the plain Transform: same sibling position, children and local values.
// The old one leaves the component list at the end, so a Transform pointer taken earlier must be
// fetched again.
void GameObject::ReplaceTransform(Transform* r) {
    Transform* old = m_transform;
    r->m_parent = old->m_parent;
    // Found through old's parent, so this must come before that is cleared.
    auto& siblings = siblingsOf(old);
    std::replace(siblings.begin(), siblings.end(), old, r);
    r->m_children = std::move(old->m_children);
    old->m_children.clear();
    for (Transform* child : r->m_children) child->m_parent = r;
    r->m_localPosition = old->m_localPosition;
    r->m_localRotation = old->m_localRotation;
    r->m_localScale = old->m_localScale;
    old->m_parent = nullptr;
    old->m_destroyed = true;
    m_transform = r;
    auto it = std::find_if(m_components.begin(), m_components.end(), [old](const auto& p) { return p.get() == old; });
    if (it != m_components.end()) m_components.erase(it);
}

// Gives the object a component and loads its values before the refresh, so Awake already sees
// them. A class derived from Transform takes over from a plain Transform and goes to the front of
// the list.
void GameObject::Attach(std::shared_ptr<Component> c, const nlohmann::json* values) {
    c->m_gameObject = this;
    if (auto* t = dynamic_cast<Transform*>(c.get()); t && m_transform && t != m_transform && typeid(*m_transform) == typeid(Transform)) {
        ReplaceTransform(t);
        m_components.insert(m_components.begin(), c);
        if (values) c->LoadEditorValues(*values);
        return;
    }
    m_components.push_back(c);
    if (auto b = std::dynamic_pointer_cast<Behaviour>(c)) Engine::Internal_AddBehaviour(b);
    if (values) c->LoadEditorValues(*values);
    // While loading, waking is left to the RefreshTree that follows the build.
    if (!m_loading) c->Internal_Refresh();
}

// On an active object that is not loading, Awake has run by the time this returns. An unknown type
// name is logged and gives null.
Component* GameObject::AddComponent(std::string_view typeName) {
    auto c = TypeRegistry::CreateAs<Component>(typeName);
    if (!c) {
        Debug::LogError("AddComponent: no component class named " + std::string(typeName));
        return nullptr;
    }
    Component* raw = c.get();
    Attach(std::move(c), nullptr);
    return raw;
}

// Asks the whole chain of parents: a child that is itself switched on still counts as inactive
// under an inactive parent.
bool GameObject::activeInHierarchy() const {
    if (!m_activeSelf || m_destroyed) return false;
    Transform* p = m_transform ? m_transform->parent() : nullptr;
    return p ? p->gameObject()->activeInHierarchy() : true;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    RefreshTree();
}

void GameObject::RefreshTree() {
    auto keep = shared_from_this();
    // A copy, since callbacks may add or remove components during the loop; its shared pointers
    // keep removed ones alive.
    auto comps = m_components;
    for (auto& c : comps) c->Internal_Refresh();
    if (!m_transform) return;
    auto children = m_transform->children();
    for (Transform* child : children) child->gameObject()->RefreshTree();
}

// Destroys children before their parent and components from last to first. The shared pointer keep
// holds the object past its removal from the registry list.
void GameObject::DestroyTree(GameObject* obj) {
    auto keep = obj->shared_from_this();
    // A copy, because each recursive call erases its child from the original list.
    auto children = obj->m_transform->children();
    for (Transform* child : children) DestroyTree(child->gameObject());
    auto comps = obj->m_components;
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
        (*it)->Internal_Destroy();
        (*it)->m_destroyed = true;
    }
    obj->m_destroyed = true;
    auto& siblings = siblingsOf(obj->m_transform);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), obj->m_transform), siblings.end());
    obj->m_transform->m_parent = nullptr;
    auto& objs = SceneRegistry::Get().objects;
    objs.erase(std::remove(objs.begin(), objs.end(), keep), objs.end());
}

// Only queues, so the object stays usable until FlushDestroys. The weak pointer lets it be freed
// earlier, and queuing twice does no harm, as DestroyImmediate passes over a destroyed object.
void GameObject::Destroy(GameObject* obj) {
    if (obj && !obj->m_destroyed) SceneRegistry::Get().pendingObjects.push_back(obj->weak_from_this());
}

void GameObject::Destroy(Component* c) {
    if (!c || c->m_destroyed) return;
    if (dynamic_cast<Transform*>(c)) {
        Debug::LogError("Destroying the transform component is not allowed; destroy the object instead");
        return;
    }
    SceneRegistry::Get().pendingComponents.push_back(c->weak_from_this());
}

void GameObject::DestroyImmediate(GameObject* obj) {
    if (obj && !obj->m_destroyed) DestroyTree(obj);
}

void GameObject::DestroyImmediate(Component* c) {
    if (!c || c->m_destroyed || !c->m_gameObject) return;
    if (dynamic_cast<Transform*>(c)) {
        Debug::LogError("Destroying the transform component is not allowed; destroy the object instead");
        return;
    }
    // Keeps the component alive once it leaves the list, and is the value the removal below looks
    // for.
    auto keep = c->shared_from_this();
    c->Internal_Destroy();
    c->m_destroyed = true;
    auto& comps = c->m_gameObject->m_components;
    comps.erase(std::remove(comps.begin(), comps.end(), keep), comps.end());
}

// Marks the root alone, and LoadScene asks only roots, so a child that is later moved out to be a
// root does not take the mark along.
void GameObject::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // The engine keeps the whole root tree.
    obj->transform()->root()->gameObject()->m_dontDestroyOnLoad = true;
}

// Gives the first active match in creation order, or null.
GameObject* GameObject::Find(std::string_view name) {
    for (auto& o : SceneRegistry::Get().objects)
        if (o->m_name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::All() {
    std::vector<GameObject*> out;
    for (auto& o : SceneRegistry::Get().objects)
        if (!o->m_destroyed) out.push_back(o.get());
    return out;
}

namespace {

Vector3 readVector3(const nlohmann::json& j, const char* what) {
    auto isFloat = [](const nlohmann::json& v) {
        // Compared as double, because converting a value such as 1e39 to float is undefined.
        return v.is_number() && std::abs(v.get<double>()) <= double(std::numeric_limits<float>::max());
    };
    if (!j.is_array() || j.size() != 3 || !isFloat(j[0]) || !isFloat(j[1]) || !isFloat(j[2]))
        throw std::runtime_error(std::string(what) + " must be an array of three numbers in float range");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

}  // namespace

// Builds one object and, by recursion, its children, without waking them. An error is thrown with
// the objects made so far still in the registry, so the caller must undo them through built. Keys
// are tested with contains first, because operator[] on a const JSON object is undefined for a
// missing key.
GameObject* GameObject::BuildLoading(const nlohmann::json& d, Transform* parent, std::vector<GameObject*>& built,
                                     int depth) {
    if (depth >= Json::kMaxDepth)
        throw std::runtime_error("objects nested deeper than " + std::to_string(Json::kMaxDepth));
    if (!d.is_object()) throw std::runtime_error("an object description must be a JSON object");
    std::string name = "New Game Object";
    if (d.contains("name")) {
        if (!d["name"].is_string()) throw std::runtime_error("\"name\" must be a string");
        name = d["name"].get<std::string>();
    }
    GameObject* go = GameObject::Create(name);
    go->m_loading = true;
    // Recorded before the steps below can throw, so the undo reaches this object.
    built.push_back(go);
    if (parent) go->transform()->SetParent(parent, false);
    if (d.contains("active")) {
        if (!d["active"].is_boolean()) throw std::runtime_error("\"active\" of " + name + " must be true or false");
        // The object has only its Transform and no children yet, so the refresh in SetActive has
        // no described component to wake.
        go->SetActive(d["active"].get<bool>());
    }
    if (d.contains("layer")) {
        if (!d["layer"].is_number_integer()) throw std::runtime_error("\"layer\" of " + name + " must be an integer");
        go->SetLayer(d["layer"].get<int>());
    }
    if (d.contains("position")) go->transform()->SetLocalPosition(readVector3(d["position"], "\"position\""));
    if (d.contains("scale")) go->transform()->SetLocalScale(readVector3(d["scale"], "\"scale\""));
    if (d.contains("components")) {
        const auto& comps = d["components"];
        if (!comps.is_array()) throw std::runtime_error("\"components\" of " + name + " must be an array");
        for (const auto& cd : comps) {
            if (!cd.is_object() || !cd.contains("type") || !cd["type"].is_string())
                throw std::runtime_error("a component of " + name + " has no \"type\" text");
            std::string type = cd["type"].get<std::string>();
            auto c = TypeRegistry::CreateAs<Component>(type);
            if (!c) throw std::runtime_error("no component class named " + type + " (on " + name + ")");
            if (cd.contains("enabled")) {
                if (!cd["enabled"].is_boolean())
                    throw std::runtime_error("\"enabled\" of " + type + " on " + name + " must be true or false");
                // Set before Attach, so a component described as disabled gets no OnEnable when
                // the tree wakes.
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->SetEnabled(cd["enabled"].get<bool>());
            }
            static const nlohmann::json noValues = nlohmann::json::object();
            // A component without values still gets LoadEditorValues, with an empty object.
            const nlohmann::json* values = &noValues;
            if (cd.contains("values")) {
                if (!cd["values"].is_object())
                    throw std::runtime_error("\"values\" of " + type + " on " + name + " must be an object");
                values = &cd["values"];
            }
            try {
                go->Attach(std::move(c), values);
            } catch (const std::exception& e) {
                throw std::runtime_error("bad values for " + type + " on " + name + ": " + e.what());
            }
        }
    }
    if (d.contains("children")) {
        if (!d["children"].is_array()) throw std::runtime_error("\"children\" of " + name + " must be an array");
        // The transform is asked for again, as a component above may have replaced it.
        for (const auto& child : d["children"]) BuildLoading(child, go->transform(), built, depth + 1);
    }
    return go;
}

namespace {
std::string s_activeScene;

}  // namespace

GameObject* GameObject::CreateFromDescription(const nlohmann::json& description, Transform* parent) {
    // Nothing wakes before the whole tree exists.
    std::vector<GameObject*> built;
    // A description that throws part-way takes back what it built.
    ScopeGuard undo([&built] {
        // Backwards, so children go before their parent. Forwards, destroying a parent would free
        // its children while built still points to them.
        for (auto it = built.rbegin(); it != built.rend(); ++it) {
            (*it)->m_loading = false;
            if (!(*it)->m_destroyed) DestroyImmediate(*it);
        }
    });
    GameObject* top = BuildLoading(description, parent, built);
    undo.Dismiss();
    // All marks go before the first Awake, so a component it adds to another object of the tree is
    // not held back.
    for (GameObject* go : built) go->m_loading = false;
    top->RefreshTree();
    return top;
}

// Works in a fixed order: check, build the new objects, destroy the old roots, set the name, wake
// the new objects. An old OnDestroy therefore still reads the old scene name, and a new Awake
// reads the new one.
void SceneManager::LoadScene(const nlohmann::json& scene) {
    if (!scene.is_object()) throw std::runtime_error("a scene must be a JSON object");
    if (scene.contains("name") && !scene["name"].is_string())
        throw std::runtime_error("\"name\" of the scene must be a string");
    if (scene.contains("objects") && !scene["objects"].is_array())
        throw std::runtime_error("\"objects\" must be an array");
    // The new objects are built (asleep) before the old scene goes, so a
    // description that fails part-way leaves the current scene as it was.
    auto& reg = SceneRegistry::Get();
    // Taken before building, since new objects join the same roots list. Shared pointers keep
    // m_destroyed readable when one root's OnDestroy destroys another.
    std::vector<std::shared_ptr<GameObject>> oldRoots;
    for (Transform* t : reg.roots) oldRoots.push_back(t->gameObject()->shared_from_this());
    std::vector<GameObject*> created;
    std::vector<GameObject*> built;
    if (scene.contains("objects")) {
        // A description that throws part-way takes back what it built.
        ScopeGuard undo([&built] {
            for (auto it = built.rbegin(); it != built.rend(); ++it) {
                (*it)->m_loading = false;
                if (!(*it)->m_destroyed) GameObject::DestroyImmediate(*it);
            }
        });
        for (const auto& d : scene["objects"]) created.push_back(GameObject::BuildLoading(d, nullptr, built));
        undo.Dismiss();
    }
    for (const auto& go : oldRoots)
        if (!go->m_destroyed && !go->m_dontDestroyOnLoad) GameObject::DestroyImmediate(go.get());
    s_activeScene = scene.contains("name") ? scene["name"].get<std::string>() : std::string();
    for (GameObject* go : built) go->m_loading = false;
    for (GameObject* go : created) go->RefreshTree();
}

// Parse and load errors are thrown again as runtime_error with the path in front, so the message
// names the file.
void SceneManager::LoadSceneFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("scene file " + path + ": cannot be opened");
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error("scene file " + path + ": not valid JSON: " + e.what());
    }
    try {
        LoadScene(j);
    } catch (const std::exception& e) {
        throw std::runtime_error("scene file " + path + ": " + e.what());
    }
}

// The reference is to the one stored name, so its text changes with the next LoadScene; copy it to
// keep it.
const std::string& SceneManager::ActiveSceneName() { return s_activeScene; }

}  // namespace engine
