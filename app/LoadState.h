#pragma once
// The progress record of an asynchronous load, shared with its callbacks.
// Plain data; main thread only.

#include <memory>

namespace engine {
class AsyncOperation;
}

class LoadState {
public:
    bool isDone = false;
    float progress = 0;

    // A done record (progress 1), made on first use and shared afterwards.
    static const std::shared_ptr<LoadState>& CompleteState();

    // Copies the request's done flag and progress (0..1).
    void UpdateProgress(const engine::AsyncOperation& request);
};
