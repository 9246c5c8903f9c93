#pragma once
// Developer screen: runs a geolocation lookup and shows its answer with the
// collected log, on the immediate-mode GUI.

#include <string>

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Object.h"

class TestIP : public engine::Behaviour {
public:
    std::string showDetail;
    std::string logStr;
    engine::Vector2 pos;

    void Start() override;
    void OnGUI() override;
    void OnDestroy() override;
    void LogMessageReceived(const std::string& condition, const std::string& stackTrace, engine::LogType type);

private:
    bool m_listening = false;
};
