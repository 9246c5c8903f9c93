/*
 * Supplies a shared finished record and copies progress from running requests.
 */
#include "app/LoadState.h"

#include "engine/Routine.h"

const std::shared_ptr<LoadState>& LoadState::CompleteState() {
    // All callers share this one mutable object, so none may modify it.
    static const std::shared_ptr<LoadState> s_completeState = [] {
        auto s = std::make_shared<LoadState>();
        s->isDone = true;
        s->progress = 1;
        return s;
    }();
    return s_completeState;
}

void LoadState::UpdateProgress(const engine::AsyncOperation& request) {
    isDone = request.isDone();
    progress = request.progress();
}
