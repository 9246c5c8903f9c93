/*
 * Turns the scene's UI into JSON. Dump first builds the draw list so that canvases are laid out,
 * then searches each scene root for its topmost canvases and hands those to DumpNode, which
 * recurses over the whole subtree. DumpToFile writes the same document as text. DumpNode does no
 * layout of its own, so a direct caller gets rectangles as the last layout left them.
 */
#include "engine/ui/UIInspector.h"

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/SceneRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIValues.h"

namespace engine {

namespace {

bool hasCanvas(const Transform* t) { return t->gameObject()->GetComponent<Canvas>() != nullptr; }

bool canvasAbove(const Transform* t) {
    for (const Transform* p = t->parent(); p; p = p->parent())
        if (hasCanvas(p)) return true;
    return false;
}

// Stops at the first canvas on each branch, because DumpNode already covers everything below it,
// nested canvases included.
void findRoots(Transform* t, nlohmann::json& out) {
    if (hasCanvas(t) && !canvasAbove(t)) {
        out.push_back(UIInspector::DumpNode(t));
        return;
    }
    for (Transform* c : t->children()) findRoots(c, out);
}

}  // namespace

nlohmann::json UIInspector::DumpNode(Transform* t) {
    GameObject* go = t->gameObject();
    nlohmann::json n;
    n["name"] = go->name();
    n["path"] = ScenePath(t);
    n["active"] = go->activeInHierarchy();
    n["activeSelf"] = go->activeSelf();
    if (auto* rt = dynamic_cast<RectTransform*>(t)) {
        const Rect r = rt->worldRect();
        // Four plain numbers in braces become a JSON array.
        n["rect"] = {r.x, r.y, r.width, r.height};
    }
    nlohmann::json comps = nlohmann::json::array();
    // Destroyed components can still be in the list and are skipped.
    for (const auto& c : go->components())
        if (!c->IsDestroyed()) comps.push_back(c->TypeName());
    n["components"] = comps;
    if (auto* text = go->GetComponent<Text>()) n["text"] = text->text();
    if (auto* image = go->GetComponent<Image>()) n["sprite"] = image->sprite();
    if (auto* raw = go->GetComponent<RawImage>()) n["texture"] = raw->texture();
    if (auto* sel = go->GetComponent<Selectable>()) n["interactable"] = sel->IsInteractable();
    if (auto* toggle = go->GetComponent<Toggle>()) n["isOn"] = toggle->isOn();
    if (auto* slider = go->GetComponent<Slider>()) n["value"] = slider->value();
    if (auto* canvas = go->GetComponent<Canvas>()) n["sortingOrder"] = canvas->sortingOrder();
    // A leaf gets no "children" key, so readers must treat a missing key as an empty list.
    if (t->childCount() > 0) {
        nlohmann::json children = nlohmann::json::array();
        for (Transform* c : t->children()) children.push_back(DumpNode(c));
        n["children"] = children;
    }
    return n;
}

nlohmann::json UIInspector::Dump() {
    // Called for its side effect; the returned list is dropped. It passes over inactive objects,
    // so inactive canvases are dumped without being placed by this call.
    UIDrawList::Build();  // places the canvases on the screen
    nlohmann::json out;
    out["screen"] = {{"width", Screen::width}, {"height", Screen::height}};
    nlohmann::json canvases = nlohmann::json::array();
    // A copy of the root list, so the walk does not depend on the registry's own container staying
    // unchanged.
    const auto roots = SceneRegistry::Get().roots;
    for (Transform* r : roots)
        if (!r->IsDestroyed()) findRoots(r, canvases);
    out["canvases"] = canvases;
    return out;
}

bool UIInspector::DumpToFile(const std::string& path) {
    // The indent is two spaces, and the added newline ends the last line.
    if (!WriteFileAtomic(path, Dump().dump(2) + "\n")) {
        Debug::LogError("UI dump: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace engine
