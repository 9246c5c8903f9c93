#pragma once
// The framework's general-purpose callback types: multicast completion
// callbacks with up to four typed arguments (CallBack) and result callbacks
// with up to five (CallBackR, result type first; a multicast call returns the
// last result). Plus the object array that framework events and timers pass.

#include <any>
#include <vector>

#include "engine/Delegate.h"

// An argument list of any values ("object array"); may be empty.
using ObjectArray = std::vector<std::any>;

template <class... T>
using CallBack = engine::Delegate<void(T...)>;

template <class R, class... T>
using CallBackR = engine::Delegate<R(T...)>;
