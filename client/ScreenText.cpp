/*
 * Reads the live object tree and turns it into text, and turns the paths in that text back into
 * objects. OpenWindows walks down from the UI root and is the base of the printing, text and path
 * functions, so they agree on which windows count and in which order. For each window UITextTree
 * supplies the nodes, and the helpers here add indentation, quoting and the widget notes. Nothing
 * is cached: each call looks at the objects as they are at that moment.
 */
#include "client/ScreenText.h"

#include "app/ApplicationStatusManager.h"
#include "app/ClassName.h"
#include "engine/Object.h"
#include "engine/ui/UITextTree.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

namespace {

UIWindowBase* windowOn(engine::GameObject* go) {
    // A disabled or destroyed window component does not make its object a window; the search then
    // goes on below that object.
    for (const auto& c : go->components())
        if (auto* w = dynamic_cast<UIWindowBase*>(c.get()); w && !c->IsDestroyed() && w->enabled()) return w;
    return nullptr;
}

void findWindows(engine::Transform* t, std::vector<UIWindowBase*>& out) {
    // An inactive object ends the walk for its whole subtree.
    if (t->IsDestroyed() || !t->gameObject()->activeInHierarchy()) return;
    if (UIWindowBase* w = windowOn(t->gameObject())) {
        out.push_back(w);
        // The walk stops at a window, so one nested inside another is not listed on its own.
        // Parents and earlier children come first, which gives the drawing order.
        return;
    }
    for (engine::Transform* child : t->children()) findWindows(child, out);
}

// A text in double quotes, with line breaks, tabs, quotes and backslashes escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    // Works byte by byte; UTF-8 characters pass through unchanged, as their bytes never equal the
    // four escaped ones. Escaped line breaks keep each node on one output line.
    for (char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

std::string widgetNote(const engine::UITextNode& n) {
    using Kind = engine::UITextNode::Kind;
    if (n.kind == Kind::Plain) return "";
    std::string note = engine::UITextNodeKindName(n.kind);
    if (n.kind == Kind::Toggle) note += n.isOn ? " on" : " off";
    if (n.kind == Kind::Slider) {
        std::string v = std::to_string(n.value);
        // to_string writes six decimals. Trailing zeros go first, then a bare point: 0.5 goes from
        // "0.500000" to "0.5", and 1 from "1.000000" over "1." to "1".
        v.erase(v.find_last_not_of('0') + 1);
        if (!v.empty() && v.back() == '.') v.pop_back();
        note += " " + v;
    }
    if (!n.interactable) note += ", not interactable";
    // Only the kinds that take a tap are probed, and only the Covered result is noted; other
    // reasons for a failed tap show up when the tap is tried.
    if (n.kind == Kind::Button || n.kind == Kind::Toggle || n.kind == Kind::InputField || n.kind == Kind::Tap)
        if (engine::UITapProbe::Result::Covered == engine::UITextTree::ProbeTap(n.transform).result)
            note += ", covered";
    if (!n.sprite.empty()) note += ", sprite " + n.sprite;
    return "  [" + note + ": " + n.path + "]";
}

std::string printTree(engine::Transform* root) {
    std::string out;
    for (const auto& n : engine::UITextTree::Collect(root)) {
        out += std::string(static_cast<size_t>(n.depth) * 2, ' ') + n.name;
        // An input field shows its text even when empty, as "", so that it can be told from a
        // widget without text.
        if (!n.text.empty() || n.kind == engine::UITextNode::Kind::InputField) out += " " + quoted(n.text);
        out += widgetNote(n) + "\n";
    }
    // A window with no nodes to show still prints its name, so it does not vanish from the screen
    // text.
    if (out.empty()) out = root->name() + "\n";
    return out;
}

}  // namespace

std::vector<UIWindowBase*> ScreenText::OpenWindows() {
    std::vector<UIWindowBase*> out;
    // Before the UI root exists the list is empty, and so the callers print or find nothing.
    if (engine::GameObject* root = UIManager::s_UIManagerGo.get()) findWindows(root->transform(), out);
    return out;
}

std::vector<std::string> ScreenText::OpenWindowNames() {
    std::vector<std::string> names;
    for (UIWindowBase* w : OpenWindows()) names.push_back(w->gameObject()->name());
    return names;
}

std::string ScreenText::StatusName() {
    if (ApplicationStatusManager::s_currentAppStatusName) return *ApplicationStatusManager::s_currentAppStatusName;
    // The developer modes' first entry makes a status current without naming it.
    if (IApplicationStatus* status = ApplicationStatusManager::s_currentAppStatus) return ClassNameOf(typeid(*status));
    return "(none)";
}

std::string ScreenText::Print() {
    std::string out = "status: " + StatusName() + "\n";
    for (UIWindowBase* w : OpenWindows()) out += printTree(w->transform());
    return out;
}

std::string ScreenText::PrintWindow(const std::string& windowName) {
    // If two open windows share the name, the lower one in drawing order is printed.
    for (UIWindowBase* w : OpenWindows())
        if (w->gameObject()->name() == windowName) return printTree(w->transform());
    return "";
}

std::vector<std::string> ScreenText::VisibleTexts() {
    std::vector<std::string> texts;
    for (UIWindowBase* w : OpenWindows())
        for (const auto& n : engine::UITextTree::Collect(w->transform()))
            if (!n.text.empty()) texts.push_back(n.text);
    return texts;
}

engine::Transform* ScreenText::Resolve(std::string_view path) {
    // Windows are tried bottom first and the first match wins. A window that lacks the path does
    // not end the search, so of two windows with the same name the upper one can still answer.
    for (UIWindowBase* w : OpenWindows())
        if (engine::Transform* t = engine::UITextTree::Resolve(w->transform(), path)) return t;
    return nullptr;
}
