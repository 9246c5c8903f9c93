#include "engine/Routine.h"

#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {
namespace {

std::vector<std::shared_ptr<RoutineState>>& routines() {
    static std::vector<std::shared_ptr<RoutineState>> r;
    return r;
}

void finish(RoutineState& s) {
    if (s.handle) s.handle.destroy();
    s.handle = nullptr;
    s.done = true;
}

void step(const std::shared_ptr<RoutineState>& s) {
    if (s->done || !s->handle) return;
    s->running = true;
    s->handle.promise().wait = RoutineWait{};
    s->handle.resume();
    s->running = false;
    if (s->done) return;  // cannot happen; kept for safety
    if (s->handle.done()) {
        std::exception_ptr error = s->handle.promise().error;
        finish(*s);
        if (error) Debug::LogException(error);
    } else if (s->stopRequested) {
        finish(*s);
    }
}

bool ready(const RoutineWait& w) {
    const int f = Time::frameCount;
    switch (w.kind) {
        case WaitKind::None: return true;
        case WaitKind::NextFrame: return f > w.frame;
        case WaitKind::EndOfFrame: return false;
        case WaitKind::Seconds: return f > w.frame && Time::time >= w.until;
        case WaitKind::RealSeconds: return f > w.frame && Time::unscaledTime >= w.until;
        case WaitKind::Until: return f > w.frame && (!w.condition || w.condition());
        case WaitKind::Async: return f > w.frame && (!w.operation || w.operation->isDone());
        case WaitKind::Routine: return !w.other || w.other->done;
    }
    return true;
}

void compact() {
    auto& r = routines();
    std::erase_if(r, [](const std::shared_ptr<RoutineState>& s) { return s->done; });
}

RoutineWait makeWait(WaitKind kind, float until = 0) {
    RoutineWait w;
    w.kind = kind;
    w.frame = Time::frameCount;
    w.until = until;
    return w;
}

}  // namespace

bool Coroutine::IsDone() const { return !m_state || m_state->done; }

using Awaiter = Routine::promise_type::Awaiter;

Awaiter Routine::promise_type::await_transform(NextFrame) {
    wait = makeWait(WaitKind::NextFrame);
    return {};
}
Awaiter Routine::promise_type::await_transform(EndOfFrame) {
    wait = makeWait(WaitKind::EndOfFrame);
    return {};
}
Awaiter Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = makeWait(WaitKind::Seconds, Time::time + w.seconds);
    return {};
}
Awaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = makeWait(WaitKind::RealSeconds, Time::unscaledTime + w.seconds);
    return {};
}
Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    wait = makeWait(WaitKind::Until);
    wait.condition = std::move(w.condition);
    return {};
}
Awaiter Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
    wait = makeWait(WaitKind::Async);
    wait.operation = std::move(op);
    return {};
}
Awaiter Routine::promise_type::await_transform(Coroutine c) {
    if (c.IsDone()) return {true};
    wait = makeWait(WaitKind::Routine);
    wait.other = c.state();
    return {};
}
Awaiter Routine::promise_type::await_transform(Routine r) {
    Coroutine c = RoutineScheduler::Start(state ? state->host : nullptr, std::move(r));
    return await_transform(std::move(c));
}

Coroutine RoutineScheduler::Start(Behaviour* host, Routine routine) {
    auto s = std::make_shared<RoutineState>();
    s->handle = routine.Release();
    s->host = host;
    if (!s->handle) {
        s->done = true;
        return Coroutine(s);
    }
    s->handle.promise().state = s.get();
    routines().push_back(s);
    step(s);
    return Coroutine(s);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->done) return;
    if (s->running)
        s->stopRequested = true;
    else
        finish(*s);
}

void RoutineScheduler::StopAll(Behaviour* host) {
    for (size_t i = 0; i < routines().size(); ++i) {
        auto s = routines()[i];
        if (s->host == host) Stop(s);
    }
}

void RoutineScheduler::ResumeFrame() {
    for (size_t i = 0; i < routines().size(); ++i) {
        auto s = routines()[i];
        if (s->done || s->running) continue;
        if (ready(s->handle.promise().wait)) step(s);
    }
    compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    for (size_t i = 0; i < routines().size(); ++i) {
        auto s = routines()[i];
        if (s->done || s->running) continue;
        if (s->handle.promise().wait.kind == WaitKind::EndOfFrame) step(s);
    }
    compact();
}

void RoutineScheduler::Clear() {
    auto all = std::move(routines());
    routines().clear();
    for (auto& s : all) Stop(s);
}

size_t RoutineScheduler::RunningCount() {
    size_t n = 0;
    for (const auto& s : routines())
        if (!s->done) ++n;
    return n;
}

}  // namespace engine
