/*
 * Shows a long list through a few cells by giving cells only to rows whose box meets the viewport.
 * SetItem measures the template and comes before SetData, which builds the index list, sizes the
 * content from that measure and runs a display pass. Scrolling, SetPos and Refresh also end in
 * SetItemDisplay, which moves cells between m_items and m_itemCaches and records in m_indexList
 * which rows have one. Row boxes follow from the index and m_itemSize alone, so a row can be
 * tested without a cell.
 */
#include "ui/ReusingScrollRect.h"

#include <algorithm>
#include <cmath>

#include "app/SceneObjectManager.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

using engine::Vector2;
using engine::Vector3;

// Compares doubled centre distances with the summed sizes; z is ignored. Boxes that only touch
// count as meeting: heights 100 and 400 with centres 250 apart give 500 <= 500.
bool ReusingBounds::Intersects(const ReusingBounds& o) const {
    return std::fabs(center.x - o.center.x) * 2 <= size.x + o.size.x &&
           std::fabs(center.y - o.center.y) * 2 <= size.y + o.size.y;
}

engine::RectTransform* ReusingScrollRect::RequireContent(const char*) const {
    engine::RectTransform* c = content();
    if (!c) throw std::runtime_error("SetItemDisplay Exception: content is null !");
    return c;
}

// ---- Layout

Vector2 ReusingScrollRect::GetPivot() const {
    // The pivot sits on the edge where row 0 starts (top or left, the opposite edge when
    // inverted), so row offsets can be counted from zero there.
    if (vertical() && !horizontal()) return m_isInversion ? Vector2{0.5f, 0} : Vector2{0.5f, 1};
    if (horizontal() && !vertical()) return m_isInversion ? Vector2{1, 0.5f} : Vector2{0, 0.5f};
    return {0.5f, 0.5f};
}
// Together with GetMaxAchors this pins the scroll axis to the starting edge and stretches the
// other axis over the parent's full extent.
Vector2 ReusingScrollRect::GetMinAchors() const {
    if (vertical() && !horizontal()) return m_isInversion ? Vector2{0, 0} : Vector2{0, 1};
    if (horizontal() && !vertical()) return m_isInversion ? Vector2{1, 0} : Vector2{0, 0};
    return {0.5f, 0.5f};
}
Vector2 ReusingScrollRect::GetMaxAchors() const {
    if (vertical() && !horizontal()) return m_isInversion ? Vector2{1, 0} : Vector2{1, 1};
    if (horizontal() && !vertical()) return m_isInversion ? Vector2{1, 1} : Vector2{0, 1};
    return {0.5f, 0.5f};
}

// The 0 is a size delta: on the stretched axis it means exactly as wide or high as the parent.
Vector2 ReusingScrollRect::GetItemSize() const {
    if (vertical() && !horizontal()) return {0, m_itemSize.y};
    if (horizontal() && !vertical()) return {m_itemSize.x, 0};
    return {m_itemSize.x, m_itemSize.y};
}

// Gives the row's starting edge, not its centre. With a height of 100, row 3 is at y -300, or +300
// when inverted.
Vector3 ReusingScrollRect::GetItemPos(int index) const {
    const float sign = m_isInversion ? -1.0f : 1.0f;
    if (vertical() && !horizontal()) return {0, -m_itemSize.y * index * sign, 0};
    if (horizontal() && !vertical()) return {m_itemSize.x * index * sign, 0, 0};
    return {};
}

// Leads from the row's starting edge to its centre, half a cell further along: -50 for a height of
// 100. Boxes need it because they are stored by centre.
Vector3 ReusingScrollRect::GetRealItemOffset() const {
    const float sign = m_isInversion ? -1.0f : 1.0f;
    if (vertical() && !horizontal()) return {0, -m_itemSize.y / 2 * sign, 0};
    if (horizontal() && !vertical()) return {m_itemSize.x / 2 * sign, 0, 0};
    return {};
}

Vector3 ReusingScrollRect::ContentOffset() {
    engine::RectTransform* c = RequireContent("");
    c->SyncChain();
    engine::Transform* view = viewport();
    if (!view) view = transform();
    // For a direct child the local position is already in the view's space; a deeper content has
    // to be converted through world space.
    if (c->parent() == view) {
        Vector3 p = c->localPosition();
        return {p.x, p.y, 0};
    }
    Vector3 p = view->InverseTransformPoint(c->position());
    return {p.x, p.y, 0};
}

// The caller passes the offset in, so one pass measures it once and tests its rows against the
// same content position.
bool ReusingScrollRect::Visible(int index, Vector3 offset) const {
    ReusingBounds b{GetItemPos(index) + GetRealItemOffset() + offset, {m_itemSize.x, m_itemSize.y, 0}};
    return b.Intersects(m_viewBounds);
}

ReusingBounds ReusingScrollRect::GetItemBounds(int index) {
    return {GetItemPos(index) + GetRealItemOffset() + ContentOffset(), {m_itemSize.x, m_itemSize.y, 0}};
}

Vector3 ReusingScrollRect::GetItemAnchorPos(int index) { return GetItemBounds(index).center; }

int ReusingScrollRect::FirstCandidate(Vector3 offset) const {
    // Rows are laid out in index order: a row whose far edge is before the
    // view's near edge, and every row before it, cannot be visible.
    float distance = 0, step = 0;
    const float sign = m_isInversion ? -1.0f : 1.0f;
    if (vertical() && !horizontal()) {
        const float viewTop = m_viewBounds.center.y + m_viewBounds.size.y / 2;
        const float viewBottom = m_viewBounds.center.y - m_viewBounds.size.y / 2;
        // This is how far the start of the content has moved past the view's near edge. Zero or
        // less means row 0 has not been scrolled out yet.
        distance = sign > 0 ? offset.y - viewTop : viewBottom - offset.y;
        step = m_itemSize.y;
    } else if (horizontal() && !vertical()) {
        const float viewLeft = m_viewBounds.center.x - m_viewBounds.size.x / 2;
        const float viewRight = m_viewBounds.center.x + m_viewBounds.size.x / 2;
        distance = sign > 0 ? viewLeft - offset.x : offset.x - viewRight;
        step = m_itemSize.x;
    } else {
        return 0;
    }
    // Also keeps a zero cell size out of the division below.
    if (step <= 0 || distance <= 0) return 0;
    // Steps one row back because a row that just touches the edge still counts as visible. With
    // step 100 and distance 300, row 2 covers 200 to 300 and touches, so the result must be 3 - 1
    // = 2.
    const int first = static_cast<int>(std::floor(distance / step)) - 1;
    // The upper limit is the row count itself, so a view beyond the last row makes the caller's
    // loop end at once.
    return std::clamp(first, 0, static_cast<int>(m_indexList.size()));
}

void ReusingScrollRect::UpdateBound() {
    engine::RectTransform* view = viewport();
    if (!view) view = dynamic_cast<engine::RectTransform*>(transform());
    // Without a rect transform the previous bounds stay in force.
    if (!view) return;
    engine::Rect r = view->rect();
    // Turns the rect's corner and size into a centre: y -200 with height 400 gives 0.
    m_viewBounds = {{r.x + r.width / 2, r.y + r.height / 2, 0}, {r.width, r.height, 0}};
}

void ReusingScrollRect::SetLayout() {
    engine::RectTransform* c = RequireContent("");
    c->SetPivot(GetPivot());
    c->SetAnchorMin(GetMinAchors());
    c->SetAnchorMax(GetMaxAchors());
    // Puts the content back at its start, so choosing a template also resets the scroll position.
    c->SetAnchoredPosition3D({0, 0, 0});
}

void ReusingScrollRect::UpdateIndexList(int count) {
    // A negative count gives an empty list.
    m_indexList.assign(static_cast<size_t>(std::max(count, 0)), ReusingData{});
    for (int i = 0; i < count; ++i) m_indexList[static_cast<size_t>(i)].index = i;
}

void ReusingScrollRect::UpdateConetntSize(int count) {
    engine::RectTransform* c = RequireContent("");
    // The content is as long as its rows together: 30 rows of height 100 make 3000. The other axis
    // is 0 because the anchors stretch it.
    if (vertical() && !horizontal())
        c->SetSizeDelta({0, m_itemSize.y * count});
    else if (horizontal() && !vertical())
        c->SetSizeDelta({m_itemSize.x * count, 0});
    else
        c->SetSizeDelta({m_itemSize.x, m_itemSize.y});
}

// ---- Rows and cells

void ReusingScrollRect::SetItem(const std::string& itemName) {
    m_ItemName = itemName;
    // Makes the next Update run a display pass.
    m_rebuild = true;
    UpdateBound();
    SetLayout();
    if (engine::GameObject* old = m_itemTemplate.get()) SceneObjectManager::DestroyObjectByPool(old, true);
    engine::GameObject* t = SceneObjectManager::CreateObjectByPool(itemName, gameObject(), false);
    m_itemTemplate = t;
    // Cleared first, so a template that is missing or has no rect transform leaves a zero size
    // instead of the previous template's.
    m_itemSize = {};
    if (auto* rt = t ? dynamic_cast<engine::RectTransform*>(t->transform()) : nullptr) {
        engine::Rect r = rt->rect();
        m_itemSize = {r.width, r.height, 0};
    }
    // Only measured: shown, it would stand over the rows and take their taps.
    if (t) t->SetActive(false);
}

void ReusingScrollRect::SetData(std::vector<ReusingRow> data) {
    m_datas = std::move(data);
    // The index list must have the same length as m_datas before the pass runs, because the pass
    // uses one index for both.
    UpdateIndexList(static_cast<int>(m_datas.size()));
    UpdateConetntSize(static_cast<int>(m_datas.size()));
    SetItemDisplay(false);
}

// With isRebuild true, cells leaving the view stay active and cells being placed are not filled
// through SetContent.
void ReusingScrollRect::SetItemDisplay(bool isRebuild) {
    RequireContent("");
    const Vector3 offset = ContentOffset();
    // Hide pass over the cells shown when it begins.
    std::vector<engine::Ref<ReusingScrollItemBase>> shown = m_items;
    // Walks the copy because the loop erases from m_items. Hiding comes before showing so that
    // cells released here can be reused in the same pass.
    for (auto& ref : shown) {
        ReusingScrollItemBase* cell = ref.get();
        if (!cell) {
            m_items.erase(std::remove(m_items.begin(), m_items.end(), ref), m_items.end());
            continue;
        }
        // Called before the visibility test, so a cell about to be hidden receives it too.
        cell->OnDrag();
        if (Visible(cell->m_index, offset)) continue;
        m_items.erase(std::remove(m_items.begin(), m_items.end(), ref), m_items.end());
        cell->OnHide();
        if (!isRebuild) cell->gameObject()->SetActive(false);
        m_itemCaches.push_back(ref);
        // After SetData with fewer rows, a cell can still carry an index beyond the new list.
        if (cell->m_index >= 0 && cell->m_index < static_cast<int>(m_indexList.size()))
            m_indexList[static_cast<size_t>(cell->m_index)].status = ReusingStatus::Hide;
    }
    // Show pass: from the first row that can meet the view, to the end of the visible run.
    bool inRun = false;
    for (size_t i = static_cast<size_t>(FirstCandidate(offset)); i < m_indexList.size(); ++i) {
        ReusingData& row = m_indexList[i];
        // This row already has a cell. It still starts the run, so the scan can stop at the first
        // invisible row behind it.
        if (row.status == ReusingStatus::Show) {
            inRun = true;
            continue;
        }
        if (Visible(row.index, offset)) {
            ShowItem(row.index, isRebuild, m_datas[i]);
            // Set only after ShowItem returns; if that throws, the row stays Hide and a later pass
            // tries it again.
            row.status = ReusingStatus::Show;
            inRun = true;
        } else if (inRun) {
            // Visible rows are contiguous, so nothing further on can be visible. With rows of 100
            // and a view from 350 to 750, the scan starts at row 2, skips it, shows 3 to 7 and
            // stops at 8.
            break;
        }
    }
}

void ReusingScrollRect::ShowItem(int index, bool isRebuild, const ReusingRow& data) {
    ReusingScrollItemBase* cell = nullptr;
    // Cached references whose cell no longer exists are dropped on the way to a usable one.
    while (!m_itemCaches.empty() && !cell) {
        cell = m_itemCaches.front().get();
        m_itemCaches.erase(m_itemCaches.begin());
    }
    if (cell) {
        cell->gameObject()->SetActive(true);
        cell->OnShow();
    } else {
        engine::GameObject* go = SceneObjectManager::CreateObjectByPool(m_ItemName, content()->gameObject(), true);
        cell = go ? go->GetComponent<ReusingScrollItemBase>() : nullptr;
        if (!cell) {
            // The object has no cell to be tracked by, so it goes back to the pool before the
            // throw.
            if (go) SceneObjectManager::DestroyObjectByPool(go, true);
            throw std::runtime_error("ReusingScrollRect: ->" + m_ItemName + "<- has no ReusingScrollItemBase");
        }
        // Only a new cell is initialised; a reused one gets OnShow instead.
        cell->Init(m_UIEventKey, static_cast<int>(m_items.size()));
    }
    m_items.emplace_back(cell);
    auto* rt = dynamic_cast<engine::RectTransform*>(cell->transform());
    cell->transform()->SetParent(content(), false);
    cell->transform()->SetLocalScale(Vector3::one());
    // m_index is updated further down, so during this call it still holds the cell's earlier
    // value. Overrides must use the index they are given.
    if (!isRebuild) cell->SetContent(index, data);
    if (rt) {
        // Pivot and anchors come first because the size delta and the anchored position are read
        // relative to them. They match the content's, which makes GetItemPos valid for the cell.
        rt->SetPivot(GetPivot());
        rt->SetAnchorMin(GetMinAchors());
        rt->SetAnchorMax(GetMaxAchors());
        rt->SetSizeDelta(GetItemSize());
        Vector3 p = GetItemPos(index);
        rt->SetAnchoredPosition({p.x, p.y});
    }
    cell->m_index = index;
}

// Returns null when the row has no cell at the moment, which is normal for a row outside the view.
ReusingScrollItemBase* ReusingScrollRect::GetItem(int index) {
    for (auto& ref : m_items)
        if (ReusingScrollItemBase* c = ref.get(); c && c->m_index == index) return c;
    return nullptr;
}

// Brings values edited in m_datas to the cells in use; other rows are filled when they enter the
// view. A changed row count needs SetData, since the index list and content size are not touched
// here.
void ReusingScrollRect::Refresh() {
    for (auto& ref : m_items)
        if (ReusingScrollItemBase* c = ref.get()) {
            if (c->m_index < 0 || c->m_index >= static_cast<int>(m_datas.size()))
                throw std::out_of_range("ReusingScrollRect Refresh: no row " + std::to_string(c->m_index));
            c->SetContent(c->m_index, m_datas[static_cast<size_t>(c->m_index)]);
        }
    SetItemDisplay(false);
}

void ReusingScrollRect::SetPos(Vector2 pos) {
    RequireContent("");
    // Moves the content directly, so no scroll event is dispatched for this jump.
    MoveContent(pos);
    SetItemDisplay(false);
}

void ReusingScrollRect::Dispose() {
    ScrollRectInput::Dispose();
    // The lists are emptied before any cell callback runs, so a callback that looks at m_items
    // finds no half-destroyed cells.
    auto shown = std::move(m_items);
    m_items.clear();
    for (auto& ref : shown)
        if (ReusingScrollItemBase* c = ref.get()) {
            c->OnExit();
            c->Dispose();  // the cell's own listeners go with it
            SceneObjectManager::DestroyObjectByPool(c->gameObject(), true);
        }
    auto cached = std::move(m_itemCaches);
    m_itemCaches.clear();
    for (auto& ref : cached)
        if (ReusingScrollItemBase* c = ref.get()) {
            // Cached cells get no OnExit; they already had OnHide when they left the view.
            c->Dispose();
            SceneObjectManager::DestroyObjectByPool(c->gameObject(), true);
        }
    // No row has a cell any more. Left at Show, rows would be skipped by the next pass and stay
    // blank.
    for (auto& row : m_indexList) row.status = ReusingStatus::Hide;
}

// The listener bound in the base Init reaches this override through the virtual call, so each
// scroll event is followed by a display pass.
void ReusingScrollRect::OnSetContentAnchoredPosition(InputUIOnScrollEvent& e) {
    MoveContent(e.m_pos);
    SetItemDisplay(false);
}

engine::Routine ReusingScrollRect::EnterAnim() { co_return; }
engine::Routine ReusingScrollRect::ExitAnim() { co_return; }

void ReusingScrollRect::StartEnterAnim() {
    // Stays false until EndEnterAnim or EndExitAnim is called.
    m_isReceiveControl = false;
    StartCoroutine(EnterAnim());
}
void ReusingScrollRect::StartExitAnim() {
    m_isReceiveControl = false;
    StartCoroutine(ExitAnim());
}

void ReusingScrollRect::Start() {
    if (content()) SetItemDisplay(false);
}

void ReusingScrollRect::Update() {
    if (!m_rebuild) return;
    // Cleared before the pass, so a rebuild requested during it is kept for the next Update.
    m_rebuild = false;
    if (content()) SetItemDisplay(false);
}

void ReusingScrollRect::Rebuild() {
    // The bounds change at once while the pass waits for Update, so several rebuilds in one frame
    // cost one pass.
    UpdateBound();
    m_rebuild = true;
}

MUSEUM_REGISTER_TYPE(ReusingScrollRect, ScrollRectInput);
MUSEUM_REGISTER_FIELDS(ReusingScrollRect, m_ItemName, m_isInversion);
