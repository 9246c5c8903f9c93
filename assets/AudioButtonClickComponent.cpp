/*
 * Connects a button's click event to a sound effect: Awake subscribes, OnClick plays the
 * configured audio, and OnDestroy unsubscribes.
 */
#include "assets/AudioButtonClickComponent.h"

#include "assets/AudioPlayManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Selectable.h"

MUSEUM_REGISTER_TYPE(AudioButtonClickComponent, engine::Behaviour);
MUSEUM_REGISTER_FIELDS(AudioButtonClickComponent, audioName, volume);

void AudioButtonClickComponent::Awake() {
    auto* button = gameObject()->GetComponent<engine::Button>();
    if (!button) {
        engine::Debug::LogWarning("AudioButtonClickComponent: no Button on " + gameObject()->name());
        return;
    }
    m_button = button;
    // The listener holds an engine reference, not a bare pointer, so a click arriving after this
    // component is destroyed does nothing.
    engine::Ref<AudioButtonClickComponent> self(this);
    button->onClick.AddListener(
        [self] {
            if (auto* c = self.get()) c->OnClick();
        },
        this);
}

void AudioButtonClickComponent::OnDestroy() {
    // The listener was added with this component as its key, which is how it is found here. The
    // button may have been destroyed first, hence the check.
    if (auto* button = m_button.get()) button->onClick.RemoveListener(this);
}

void AudioButtonClickComponent::OnClick() {
    if (ResourcesConfigManager::GetIsExitRes(audioName))
        AudioPlayManager::PlaySFX2D(audioName, volume, 0, 1, "");
    else
        engine::Debug::LogError("不存在音频文件：" + audioName);
}
