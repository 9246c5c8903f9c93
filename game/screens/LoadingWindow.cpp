/*
 * Spins an image while a reply is awaited and closes itself on the finish event or when the
 * connection is down. Opening subscribes to the event, notes the connection state and starts the
 * tween; the per-frame check compares that note with the current state. Closing pauses the tween
 * for reuse, and destruction stops it for good.
 */
#include "game/screens/LoadingWindow.h"

#include "assets/AnimSystem.h"
#include "engine/TypeRegistry.h"
#include "game/EventHelper.h"
#include "game/Network.h"
#include "game/screens/TipsHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(LoadingWindow, UIWindowBase);

void LoadingWindow::OnInit() { m_Loading = GetImage("Image_Loading"); }

void LoadingWindow::OnOpen() {
    EventHelper::On(GameEvents::LoadingFinish, this, &LoadingWindow::OnFinish);
    m_connectedAtOpen = Network::Instance()->IsConnected();
    OnLoading();
}

void LoadingWindow::OnLoading() {
    // Restarting the paused tween avoids a second endless one on the same image.
    if (m_RotateTween) {
        AnimSystem::Restart(m_RotateTween);
        return;
    }
    engine::Image* image = m_Loading.get();
    if (!image) return;
    // Euler angles are interpolated as numbers, so -360 is one whole turn.
    m_RotateTween = AnimSystem::Rotate(image->gameObject(), engine::Vector3(0, 0, 0), engine::Vector3(0, 0, -360),
                                       c_turnSeconds, 0, true, InterpType::Linear, false, RepeatType::Loop, -1);
}

void LoadingWindow::OnClose() {
    EventHelper::Off(GameEvents::LoadingFinish, this, &LoadingWindow::OnFinish);
    if (m_RotateTween) AnimSystem::Pause(m_RotateTween);
}

void LoadingWindow::OnUIDestroy() {
    // Unsubscribes here as well as in OnClose, so that no handler stays behind if the window is
    // destroyed while open.
    EventHelper::Off(GameEvents::LoadingFinish, this, &LoadingWindow::OnFinish);
    if (m_RotateTween) AnimSystem::StopAnim(m_RotateTween);
    m_RotateTween = nullptr;
}

void LoadingWindow::OnFinish() { UIManager::CloseUIWindow(this, false); }

void LoadingWindow::Update() {
    // While the window is closing or closed, a lost connection must not show a notice or ask for
    // another close.
    if (windowStatus != WindowStatus::Open && windowStatus != WindowStatus::OpenAnim) return;
    if (Network::Instance()->IsConnected()) {
        // A connection made after the opening counts too, so its later loss gets the notice.
        m_connectedAtOpen = true;
        return;
    }
    if (m_connectedAtOpen) TipsHelper::Instance()->Notice(Network::c_closedText, "", 0.75f);
    UIManager::CloseUIWindow(this, false);
}
