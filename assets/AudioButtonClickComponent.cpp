#include "assets/AudioButtonClickComponent.h"

#include "assets/AudioPlayManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(AudioButtonClickComponent, engine::Behaviour);
MUSEUM_REGISTER_FIELDS(AudioButtonClickComponent, audioName, volume);

void AudioButtonClickComponent::OnClick() {
    if (ResourcesConfigManager::GetIsExitRes(audioName))
        AudioPlayManager::PlaySFX2D(audioName, volume, 0, 1, "");
    else
        engine::Debug::LogError("不存在音频文件：" + audioName);
}
