/*
 * Keeps one shake at a time in static state, with _lock true while none runs. shake saves the rest
 * position and starts the timer, and doUpdate displaces the transform until the budget is spent.
 */
#include "assets/CameraTool.h"

void CameraTool::shake(engine::Transform* _ts, float _intensity, float _time) {
    // A second shake would otherwise take the displaced position as its rest
    // position and leave the first timer running.
    if (!_lock) {
        if (engine::Transform* running = ts.get()) running->SetPosition(oldpos);
        if (te) Timer::DestroyTimer(te, false);
        te.reset();
        _lock = true;
    }
    if (!_ts) return;
    _lock = false;
    ts = engine::Ref<engine::Transform>(_ts);
    time = _intensity * _time;
    dctime = 0;
    // Intensity 0.5 and time 2 give a budget of 1 and a loss of 0.002 per tick, about 0.2 over
    // some 100 ticks.
    nwintensity = decay / _intensity / _time * 0.2f;
    intensity = _intensity;
    oldpos = _ts->position();
    te = Timer::CallBackOfIntervalTimer(decay, TimerCallBack(&CameraTool::doUpdate));
}

void CameraTool::doUpdate(const ObjectArray&) {
    engine::Transform* t = ts.get();
    if (!t || _lock) return;
    if (dctime > time) {
        _lock = true;
        t->SetPosition(oldpos);
        if (te) Timer::DestroyTimer(te, false);
        te.reset();
        return;
    }
    t->SetPosition(oldpos + engine::RandomInsideUnitSphere() * intensity);
    intensity -= nwintensity;
    dctime += decay;
}
