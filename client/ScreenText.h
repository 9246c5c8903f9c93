#pragma once
// The text form of the screen: the current status, then each open window
// (bottom first, as drawn) with its visible texts and widgets as an indented
// tree. A widget line carries the path that `tap`, `drag` and `scroll` take:
//
//   status: RuinsStatus
//   RuinsWindow
//     Button_Excavate_Single  [button: RuinsWindow/Button_Excavate_Single]
//       Text_Price "100"
//
// A widget that something else covers (a finger there reaches that) is
// marked ", covered".
//
// A window is an active object with a window component below the UI root;
// paths start with the window's name (see engine/ui/UITextTree.h). Main
// thread only.

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Transform;
}
class UIWindowBase;

class ScreenText {
public:
    // The open, active windows in drawing order (bottom first).
    static std::vector<UIWindowBase*> OpenWindows();
    // Their names, in the same order.
    static std::vector<std::string> OpenWindowNames();
    // The current status's name ("(none)" before the first).
    static std::string StatusName();
    // The status line and the tree of every open window.
    static std::string Print();
    // The tree of one window ("" when it is not open).
    static std::string PrintWindow(const std::string& windowName);
    // Every visible text of the open windows, in printing order.
    static std::vector<std::string> VisibleTexts();
    // The object at a printed path, its first step naming an open window;
    // null when there is none.
    static engine::Transform* Resolve(std::string_view path);
};
