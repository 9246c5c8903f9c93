#pragma once
// The text form of what a finger can see and reach: the visible texts and
// pointer widgets of a UI subtree, and whether a tap at a widget would reach
// it. Used by the command-line player and by tests.
//
// Visible: active in hierarchy and enabled; a graphic also has to be drawn
// (UIDrawList), with some alpha, inside the screen and inside the masks
// above it, so a list row scrolled out of its viewport is not visible. A
// subtree is listed depth first; an object appears when it has a visible
// text or a visible pointer widget, or when something below it does.
//
// Paths are names joined by "/" from the subtree's root object (its own
// name first); a name shared by siblings gets "[k]", its place among them
// (0 first), so every printed path names one object. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Transform;

struct UITextNode {
    enum class Kind {
        Plain,       // holds texts or widgets below
        Button,
        Toggle,
        Slider,
        InputField,
        ScrollRect,  // takes drags and scrolls
        Tap,         // another click handler
    };
    std::string name;   // with "[k]" when siblings share the name
    std::string path;   // from the subtree root, which is its first name
    Transform* transform = nullptr;
    int depth = 0;      // 0 for the root
    Kind kind = Kind::Plain;
    std::string text;   // the visible text on this object (empty when none)
    std::string sprite; // the image sprite of a widget, when it has one
    bool interactable = true;
    bool isOn = false;  // toggles
    float value = 0;    // sliders
};

// How a tap at a widget's centre would end, found without tapping.
struct UITapProbe {
    enum class Result {
        Tappable,         // the click reaches the widget (or the handler above it)
        Missing,          // no object at the path
        Inactive,         // the object is not active in hierarchy
        NoRect,           // not a UI object
        Offscreen,        // its centre lies outside the screen or its masks
        NothingThere,     // no raycast target under its centre
        Covered,          // something else takes the pointer there
        NotTappable,      // the pointer reaches it but nothing handles a click
        NotInteractable,  // its button is switched off
    };
    Result result = Result::Missing;
    Vector2 point;        // the screen point aimed at
    std::string what;     // what was there: the hit's scene path, a reason
};

const char* UITextNodeKindName(UITextNode::Kind kind);
const char* UITapProbeResultName(UITapProbe::Result result);

class UITextTree {
public:
    // The visible part of the subtree at `root` (empty when nothing shows).
    static std::vector<UITextNode> Collect(Transform* root);
    // The object at a path as Collect prints it, from `root` whose name is
    // the path's first step; null when a step is missing.
    static Transform* Resolve(Transform* root, std::string_view path);
    // The object's name with "[k]" when a sibling shares it.
    static std::string NameOf(const Transform* t);
    // Where a tap at `target` would go.
    static UITapProbe ProbeTap(Transform* target);
};

}  // namespace engine
