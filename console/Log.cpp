#include "console/Log.h"

#include "engine/Log.h"

void Log::Init(bool isOpenLog) { engine::Debug::SetLogEnabled(isOpenLog); }
