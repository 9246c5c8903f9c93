// An empty weak Timer::Init so that start-up links while the timers are built
// on their own branch; the definition in Timer.cpp overrides it. Delete this
// file once Timer.cpp is in the tree.
#include "app/Timer.h"

__attribute__((weak)) void Timer::Init() {}
