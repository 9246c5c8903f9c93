#pragma once
// The base of a recycling list's cells: m_index is the row it shows.
// Main thread only.

#include <any>
#include <map>
#include <string>

#include "ui/UIBase.h"

// One row of a list: values by name.
using ReusingRow = std::map<std::string, std::any>;

class ReusingScrollItemBase : public UIBase {
public:
    int m_index = 0;

    // A cached cell is taken back into use.
    virtual void OnShow() {}
    // Its row left the viewport; the cell went to the cache.
    virtual void OnHide() {}
    // Fill the cell from row `index`.
    virtual void SetContent(int index, const ReusingRow& data) {
        (void)index;
        (void)data;
    }
    // At the start of every display pass.
    virtual void OnDrag() {}
    // For subclasses; the list never calls it.
    virtual void OnEnter() {}
    // The list is being cleared.
    virtual void OnExit() {}
};
