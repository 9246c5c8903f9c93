#pragma once
// Plays a click sound for a button: OnClick plays `audioName` through the
// audio facade when the resources manifest knows it, else logs
// "不存在音频文件：" + audioName. On waking it adds OnClick to the click event
// of the Button on its own object (a warning when there is none) and takes
// it off again when destroyed. Main thread only.

#include <string>

#include "engine/Object.h"

namespace engine {
class Button;
}

class AudioButtonClickComponent : public engine::Behaviour {
public:
    std::string audioName;
    float volume = 1;

    void Awake() override;
    void OnDestroy() override;
    void OnClick();

private:
    engine::Ref<engine::Button> m_button;
};
