/*
 * Fills one recycled list cell from a row that holds a header text or a task, and turns its
 * buttons into actions. SetContent clears the previous look and picks the layout; ShowTask fills
 * the task part, and OnTaskUpdate sends a changed task back through SetContent. A press leads to
 * Loot or Do, which work from the id and type ShowTask stored. The subscription belongs to each
 * cell, while the count-down timer has one name shared by the class.
 */
#include "game/screens/TaskCell.h"

#include "app/TextFormat.h"
#include "app/Timer.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/AdvertisementHelper.h"
#include "game/CommonDefinde.h"
#include "game/ConfigHelper.h"
#include "game/EventHelper.h"
#include "game/PlayerStorage.h"
#include "game/StorageHelper.h"
#include "game/TaskStorage.h"
#include "game/screens/CellButtonPress.h"
#include "game/screens/TipsHelper.h"
#include "game/screens/Tool.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(TaskCell, ReusingScrollItemBase);

namespace {
constexpr int32_t c_CdReduceText = 17;     // en_Task_CD_Reduce
constexpr int32_t c_CdAlertText = 908;     // en_Tips_CD_Reduce_Alert
constexpr int32_t c_TypeOnline = 2;
constexpr int32_t c_TypeExcavate = 3;
constexpr int32_t c_TypeLevel = 5;
constexpr int c_RuinsTab = 2;

// Logs and gives an empty string when the row does not exist. Arguments are filled in only if the
// row declares parameters and the caller passed some; otherwise the text comes back as stored.
std::string LanguageRow(int32_t id, const std::vector<std::string>& args = {}) {
    const auto row = ConfigHelper::Get<language>(id);
    if (!row) {
        engine::Debug::LogError("TaskCell: no language row " + std::to_string(id));
        return {};
    }
    const std::string& text = row->ContentFormat();
    return row->ParamCount() > 0 && !args.empty() ? TextFormat::Format(text, args) : text;
}
}  // namespace

void TaskCell::OnInit() {
    AddOnClickListener("Button_Loot", InputEventHandle<InputUIOnClickEvent>::Bind(this, &TaskCell::OnClickButtonLoot));
    AddOnClickListener("Button_Do", InputEventHandle<InputUIOnClickEvent>::Bind(this, &TaskCell::OnClickButtonDo));
    OnEnter();
}

// Runs from OnInit and again from OnShow, so it must bear repetition: the flag keeps a second call
// from subscribing twice.
void TaskCell::OnEnter() {
    if (!m_Listening) {
        EventHelper::On(GameEvents::TaskUpdate, this, &TaskCell::OnTaskUpdate);
        m_Listening = true;
    }
    m_BtnLoot = GetButton("Button_Loot");
    m_BtnDo = GetButton("Button_Do");
}

void TaskCell::StopListening() {
    if (!m_Listening) return;
    EventHelper::Off(GameEvents::TaskUpdate, this, &TaskCell::OnTaskUpdate);
    m_Listening = false;
}

// Tests the current m_CellType because the timer is found by name alone: without the test, hiding
// a task cell would stop the daily header's clock.
void TaskCell::StopTimer() {
    if (m_CellType == DailyHeader && Timer::GetIsExistTimer(c_TimerName)) Timer::DestroyTimer(c_TimerName);
}

void TaskCell::OnShow() { OnEnter(); }
void TaskCell::OnExit() {
    StopListening();
    StopTimer();
}
void TaskCell::OnHide() {
    StopListening();
    StopTimer();
}
void TaskCell::OnUIDestroy() {
    StopListening();
    StopTimer();
}
void TaskCell::OnDestroy() {
    StopListening();
    StopTimer();
}

// Keys are tried in the order Major, Daily, TaskObj, and the first match wins. All three layouts
// are switched off first, so a row that matches nothing, or a task without a config row, leaves
// them hidden.
void TaskCell::SetContent(int index, const ReusingRow& data) {
    // Must come before m_CellType changes, since StopTimer reads the old role.
    StopTimer();  // a header shown before recycling
    m_Index = index;
    m_index = index;
    m_TaskType = 0;
    m_RefreshSpan = 0;
    m_TaskId = 0;
    SetActive("Layout_Task_Cell", false);
    SetActive("Layout_Daily_Task", false);
    SetActive("Layout_Major_Task", false);

    auto text = [&](const char* key) -> const std::string* {
        auto it = data.find(key);
        return it == data.end() ? nullptr : std::any_cast<std::string>(&it->second);
    };
    if (const std::string* header = text("Major")) {
        m_CellType = MajorHeader;
        SetText("Text_Major_Task", *header);
        SetActive("Layout_Major_Task", true);
        return;
    }
    if (const std::string* header = text("Daily")) {
        m_CellType = DailyHeader;
        SetText("Text_Major_Task", *header);
        SetText("Text_Daily_Task_Time", "刷新时间");
        m_RefreshSpan = StorageHelper::Player()->DailyTaskRereshTimeSpan();
        SetText("Text_Daily_Task_Tick", Tool::GetCountDown(m_RefreshSpan));
        SetActive("Layout_Daily_Task", true);
        // One timer under this name: a second would count twice as fast.
        if (Timer::GetIsExistTimer(c_TimerName)) Timer::DestroyTimer(c_TimerName);
        Timer::AddTimer(1, true, -1, std::string(c_TimerName),
                        TimerCallBack::Bind(this, &TaskCell::OnTimerRefreshCallback));
        return;
    }
    auto it = data.find("TaskObj");
    if (it != data.end()) {
        // A task may come by value or by pointer; a null pointer falls through to the error below.
        if (const auto* task = std::any_cast<TaskData>(&it->second)) return ShowTask(*task);
        if (const auto* ptr = std::any_cast<TaskData*>(&it->second); ptr && *ptr) return ShowTask(**ptr);
    }
    engine::Debug::LogError("TaskCell SetContent: row " + std::to_string(index) + " holds no header or task");
}

void TaskCell::ShowTask(TaskData task) {
    m_CellType = Task;
    SetText("Text_Major_Task", "");
    m_TaskId = task.cfgId;
    const auto row = task.GetTaskCfg();
    if (!row) {
        engine::Debug::LogError("TaskCell: no task row " + std::to_string(task.cfgId));
        return;
    }
    m_TaskType = row->type;
    SetText("Text_Name", LanguageRow(row->des, {std::to_string(row->progress)}));
    SetAdvancedText("Text_Progress (Advanced)",
                    TextFormat::Format("{0}/{1}", {std::to_string(task.progress), std::to_string(row->progress)}));
    // 3 of 12 gives 0.25; a target of zero or less shows a full bar and avoids dividing by zero.
    SetSlider("Slider_Progress", row->progress > 0 ? static_cast<float>(task.progress) / row->progress : 1.0f);
    if (row->gold > 0)
        SetText("Text_Effect", std::to_string(row->gold));
    else
        SetText("Text_Effect", TextFormat::Format(CommonDefinde::LanguageText(c_CdReduceText), {std::to_string(row->minuscd)}));
    SetActive("Image_Gold", row->gold > 0);
    SetActive("Layout_Task_Cell", true);
    // State 0 is still open, 1 can be looted, and anything else shows neither button. Types 2 and
    // 5 get no Button_Do even while open.
    switch (task.state) {
        case 0:
            SetActive("Button_Do", m_TaskType != c_TypeLevel && m_TaskType != c_TypeOnline);
            SetActive("Button_Loot", false);
            SetText("Text_Do", row->button_des > 0 ? LanguageRow(row->button_des) : std::string());
            break;
        case 1:
            SetActive("Button_Loot", true);
            SetActive("Button_Do", false);
            break;
        default:
            SetActive("Button_Loot", false);
            SetActive("Button_Do", false);
            break;
    }
}

// Shows the span, then lowers it: from 2 the ticks print 2, 1 and 0, after which the span is -1
// and further ticks leave the text alone.
void TaskCell::OnTimerRefreshCallback(const ObjectArray&) {
    if (m_RefreshSpan < 0) return;
    SetText("Text_Daily_Task_Tick", Tool::GetCountDown(m_RefreshSpan));
    --m_RefreshSpan;
}

void TaskCell::OnTaskUpdate(int taskId, TaskData task) {
    if (m_CellType != Task || taskId != m_TaskId) return;
    SetContent(m_Index, {{"TaskObj", task}});
}

// The callback may run after the cell is gone; the check on the Ref then drops the press, where a
// captured this would dangle.
void TaskCell::OnClickButtonLoot(InputUIOnClickEvent&) {
    engine::Ref<TaskCell> self(this);
    CellButtonPress::PressThenEnable(m_BtnLoot.get(), [self] {
        if (TaskCell* c = self.get()) c->Loot();
    });
}

void TaskCell::OnClickButtonDo(InputUIOnClickEvent&) {
    engine::Ref<TaskCell> self(this);
    CellButtonPress::PressThenEnable(m_BtnDo.get(), [self] {
        if (TaskCell* c = self.get()) c->Do();
    });
}

// Looks the task up again by id, since its state may have changed after the cell was drawn; only
// state 1 goes on.
void TaskCell::Loot() {
    TaskData* task = StorageHelper::Task()->GetTaskById(m_TaskId);
    if (!task || task->state != 1) return;
    const auto row = task->GetTaskCfg();
    PlayerStorage* player = StorageHelper::Player();
    // A finish time of 1000 at server time 900 counts as running, so no question is asked. At 1100
    // a task with minuscd above zero asks first, and MessageBoxCallback waits for the
    // confirmation.
    const bool upgradeRuns = player->ExtendFinishTimestamp() > player->ServerTimestamp();
    if (row && row->minuscd > 0 && !upgradeRuns) {
        engine::Ref<TaskCell> self(this);
        TipsHelper::Instance()->Alert(CommonDefinde::LanguageText(c_CdAlertText), [self] {
            if (TaskCell* c = self.get()) c->MessageBoxCallback();
        });
        return;
    }
    MessageBoxCallback();
}

void TaskCell::MessageBoxCallback() {
    StorageHelper::Task()->RequestTaskLoot(m_TaskId);
    UIManager::OpenUIWindow("LoadingWindow");
}

// Type 3 only switches to the ruins tab; the other types that show the button play an advert.
void TaskCell::Do() {
    if (m_TaskType == c_TypeExcavate) {
        EventHelper::Emit(GameEvents::TriggerToggleTap, c_RuinsTab);
        return;
    }
    // An advert already loading or playing ignores the request and would
    // never close a loading window opened for it.
    if (AdvertisementHelper::Instance()->isPlaying) {
        engine::Debug::Log("TaskCell: an advert is already playing");
        return;
    }
    UIManager::OpenUIWindow("LoadingWindow");
    StartCoroutine(PlayAd());
}

engine::Routine TaskCell::PlayAd() {
    AdvertisementHelper::Instance()->PlayAd();
    co_await engine::EndOfFrame{};
}
