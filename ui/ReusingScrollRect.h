#pragma once
// The recycling list view: a scroll view over rows (each a map of values)
// where only the rows whose box meets the viewport have a cell. Cells share
// the template cell's size, are laid out in one direction (the scroll view's
// horizontal or vertical switch; rows run from the other end with
// m_isInversion) and are recycled: a cell leaving the view is hidden and
// cached, and the next row entering the view takes the oldest cached cell
// before a new one is made from the scene-object pool.
//
// A display pass costs the shown rows, not the list's length: rows before
// the first one that can meet the viewport are never visited.
//
// Template values (besides the scroll view's): "m_ItemName",
// "m_isInversion". Main thread only.

#include <string>
#include <vector>

#include "engine/Routine.h"
#include "ui/ReusingScrollItemBase.h"
#include "ui/ScrollRectInput.h"

enum class ReusingStatus { Show = 0, Hide = 1 };

struct ReusingData {
    int index = 0;
    ReusingStatus status = ReusingStatus::Hide;
};

// A box: centre and size.
struct ReusingBounds {
    engine::Vector3 center;
    engine::Vector3 size;
    bool Intersects(const ReusingBounds& o) const;
};

class ReusingScrollRect : public ScrollRectInput {
public:
    std::string m_ItemName;
    bool m_isInversion = false;
    bool m_isReceiveControl = true;
    std::vector<ReusingRow> m_datas;
    std::vector<engine::Ref<ReusingScrollItemBase>> m_items;
    std::vector<engine::Ref<ReusingScrollItemBase>> m_itemCaches;
    ReusingBounds m_viewBounds;
    engine::Ref<engine::GameObject> m_itemTemplate;
    engine::Vector3 m_itemSize;
    bool m_rebuild = false;
    std::vector<ReusingData> m_indexList;

    void SetItem(const std::string& itemName);
    void SetData(std::vector<ReusingRow> data);
    void Dispose() override;
    void Refresh();
    ReusingScrollItemBase* GetItem(int index);
    void SetPos(engine::Vector2 pos);

    engine::Vector3 GetItemPos(int index) const;
    ReusingBounds GetItemBounds(int index);
    engine::Vector3 GetItemAnchorPos(int index);
    engine::Vector3 GetRealItemOffset() const;
    engine::Vector2 GetItemSize() const;
    engine::Vector2 GetMinAchors() const;
    engine::Vector2 GetMaxAchors() const;
    engine::Vector2 GetPivot() const;
    void UpdateBound();
    void SetLayout();
    void UpdateIndexList(int count);
    void UpdateConetntSize(int count);

    virtual engine::Routine EnterAnim();
    virtual engine::Routine ExitAnim();
    void StartEnterAnim();
    void StartExitAnim();
    void EndEnterAnim() { m_isReceiveControl = true; }
    void EndExitAnim() { m_isReceiveControl = true; }

    void SetItemDisplay(bool isRebuild = false);
    void ShowItem(int index, bool isRebuild, const ReusingRow& data);

    void OnSetContentAnchoredPosition(InputUIOnScrollEvent& e) override;
    void Start() override;
    void Update() override;
    // The toolkit rebuilt the canvas layout.
    void Rebuild();

private:
    // Where row boxes are measured: the content's pivot in the viewport's space.
    engine::Vector3 ContentOffset();
    bool Visible(int index, engine::Vector3 contentOffset) const;
    int FirstCandidate(engine::Vector3 contentOffset) const;
    engine::RectTransform* RequireContent(const char* what) const;
};
