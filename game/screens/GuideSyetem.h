#pragma once
// The game's beginner guide on the framework's guide engine. Created and
// initialised on first access and kept for the process (it is not destroyed
// at exit: its listeners live in other libraries' statics). Main thread only.

#include <memory>

#include "ui/GuideSystemBase.h"

class GuideSyetem : public GuideSystemBase {
public:
    // The singleton, created (and initialised) on first access.
    static GuideSyetem* Instance();
    // Replaces the singleton; null drops it, so the next access creates a new one.
    static void SetInstance(std::unique_ptr<GuideSyetem> instance);

private:
    static std::unique_ptr<GuideSyetem>& Slot();
};
