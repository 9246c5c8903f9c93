#pragma once
// The game's beginner guide on the framework's guide engine. Created and
// initialised on first access and kept for the process. Main thread only.

#include <memory>

#include "ui/GuideSystemBase.h"

class GuideSyetem : public GuideSystemBase {
public:
    // The singleton, created (and initialised) on first access.
    static GuideSyetem* Instance();
    // Replaces the singleton; null drops it, so the next access creates a new one.
    static void SetInstance(std::unique_ptr<GuideSyetem> instance);

private:
    static inline std::unique_ptr<GuideSyetem> s_instance;
};
