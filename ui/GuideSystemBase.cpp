/*
 * Runs a step-by-step guide from a data table with one row per step. Init loads the table and the
 * saved step key, Start checks the conditions and opens the overlay, and GuideLogic sets up a row,
 * at once if its window is open or else when that window opens. Clicks, Next and the per-frame
 * Update test the current row and call NextGuide, which clears the step, saves progress at end
 * points and moves on or ends. m_isStart marks a running guide, and m_isOperationUI marks that the
 * step's window has been handled. Init must come before Start, and again after Dispose.
 */
#include "ui/GuideSystemBase.h"

#include <algorithm>
#include <utility>

#include "app/ApplicationManager.h"
#include "app/DataManager.h"
#include "app/DataTable.h"
#include "app/Upward.h"
#include "assets/RecordManager.h"
#include "engine/GuardedCall.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "ui/GuideWindowBase.h"
#include "ui/IGuideChannel.h"
#include "ui/IInputProxyBase.h"
#include "ui/InputManager.h"
#include "ui/UIManager.h"
#include "ui/UISystemEvent.h"
#include "ui/UIWindowBase.h"

namespace {

// "Shop.List.item" gives "item"; a name without a dot comes back whole, and one ending in a dot
// gives an empty string.
std::string AfterLastDot(const std::string& s) {
    const size_t dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(dot + 1);
}

}  // namespace

// Removes the listeners so that no event calls into a destroyed object. Each removal is guarded,
// so one failure neither escapes the destructor nor keeps the rest from being removed.
GuideSystemBase::~GuideSystemBase() {
    if (m_isRegister) Unregister();
    for (const std::string& name : m_customEvents)
        engine::GuardedCall([&] {
            InputManager::RemoveListener(name, name, InputEventHandle<IInputEventBase>::Bind(this, &GuideSystemBase::OnCustomEvent));
        });
}

// ---- Rows

std::string GuideSystemBase::KeyOf(const SingleData* data) const {
    // Rows are matched by address, so data must point into this table; a copy of a row gives an
    // empty key.
    if (!data || !m_guideData) return {};
    for (const auto& [key, row] : *m_guideData)
        if (&row == data) return key;
    return {};
}

// Answers for the table, not for one row: a column exists if it is listed in TableKeys or has a
// default value.
bool GuideSystemBase::HasColumn(SingleData* data, const char* key) const {
    (void)data;
    if (!m_guideData) return false;
    const auto& keys = m_guideData->TableKeys;
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return true;
    return m_guideData->GetDefault(key).has_value();
}

bool GuideSystemBase::GetGuideStartPoint(SingleData* d) { return d->GetBool(c_guideStartPoint); }
bool GuideSystemBase::GetGuideEndPoint(SingleData* d) { return d->GetBool(c_guideEndPoint); }
// The close column may be absent from a table, so it is looked up before it is read; an absent
// column means false.
bool GuideSystemBase::GetGuideClosePoint(SingleData* d) {
    return HasColumn(d, c_guideClosePoint) && d->GetBool(c_guideClosePoint);
}
std::optional<std::string> GuideSystemBase::GetPremise(SingleData* d) { return d->GetString(c_PremiseKey); }
std::optional<std::string> GuideSystemBase::GetNextGuideNeme(SingleData* d) { return d->GetString(c_NextGuideNameKey); }
bool GuideSystemBase::GetCallToNext(SingleData* d) { return d->GetBool(c_CallToNextKey); }
bool GuideSystemBase::GetClickToNext(SingleData* d) { return d->GetBool(c_ClickToNextKey); }
std::vector<std::string> GuideSystemBase::GetCustomEvent(SingleData* d) { return d->GetStringArray(c_CustomEventKey); }
bool GuideSystemBase::GetConditionToNext(SingleData* d) {
    return HasColumn(d, c_ConditionToNextKey) && d->GetBool(c_ConditionToNextKey);
}
std::optional<std::string> GuideSystemBase::GetGuideWindowName(SingleData* d) {
    return d->GetString(c_GuideWindowNameKey);
}
std::vector<std::string> GuideSystemBase::GetGuideObjectNames(SingleData* d) {
    return d->GetStringArray(c_GuideObjectNameKey);
}
std::vector<std::string> GuideSystemBase::GetGuideItemNames(SingleData* d) { return d->GetStringArray(c_GuideItemNameKey); }
std::optional<std::string> GuideSystemBase::GetTipContent(SingleData* d) { return d->GetString(c_TipContentKey); }
engine::Vector3 GuideSystemBase::GetTipContentPos(SingleData* d) { return d->GetVector3(c_TipContentPosKey); }
float GuideSystemBase::GetMaskAlpha(SingleData* d) { return d->GetFloat(c_MaskAlphaKey); }

// Drops both the path and the index: "Shop.List.item[3]" becomes "item[3]" and then "item".
std::string GuideSystemBase::GetObjName(const std::string& name) {
    std::string last = AfterLastDot(name);
    const size_t bracket = last.find('[');
    return bracket == std::string::npos ? last : last.substr(0, bracket);
}

// Never returns null: an unknown name, or no table at all, throws. The lookup by index returns
// null instead.
SingleData* GuideSystemBase::GetGuideDataByName(const std::string& guideName) {
    SingleData* row = m_guideData ? m_guideData->GetLineFromKey(guideName) : nullptr;
    if (!row)
        throw std::runtime_error("GetGuideDataByName Exception: 没有找到 ->" + guideName + "<- 记录 ，请检查 GuideData !");
    return row;
}

SingleData* GuideSystemBase::GetGuideDataByIndex(int index) {
    if (!m_guideData || index < 0 || index >= static_cast<int>(m_guideData->TableIDs.size())) return nullptr;
    return m_guideData->GetLineFromKey(m_guideData->TableIDs[static_cast<size_t>(index)]);
}

SingleData* GuideSystemBase::GetNextGuideData(SingleData* data) {
    // A next step named in the row wins over table order, and a name that is not in the table
    // throws.
    if (std::optional<std::string> next = GetNextGuideNeme(data)) return GetGuideDataByName(*next);
    const std::string key = KeyOf(data);
    const auto& ids = m_guideData->TableIDs;
    auto it = std::find(ids.begin(), ids.end(), key);
    // The last row has no successor; the null result makes NextGuide end the guide.
    if (it == ids.end() || it + 1 == ids.end()) return nullptr;
    return m_guideData->GetLineFromKey(*(it + 1));
}

SingleData* GuideSystemBase::LoadFirstGuide() {
    if (!m_guideData || m_guideData->TableIDs.empty()) {
        // Disposing clears m_isInit, so later Start calls return at once until Init runs again.
        Dispose();
        engine::Debug::LogError("LoadFirstGuide :新手引导无记录！");
        return nullptr;
    }
    // The key comes from the saved record or from the last step run, so a guide without an
    // explicit key resumes there; the first row is used only when there is none.
    if (!m_currentGuideKey.empty()) return GetGuideDataByName(m_currentGuideKey);
    return GetGuideDataByIndex(0);
}

// ---- Record and switch

void GuideSystemBase::GetGuideRecord() {
    m_currentGuideKey = RecordManager::GetStringRecord(c_guideRecordName, c_guideCurrentKeyName, "");
}

// Writes two entries: a true flag under the key of the guide's start row, and the key of the step
// just finished, which GetGuideRecord reads back at the next Init.
void GuideSystemBase::SaveGuideRecord(const std::string& startKey, const std::string& currentKey) {
    RecordManager::SaveRecord(c_guideRecordName, startKey, true);
    RecordManager::SaveRecord(c_guideRecordName, c_guideCurrentKeyName, currentKey);
}

// A repackaged build asks the channel, and the guide is on only if the CloseGuide property reads
// exactly "false". Otherwise the saved switch decides, and a missing one counts as on.
bool GuideSystemBase::GetGuideSwitch() {
    if (FindUpward<IGuideChannel>() && CallUpward(&IGuideChannel::IsRePackage))
        return CallUpward(&IGuideChannel::GetProperties, std::string("CloseGuide"), std::string("false")) == "false";
    return RecordManager::GetBoolRecord(c_guideRecordName, c_guideSwitchName, true);
}

bool GuideSystemBase::GuideStartCondition(const std::string&, SingleData* data) { return GetGuideStartPoint(data); }
// This and the close condition judge the current row, so both are false while no step is set.
bool GuideSystemBase::GuideEndCondition() { return m_currentGuideData && GetGuideEndPoint(m_currentGuideData); }
bool GuideSystemBase::GuideCloseCondition() { return m_currentGuideData && GetGuideClosePoint(m_currentGuideData); }

// ---- Life cycle

void GuideSystemBase::Init() {
    // A second call does nothing until Dispose has cleared the flag.
    if (m_isInit) return;
    // A missing or malformed table is logged; the guide then has no step.
    if (!m_guideData)
        engine::GuardedCall([&] { m_guideData = DataManager::GetData(c_guideDataName); }, "GuideSystemBase Init: ");
    // Set even when the table failed to load; a Start without a key then reaches LoadFirstGuide,
    // which logs the problem and disposes.
    m_isInit = true;
    GetGuideRecord();
    OnInit();
}

// Changes pointer and key together so that they name the same row.
void GuideSystemBase::SetCurrent(SingleData* data) {
    m_currentGuideData = data;
    m_currentGuideKey = data ? KeyOf(data) : std::string();
}

// Applies the tests of Start without opening anything. It can still throw on an unknown key, and
// with an empty key and an empty table LoadFirstGuide disposes the system.
bool GuideSystemBase::CanStartGuide(const std::string& guideKey) {
    if (!m_isInit) return false;
    SingleData* row = guideKey.empty() ? LoadFirstGuide() : GetGuideDataByName(guideKey);
    if (!row || m_isStart) return false;
    const std::string key = guideKey.empty() ? KeyOf(row) : guideKey;
    return GuideStartCondition(key, row) && GetGuideSwitch();
}

void GuideSystemBase::Start(const std::string& guideKey) {
    if (!m_isInit) return;
    SingleData* row = guideKey.empty() ? LoadFirstGuide() : GetGuideDataByName(guideKey);
    if (!row) return;
    const std::string key = guideKey.empty() ? KeyOf(row) : guideKey;
    // Tested after the row lookup, so an unknown key throws even while a guide is running.
    if (m_isStart || !GuideStartCondition(key, row) || !GetGuideSwitch()) return;
    StartGuide(row);
}

void GuideSystemBase::StartGuide(SingleData* data) {
    m_isStart = true;
    m_startGuideKey = KeyOf(data);
    engine::Debug::Log(" 启动新手引导 : " + m_startGuideKey);
    SetCurrent(data);
    m_guideWindowBase = OpenGuideWindow();
    OnStart();
    // The listeners must be in place before GuideLogic, so that a window opened while the first
    // step is being set up is noticed.
    if (!m_isRegister) Register();
    GuideLogic();
}

void GuideSystemBase::Register() {
    m_isRegister = true;
    Listen(true);
}

void GuideSystemBase::Unregister() {
    m_isRegister = false;
    Listen(false);
}

// Adding and removing share these bindings because removal has to name the same object and method;
// a listener added to one branch needs its counterpart in the other.
void GuideSystemBase::Listen(bool add) {
    const auto click = InputEventHandle<InputUIOnClickEvent>::Bind(this, &GuideSystemBase::ReceviceClickEvent);
    const std::pair<UIEvent, UICallBack> uiEvents[] = {
        {UIEvent::OnOpened, UICallBack::Bind(this, &GuideSystemBase::ReceviceUIOpenEvent)},
        {UIEvent::OnShow, UICallBack::Bind(this, &GuideSystemBase::ReceviceUIShowEvent)},
        {UIEvent::OnClose, UICallBack::Bind(this, &GuideSystemBase::ReceviceUICloseEvent)},
    };
    if (add) {
        InputManager::AddAllEventListener<InputUIOnClickEvent>(click);
        for (const auto& [e, callBack] : uiEvents) UISystemEvent::RegisterAllUIEvent(e, callBack);
        ApplicationManager::s_OnApplicationUpdate.Add(this, &GuideSystemBase::Update);
    } else {
        InputManager::RemoveAllEventListener<InputUIOnClickEvent>(click);
        for (const auto& [e, callBack] : uiEvents) UISystemEvent::RemoveAllUIEvent(e, callBack);
        ApplicationManager::s_OnApplicationUpdate.Remove(this, &GuideSystemBase::Update);
    }
}

void GuideSystemBase::GuideLogic() {
    SingleData* row = m_currentGuideData;
    if (!row) return;
    for (const std::string& name : GetCustomEvent(row)) {
        engine::Debug::Log("AddCustomEventListener");
        // Only names that were registered without an error are remembered, so ClearGuideLogic
        // removes exactly those.
        if (engine::GuardedCall([&] {
                InputManager::AddListener(name, name,
                                          InputEventHandle<IInputEventBase>::Bind(this, &GuideSystemBase::OnCustomEvent));
            }))
            m_customEvents.push_back(name);
    }
    GuideBehave();
    std::optional<std::string> windowName = GetGuideWindowName(row);
    // A step without a window has nothing to highlight and advances by its other triggers alone.
    if (!windowName) return;
    if (UIWindowBase* ui = UIManager::GetUI(*windowName)) {
        m_currentOperationWindow = ui;
        m_isOperationUI = true;
        try {
            GuideBehaveByUI(ui);
        } catch (const std::exception& e) {
            // The error is logged and the step stays current, so it can still be advanced.
            engine::Debug::LogError(std::string("GuideLogic GuideBehaveByUI Exception ") + engine::ExceptionFullText(e));
        }
    } else {
        // Lets the open and show handlers finish the set-up once the window appears.
        m_isOperationUI = false;
    }
}

void GuideSystemBase::GuideBehaveByUI(UIWindowBase* ui) {
    SingleData* row = m_currentGuideData;
    for (const std::string& name : GetGuideObjectNames(row)) ui->SetGuideMode(name, 1);
    for (const std::string& path : GetGuideItemNames(row)) ui->SetItemGuideMode(path, 1);
    // The overlay can be null; the controls are then highlighted without tips or mask.
    if (GuideWindowBase* overlay = m_guideWindowBase.get()) {
        overlay->ShowTips(GetTipContent(row), GetTipContentPos(row));
        overlay->SetMaskAlpha(GetMaskAlpha(row));
    }
}

void GuideSystemBase::ClearGuideBehaveByUI(UIWindowBase* ui) {
    ui->ClearGuideModel();
    if (GuideWindowBase* overlay = m_guideWindowBase.get()) {
        overlay->ClearEffect();
        overlay->HideAllGuideUI();
        overlay->ClearTips();
    }
}

void GuideSystemBase::ClearGuideLogic() {
    if (UIWindowBase* ui = m_currentOperationWindow.get()) ClearGuideBehaveByUI(ui);
    m_currentOperationWindow = nullptr;
    // The member is empty before the removals start, so clearing again from within one would not
    // remove a name twice.
    auto events = std::move(m_customEvents);
    m_customEvents.clear();
    for (const std::string& name : events)
        engine::GuardedCall([&] {
            InputManager::RemoveListener(name, name,
                                         InputEventHandle<IInputEventBase>::Bind(this, &GuideSystemBase::OnCustomEvent));
        });
    ClearGuideBehave();
}

void GuideSystemBase::NextGuide() {
    engine::Debug::Log("NextGuide m_currentGuideData " + m_currentGuideKey);
    // Kept in a local because the finished row is needed after the hooks and the clearing below.
    SingleData* row = m_currentGuideData;
    OnEndGuide();
    ClearGuideLogic();
    // Passing a start row begins a new chain. With rows A (start), B (end), C (start), D (end),
    // finishing B saves under A and finishing D saves under C.
    if (GetGuideStartPoint(row)) m_startGuideKey = KeyOf(row);
    // An end point only saves progress; the guide still goes on to the next row unless a close
    // point or the table's end stops it.
    if (GetGuideEndPoint(row)) SaveGuideRecord(m_startGuideKey, KeyOf(row));
    SingleData* next = GetNextGuideData(row);
    OnCurrentGuideFinish();
    // Reads the current row, so it must be evaluated before SetCurrent moves on to the next one.
    const bool close = GuideCloseCondition();
    if (!next || close) {
        EndGuide();
        return;
    }
    SetCurrent(next);
    GuideLogic();
}

void GuideSystemBase::EndGuide() {
    engine::Debug::Log("EndGuide ");
    CloseGuide();
    OnCloseGuide();
}

// Leaves the current row and key set, so a later Start without a key begins at the last step
// reached.
void GuideSystemBase::CloseGuide() {
    CloseGuideWindow(m_guideWindowBase.get());
    m_isStart = false;
    m_isOperationUI = false;
    m_guideWindowBase = nullptr;
    if (m_isRegister) {
        engine::Debug::Log("RemoveAllEventListener");
        Unregister();
    }
}

void GuideSystemBase::CloseGuideWindow(GuideWindowBase* ui) {
    engine::Debug::Log("guide window =>" + (ui ? ui->ToString() : std::string("null")));
    if (!ui) {
        engine::Debug::LogError("Guide Window is null");
        return;
    }
    // The window may have been closed already, so it is closed only if the manager still knows it.
    if (UIManager::GetIsExits(ui)) UIManager::CloseUIWindow(ui, true);
}

GuideWindowBase* GuideSystemBase::OpenGuideWindow() {
    // Gives null if the opened window is not a GuideWindowBase; the step code then goes on without
    // an overlay.
    return dynamic_cast<GuideWindowBase*>(UIManager::OpenUIWindow(c_guideWindowName));
}

void GuideSystemBase::Next() {
    // The row must allow advancing by call, and GuideCallFilter is asked last, only for a running
    // guide.
    if (m_isStart && m_currentGuideData && GetCallToNext(m_currentGuideData) && GuideCallFilter()) NextGuide();
}

void GuideSystemBase::Dispose() {
    if (!m_isInit) return;
    m_guideData = nullptr;
    ClearGuideLogic();
    // Points into the table given up above, so it must not be kept.
    m_currentGuideData = nullptr;
    m_isInit = false;
    // Closes the overlay here instead of through EndGuide, so OnCloseGuide is not called on this
    // path.
    if (m_isStart || m_isRegister) {
        CloseGuideWindow(m_guideWindowBase.get());
        m_isStart = false;
        m_isOperationUI = false;
        m_guideWindowBase = nullptr;
        if (m_isRegister) Unregister();
    }
}

// ---- Events

bool GuideSystemBase::GuideClickFilter(InputUIOnClickEvent& e) {
    SingleData* row = m_currentGuideData;
    const std::string key = e.EventKey();
    std::optional<std::string> window = GetGuideWindowName(row);
    // Names are searched as substrings of the event key, so window "Shop" also accepts a key
    // containing "ShopList". A missing or empty window name accepts clicks from any window.
    if (window && !window->empty() && key.find(*window) == std::string::npos) {
        engine::Debug::Log("GuideClickFilter key:" + key + " window:" + *window + " -> false");
        return false;
    }
    std::vector<std::string> objects = GetGuideObjectNames(row);
    if (!objects.empty()) {
        bool match = false;
        // One matching object is enough, but the loop runs on so that each comparison is logged.
        for (const std::string& o : objects) {
            const std::string name = AfterLastDot(o);
            const bool hit = key.find(name) != std::string::npos;
            engine::Debug::Log("GuideClickFilter key:" + key + " object:" + name + (hit ? " -> true" : " -> false"));
            match = match || hit;
        }
        if (!match) return false;
    }
    std::vector<std::string> items = GetGuideItemNames(row);
    // Without item names, passing the window and object tests is enough.
    if (items.empty()) return true;
    for (const std::string& i : items) {
        // The index is stripped, so "List.item[2]" accepts a click on any key containing "item".
        const std::string name = GetObjName(i);
        const bool hit = key.find(name) != std::string::npos;
        engine::Debug::Log("GuideClickFilter key:" + key + " item:" + name + (hit ? " -> true" : " -> false"));
        if (hit) return true;
    }
    return false;
}

void GuideSystemBase::ReceviceClickEvent(InputUIOnClickEvent& e) {
    engine::Debug::Log(" ReceviceClickEvent ");
    if (m_isStart && m_currentGuideData && GetClickToNext(m_currentGuideData) && GuideClickFilter(e)) NextGuide();
}

void GuideSystemBase::ReceviceUIOpenEvent(UIWindowBase* ui, const ObjectArray&) {
    // Returns if the step's window was already found, so the set-up runs once per step even when
    // both the open and the show event arrive.
    if (!m_isStart || m_isOperationUI || !m_currentGuideData) return;
    std::optional<std::string> window = GetGuideWindowName(m_currentGuideData);
    if (!window || ui->UIName() != *window) return;
    m_currentOperationWindow = ui;
    // Set before the attempt, so a set-up that throws is not repeated by the show event.
    m_isOperationUI = true;
    try {
        GuideBehaveByUI(ui);
    } catch (const std::exception& e) {
        engine::Debug::LogError("ReceviceUIOpenEvent exception -> " + engine::ExceptionFullText(e));
    }
}

// Covers a window that was created earlier and is only shown again, where the open handler has not
// done the set-up.
void GuideSystemBase::ReceviceUIShowEvent(UIWindowBase* ui, const ObjectArray&) {
    if (!m_isStart || m_isOperationUI || !m_currentGuideData) return;
    std::optional<std::string> window = GetGuideWindowName(m_currentGuideData);
    if (!window || ui->UIName() != *window) return;
    m_currentOperationWindow = ui;
    m_isOperationUI = true;
    try {
        GuideBehaveByUI(ui);
    } catch (const std::exception& e) {
        engine::Debug::LogError("ReceviceUIShowEvent exception -> " + engine::ExceptionFullText(e));
    }
}

void GuideSystemBase::ReceviceUICloseEvent(UIWindowBase*, const ObjectArray&) {}

void GuideSystemBase::Update() {
    if (!m_isStart || !m_currentGuideData) return;
    if (ApplicationManager::GetAppMode() == AppMode::Developing && IInputProxyBase::IsActive() &&
        engine::Input::GetKeyDown("F3")) {
        // Dispose clears the current row, so the return must follow at once; the line below would
        // read a null row.
        Dispose();
        return;
    }
    // GuideNextCondition is asked each frame, but only for rows that turn this trigger on.
    if (GetConditionToNext(m_currentGuideData) && GuideNextCondition()) NextGuide();
}
