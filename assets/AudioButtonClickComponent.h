#pragma once
// Plays a click sound for a button: OnClick plays `audioName` through the
// audio facade when the resources manifest knows it, else logs
// "不存在音频文件：" + audioName. The button's click event is wired to
// OnClick by the UI toolkit's button when it exists (not yet in the engine
// stand-in). Main thread only.

#include <string>

#include "engine/Object.h"

class AudioButtonClickComponent : public engine::Behaviour {
public:
    std::string audioName;
    float volume = 1;

    void OnClick();
};
