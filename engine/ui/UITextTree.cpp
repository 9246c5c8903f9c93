/*
 * Describes the UI as a person at the screen would meet it: which texts and widgets show, what
 * they are called, and whether a tap would reach them. Collect builds the draw list, indexes it by
 * graphic and walks the tree, keeping nodes that show something or have such a node below them.
 * NameOf and Resolve form a pair: the first gives path steps with an index where names repeat, the
 * second follows such a path back to its object. ProbeTap tests one object's centre and reports
 * the first reason a tap would fail.
 */
#include "engine/ui/UITextTree.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Application.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIValues.h"

namespace engine {

namespace {

// The comparisons are strict, so rectangles that share just an edge do not overlap: {0, 0, 10, 10}
// and {10, 0, 5, 5} fail at 10 < 10.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rect screenRect() { return Rect{0, 0, float(Screen::width), float(Screen::height)}; }

using DrawMap = std::unordered_map<const Graphic*, const UIDrawItem*>;

// Drawn, with some alpha, inside the screen and its masks.
bool drawnVisibly(const UIDrawItem& it) {
    if (it.hidden || it.groupAlpha <= 0 || it.graphic->color().a <= 0) return false;
    if (it.rect.width <= 0 && it.rect.height <= 0) return false;
    if (!overlaps(it.rect, screenRect())) return false;
    // Without a mask above, the clip field means nothing and must not be tested.
    return !it.clipped || overlaps(it.rect, it.clip);
}

// T may be an interface such as IPointerClickHandler, so the enabled flag is read through a
// separate cast to Behaviour. A component that is not a Behaviour has no such flag and counts as
// enabled.
template <class T>
T* enabledComponent(GameObject* go) {
    for (const auto& c : go->components()) {
        if (c->IsDestroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->enabled()) continue;
            return t;
        }
    }
    return nullptr;
}

// A widget shows when one of its object's graphics is drawn visibly, or,
// without a graphic, when its rect lies on the screen.
bool widgetVisible(GameObject* go, const DrawMap& drawn) {
    bool hasGraphic = false;
    for (const auto& c : go->components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || c->IsDestroyed()) continue;
        // Set even for a disabled graphic, which is absent from the draw list. Such an object
        // counts as not showing and does not fall back to the rectangle test.
        hasGraphic = true;
        auto it = drawn.find(g);
        if (it != drawn.end() && drawnVisibly(*it->second)) return true;
    }
    if (hasGraphic) return false;
    auto* rt = dynamic_cast<RectTransform*>(go->transform());
    return rt && overlaps(rt->worldRect(), screenRect());
}

// The order of the tests decides the kind. A Toggle is itself an IPointerClickHandler, so the
// general Tap test has to come last or it would claim widgets that have a kind of their own.
void fillWidget(GameObject* go, UITextNode& n) {
    if (auto* s = enabledComponent<Slider>(go)) {
        n.kind = UITextNode::Kind::Slider;
        n.value = s->m_value;
        n.interactable = s->IsInteractable();
    } else if (auto* t = enabledComponent<Toggle>(go)) {
        n.kind = UITextNode::Kind::Toggle;
        n.isOn = t->m_isOn;
        n.interactable = t->IsInteractable();
    } else if (auto* f = enabledComponent<InputField>(go)) {
        n.kind = UITextNode::Kind::InputField;
        n.interactable = f->IsInteractable();
    } else if (auto* b = enabledComponent<Button>(go)) {
        n.kind = UITextNode::Kind::Button;
        n.interactable = b->IsInteractable();
    } else if (enabledComponent<ScrollRect>(go)) {
        n.kind = UITextNode::Kind::ScrollRect;
    } else if (enabledComponent<IPointerClickHandler>(go)) {
        n.kind = UITextNode::Kind::Tap;
    }
    // Plain nodes and scroll areas carry no sprite; for the other kinds it can help tell apart
    // widgets without text.
    if (n.kind != UITextNode::Kind::Plain && n.kind != UITextNode::Kind::ScrollRect)
        if (auto* img = enabledComponent<Image>(go)) n.sprite = img->sprite();
}

// Appends the visible nodes of `t`; true when it added any.
bool collect(Transform* t, const std::string& parentPath, int depth, const DrawMap& drawn,
             std::vector<UITextNode>& out) {
    GameObject* go = t->gameObject();
    if (t->IsDestroyed() || !go->activeInHierarchy()) return false;
    UITextNode n;
    n.name = UITextTree::NameOf(t);
    n.path = parentPath.empty() ? n.name : parentPath + "/" + n.name;
    n.depth = depth;
    n.transform = t;
    // An object that does not show is still walked, since its children may; if one does, this node
    // stays in the list as a plain step of the path.
    if (widgetVisible(go, drawn)) {
        fillWidget(go, n);
        if (auto* text = enabledComponent<Text>(go)) {
            auto it = drawn.find(text);
            if (it != drawn.end() && drawnVisibly(*it->second)) n.text = text->text();
        }
        // Comes second on purpose: for an object with both components, the field's text replaces
        // the Text's.
        if (auto* field = enabledComponent<InputField>(go)) n.text = field->text();
    }
    // The node goes in before its children so that parents precede them in the list. Its position
    // is kept as an index because the recursion can reallocate the vector.
    const size_t at = out.size();
    out.push_back(n);
    bool below = false;
    // Loops over a copy of the child list. The |= evaluates the call for each child, where a
    // short-circuiting || would stop at the first hit.
    for (Transform* child : std::vector<Transform*>(t->children()))
        below |= collect(child, n.path, depth + 1, drawn, out);
    if (below || !n.text.empty() || n.kind != UITextNode::Kind::Plain) return true;
    // No child added anything here, so this removes just the node pushed above.
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(at), out.end());
    return false;
}

std::string hitPath(GameObject* go) { return go ? ScenePath(go->transform()) : std::string(); }

}  // namespace

const char* UITextNodeKindName(UITextNode::Kind kind) {
    switch (kind) {
        case UITextNode::Kind::Plain: return "plain";
        case UITextNode::Kind::Button: return "button";
        case UITextNode::Kind::Toggle: return "toggle";
        case UITextNode::Kind::Slider: return "slider";
        case UITextNode::Kind::InputField: return "input";
        case UITextNode::Kind::ScrollRect: return "scroll";
        case UITextNode::Kind::Tap: return "tap";
    }
    // Reached only for a value outside the enumerators listed.
    return "?";
}

const char* UITapProbeResultName(UITapProbe::Result result) {
    switch (result) {
        case UITapProbe::Result::Tappable: return "tappable";
        case UITapProbe::Result::Missing: return "no such object";
        case UITapProbe::Result::Inactive: return "not active";
        case UITapProbe::Result::NoRect: return "not a UI object";
        case UITapProbe::Result::Offscreen: return "outside the screen or its mask";
        case UITapProbe::Result::NothingThere: return "nothing takes the pointer there";
        case UITapProbe::Result::Covered: return "covered";
        case UITapProbe::Result::NotTappable: return "nothing handles a tap there";
        case UITapProbe::Result::NotInteractable: return "not interactable";
    }
    return "?";
}

std::vector<UITextNode> UITextTree::Collect(Transform* root) {
    std::vector<UITextNode> out;
    if (!root) return out;
    // The map stores pointers into this vector, so it has to stay alive and unchanged until
    // collect returns.
    const auto items = UIDrawList::Build();
    DrawMap drawn;
    for (const auto& it : items) drawn[it.graphic] = &it;
    collect(root, "", 0, drawn, out);
    return out;
}

// Children named Item, Item and Row give "Item[0]", "Item[1]" and "Row". Destroyed siblings are
// not counted, here or in Resolve, so the indexes of the two agree. An object without a parent
// keeps its plain name.
std::string UITextTree::NameOf(const Transform* t) {
    const Transform* parent = t->parent();
    if (!parent) return t->name();
    int index = 0, count = 0;
    for (const Transform* sibling : parent->children()) {
        if (sibling->IsDestroyed() || sibling->name() != t->name()) continue;
        if (sibling == t) index = count;
        ++count;
    }
    return count > 1 ? t->name() + "[" + std::to_string(index) + "]" : t->name();
}

Transform* UITextTree::Resolve(Transform* root, std::string_view path) {
    if (!root) return nullptr;
    size_t slash = path.find('/');
    // The first step names the root itself, either plainly or with the index it has among its own
    // siblings.
    if (path.substr(0, slash) != root->name() && path.substr(0, slash) != NameOf(root)) return nullptr;
    Transform* cur = root;
    while (slash != std::string_view::npos) {
        path = path.substr(slash + 1);
        slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        // A step without an index takes the first child of that name.
        int index = 0;
        // The shortest indexed step has four characters, as in "a[0]".
        if (step.size() > 3 && step.back() == ']') {
            const size_t open = step.rfind('[');
            // For "Item[2]", size is 7 and open is 4, so one character from position 5 is taken:
            // "2". With no '[' in the step, open + 1 wraps to 0; the substring is still valid and
            // the npos test below discards it.
            const std::string_view digits = step.substr(open + 1, step.size() - open - 2);
            if (open != std::string_view::npos && !digits.empty() &&
                std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                index = std::stoi(std::string(digits));
                step = step.substr(0, open);
            }
        }
        Transform* next = nullptr;
        for (Transform* child : cur->children()) {
            if (child->IsDestroyed() || child->name() != step) continue;
            // Counts down over children with a matching name: for index 1 the first match lowers
            // it to 0 and the second is taken.
            if (index-- == 0) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return cur;
}

// The checks run from the object outwards: its state, its rectangle, the masks, then the raycast
// and the handler. The first one that fails sets the result, so later checks can rely on the
// earlier ones.
UITapProbe UITextTree::ProbeTap(Transform* target) {
    UITapProbe p;
    if (!target || target->IsDestroyed()) return p;
    GameObject* go = target->gameObject();
    if (!go->activeInHierarchy()) {
        p.result = UITapProbe::Result::Inactive;
        return p;
    }
    auto* rt = dynamic_cast<RectTransform*>(target);
    if (!rt) {
        p.result = UITapProbe::Result::NoRect;
        return p;
    }
    // Built before worldRect is read, because building places the canvases and so settles the
    // rectangle.
    const auto items = UIDrawList::Build();
    const Rect r = rt->worldRect();
    // The centre: a rectangle {100, 200, 40, 20} is probed at (120, 210).
    p.point = {r.x + r.width / 2, r.y + r.height / 2};
    if (!screenRect().Contains(p.point)) {
        p.result = UITapProbe::Result::Offscreen;
        return p;
    }
    // Looks at the target's own graphics; a target without one passes here and is judged by the
    // raycast alone.
    for (const auto& it : items)
        if (it.graphic->gameObject() == go && it.clipped && !it.clip.Contains(p.point)) {
            p.result = UITapProbe::Result::Offscreen;
            return p;
        }
    if (!EventSystem::IsEnabled()) {
        p.result = UITapProbe::Result::NothingThere;
        p.what = "pointer input is switched off";
        return p;
    }
    GameObject* hit = EventSystem::RaycastTop(p.point);
    if (!hit) {
        p.result = UITapProbe::Result::NothingThere;
        return p;
    }
    // Set before the next checks so that Covered and NotTappable name the object that was hit; the
    // later results replace it with the handler's object.
    p.what = hitPath(hit);
    // The finger reaches the target when the hit is the target, a child of
    // it, or an object above it (a label without a raycast graphic).
    auto within = [](GameObject* inner, GameObject* outer) {
        for (Transform* t = inner->transform(); t; t = t->parent())
            if (t->gameObject() == outer) return true;
        return false;
    };
    // Both directions count. A hit on a button's label is inside the button, and a label probed
    // itself may be answered by the button around it; a hit on a sibling fits neither and means
    // covered.
    if (!within(hit, go) && !within(go, hit)) {
        p.result = UITapProbe::Result::Covered;
        return p;
    }
    GameObject* owner = nullptr;
    auto* handler = FindEventHandler<IPointerClickHandler>(hit, &owner);
    if (!handler) {
        p.result = UITapProbe::Result::NotTappable;
        return p;
    }
    // A handler that is not a Selectable has no interactable state to check and goes straight to
    // Tappable.
    if (auto* s = dynamic_cast<Selectable*>(handler); s && !s->IsInteractable()) {
        p.result = UITapProbe::Result::NotInteractable;
        p.what = hitPath(owner);
        return p;
    }
    p.result = UITapProbe::Result::Tappable;
    p.what = hitPath(owner);
    return p;
}

}  // namespace engine
