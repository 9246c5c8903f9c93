#pragma once
// Developer screen: pings a typed host or the host list and shows the
// reports, on the immediate-mode GUI. Exists only when a scene holds it.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

class PingGUI : public engine::Behaviour {
public:
    // Scene setting; the two public hosts are settings too.
    std::vector<std::string> hostLists{"www.example.com", "www.example.org", "127.0.0.1"};
    int pingTime = 4;
    std::vector<std::string> resultString;
    engine::Vector2 pos;
    std::string customURL;

    void Start() override;
    void OnGUI() override;
    void ResultCallBack(const std::string& report);

private:
    void PingList(int times);
};
