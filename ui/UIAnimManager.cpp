/*
 * Starts a window's animation routine, remembers it in m_running while it runs, and finishes it
 * through a bound callback. StartEnterAnim and StartExitAnim first stop what the window was
 * running, then hand EndEnterAnim or EndExitAnim to the routine as its completion. The End methods
 * drop the record, announce the end, set windowStatus and then invoke the caller's callBack.
 */
#include "ui/UIAnimManager.h"

#include <algorithm>

#include "engine/GuardedCall.h"
#include "engine/TypeRegistry.h"
#include "ui/UISystemEvent.h"
#include "ui/UIWindowBase.h"

void UIAnimManager::Track(UIWindowBase* ui, const engine::Coroutine& c) {
    // A routine that is already done is not stored, as no later completion would come to remove
    // it.
    if (c.IsValid() && !c.IsDone()) m_running.push_back({engine::Ref<UIWindowBase>(ui), c});
}

void UIAnimManager::Untrack(UIWindowBase* ui) {
    const engine::Ref<UIWindowBase> ref(ui);
    // Besides the window's own records this drops those whose window is gone or whose routine is
    // done, so m_running does not grow with dead entries.
    m_running.erase(std::remove_if(m_running.begin(), m_running.end(),
                                   [&](const Running& r) { return r.window == ref || !r.window || r.routine.IsDone(); }),
                    m_running.end());
}

void UIAnimManager::StopAnim(UIWindowBase* ui) {
    const engine::Ref<UIWindowBase> ref(ui);
    for (const Running& r : m_running)
        if (r.window == ref && !r.routine.IsDone()) StopCoroutine(r.routine);
    Untrack(ui);
}

bool UIAnimManager::IsAnimating(UIWindowBase* ui) {
    const engine::Ref<UIWindowBase> ref(ui);
    return std::any_of(m_running.begin(), m_running.end(),
                       [&](const Running& r) { return r.window == ref && !r.routine.IsDone(); });
}

void UIAnimManager::StartEnterAnim(UIWindowBase* ui, const UICallBack& callBack, const ObjectArray& objs) {
    StopAnim(ui);
    UISystemEvent::Dispatch(ui, UIEvent::OnStartEnterAnim, {});
    auto done = UIAnimCallBack::Bind(this, &UIAnimManager::EndEnterAnim);
    Track(ui, StartCoroutine(ui->EnterAnim(done, callBack, objs)));
}

void UIAnimManager::EndEnterAnim(UIWindowBase* ui, const UICallBack& callBack, const ObjectArray& objs) {
    Untrack(ui);
    UISystemEvent::Dispatch(ui, UIEvent::OnCompleteEnterAnim, {});
    ui->OnCompleteEnterAnim();
    ui->windowStatus = UIWindowBase::WindowStatus::Open;
    // Comes after Untrack, so an animation started from callBack keeps its record, and after the
    // status change, so callBack sees Open.
    if (!callBack.IsEmpty()) engine::GuardedCall([&] { callBack.Invoke(ui, objs); });
}

void UIAnimManager::StartExitAnim(UIWindowBase* ui, const UICallBack& callBack, const ObjectArray& objs) {
    StopAnim(ui);
    UISystemEvent::Dispatch(ui, UIEvent::OnStartExitAnim, {});
    auto done = UIAnimCallBack::Bind(this, &UIAnimManager::EndExitAnim);
    Track(ui, StartCoroutine(ui->ExitAnim(done, callBack, objs)));
}

void UIAnimManager::EndExitAnim(UIWindowBase* ui, const UICallBack& callBack, const ObjectArray& objs) {
    Untrack(ui);
    UISystemEvent::Dispatch(ui, UIEvent::OnCompleteExitAnim, {});
    ui->OnCompleteExitAnim();
    ui->windowStatus = UIWindowBase::WindowStatus::Close;
    if (!callBack.IsEmpty()) engine::GuardedCall([&] { callBack.Invoke(ui, objs); });
}

MUSEUM_REGISTER_TYPE(UIAnimManager, engine::Behaviour);
