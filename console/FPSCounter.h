#pragma once
// Frame rate over half-second windows of unscaled time. Main thread only.

class FPSCounter {
public:
    static constexpr float calcRate = 0.5f;  // seconds per measurement

    int frameCount = 0;
    float rateDuration = 0;
    int fps = 0;

    // Outside release mode: counts every application frame and draws through
    // the developer tools' profile hook. In release mode does nothing.
    void Init();
    // Takes the subscriptions of Init back.
    void Dispose();

    void Update();
    void OnGUI();
};
