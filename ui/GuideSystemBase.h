#pragma once
// The beginner-guide engine. The steps are the rows of the data table
// "GuideData": which window and objects a step highlights, its tip and
// overlay darkness, and how it ends (a click on a highlighted object that
// passes the click filter, a call of Next, or a condition checked every
// frame) and which step follows. Progress is kept in the record table
// "GuideRecord". The game derives its own guide from this class.
//
// While a guide runs, the highlighted objects sit above the overlay
// window "GuideWindow", so clicks on them reach their buttons and every
// other click lands on the overlay. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/InputUIEvents.h"
#include "ui/UICallBack.h"

class DataTable;
class SingleData;
class GuideWindowBase;
class UIWindowBase;
class IInputEventBase;


class GuideSystemBase {
public:
    static constexpr const char* c_guideWindowName = "GuideWindow";
    static constexpr const char* c_guideDataName = "GuideData";
    static constexpr const char* c_guideRecordName = "GuideRecord";
    static constexpr const char* c_guideSwitchName = "GuideSwitch";
    static constexpr const char* c_guideCurrentKeyName = "CurrentGuide";
    static constexpr const char* c_guideStartPoint = "StartPoint";
    static constexpr const char* c_guideEndPoint = "EndPoint";
    static constexpr const char* c_guideClosePoint = "ClosePoint";
    static constexpr const char* c_PremiseKey = "Premise";
    static constexpr const char* c_NextGuideNameKey = "NextGuide";
    static constexpr const char* c_CallToNextKey = "CallToNext";
    static constexpr const char* c_ClickToNextKey = "ClickToNext";
    static constexpr const char* c_CustomEventKey = "CustomEvent";
    static constexpr const char* c_ConditionToNextKey = "ConditionToNextKey";
    static constexpr const char* c_GuideWindowNameKey = "GuideWindowName";
    static constexpr const char* c_GuideObjectNameKey = "GuideObjectName";
    static constexpr const char* c_GuideItemNameKey = "GuideItemName";
    static constexpr const char* c_TipContentKey = "TipContent";
    static constexpr const char* c_TipContentPosKey = "TipContentPos";
    static constexpr const char* c_MaskAlphaKey = "MaskAlpha";

    virtual ~GuideSystemBase();

    bool m_isInit = false;
    bool m_isStart = false;
    bool m_isRegister = false;
    bool m_isOperationUI = false;
    engine::Ref<GuideWindowBase> m_guideWindowBase;
    engine::Ref<UIWindowBase> m_currentOperationWindow;
    std::shared_ptr<DataTable> m_guideData;
    SingleData* m_currentGuideData = nullptr;
    std::string m_currentGuideKey;
    std::string m_startGuideKey;

    bool IsStart() const { return m_isStart; }

    // Once: the table, the record, then OnInit.
    void Init();
    void Start(const std::string& guideKey = {});
    void Next();
    bool CanStartGuide(const std::string& guideKey);
    void Dispose();
    void SetCurrent(SingleData* data);
    bool GetGuideSwitch();

    // ---- hooks, in slot order
    virtual void OnInit() {}
    virtual void OnStart() {}
    virtual void OnCloseGuide() {}
    virtual void OnEndGuide() {}
    virtual void GetGuideRecord();
    virtual void SaveGuideRecord(const std::string& startKey, const std::string& currentKey);
    virtual bool GuideStartCondition(const std::string& guideKey, SingleData* data);
    virtual bool GuideEndCondition();
    virtual bool GuideCloseCondition();
    virtual bool GuideNextCondition() { return true; }
    virtual void GuideBehave() {}
    virtual void GuideBehaveByUI(UIWindowBase* ui);
    virtual void ClearGuideBehaveByUI(UIWindowBase* ui);
    virtual void ClearGuideBehave() {}
    virtual GuideWindowBase* OpenGuideWindow();
    virtual bool GuideClickFilter(InputUIOnClickEvent& e);
    virtual bool GuideCallFilter() { return true; }
    virtual void ReceviceCustomEvent(IInputEventBase& e) { (void)e; }
    virtual void CloseGuideWindow(GuideWindowBase* ui);
    virtual void OnCurrentGuideFinish() {}
    virtual std::optional<std::string> GetTipContent(SingleData* data);

    // ---- rows
    bool GetGuideStartPoint(SingleData* data);
    bool GetGuideEndPoint(SingleData* data);
    bool GetGuideClosePoint(SingleData* data);
    std::optional<std::string> GetPremise(SingleData* data);
    std::optional<std::string> GetNextGuideNeme(SingleData* data);
    bool GetCallToNext(SingleData* data);
    bool GetClickToNext(SingleData* data);
    std::vector<std::string> GetCustomEvent(SingleData* data);
    bool GetConditionToNext(SingleData* data);
    std::optional<std::string> GetGuideWindowName(SingleData* data);
    std::vector<std::string> GetGuideObjectNames(SingleData* data);
    std::vector<std::string> GetGuideItemNames(SingleData* data);
    engine::Vector3 GetTipContentPos(SingleData* data);
    float GetMaskAlpha(SingleData* data);
    // The part after the last "." and before the first "[".
    static std::string GetObjName(const std::string& name);

    SingleData* GetGuideDataByName(const std::string& guideName);
    SingleData* GetGuideDataByIndex(int index);
    SingleData* GetNextGuideData(SingleData* data);
    SingleData* LoadFirstGuide();

    // The key of a row.
    std::string KeyOf(const SingleData* data) const;

protected:
    void StartGuide(SingleData* data);
    void GuideLogic();
    void ClearGuideLogic();
    void NextGuide();
    void EndGuide();
    void CloseGuide();
    void Register();
    void Unregister();
    // Adds (or removes) the click, window and update listeners.
    void Listen(bool add);

    void ReceviceClickEvent(InputUIOnClickEvent& e);
    void ReceviceUIOpenEvent(UIWindowBase* ui, const ObjectArray& args);
    void ReceviceUIShowEvent(UIWindowBase* ui, const ObjectArray& args);
    void ReceviceUICloseEvent(UIWindowBase* ui, const ObjectArray& args);
    void Update();
    void OnCustomEvent(IInputEventBase& e) { ReceviceCustomEvent(e); }

private:
    bool HasColumn(SingleData* data, const char* key) const;
    std::vector<std::string> m_customEvents;  // the events listened to during the current step
};
