#pragma once
// The game's beginner guide on the framework's guide engine, with the steps
// of the table "GuideData" (res/Data/GuideData.txt) and the progress record
// "GuideRecord". A step whose ConditionToNextKey flag is set advances on the
// engine's next per-frame check (the condition always holds); the game's
// code advances CallToNext steps by testing CurrentGuideKey and calling Next.
// Created and initialised on first access and kept for the process (it is
// not destroyed at exit: its listeners live in other libraries' statics).
// Main thread only.

#include <memory>
#include <string>

#include "ui/GuideSystemBase.h"

class GuideSyetem : public GuideSystemBase {
public:
    // The singleton, created (and initialised) on first access.
    static GuideSyetem* Instance();
    // Replaces the singleton; null drops it, so the next access creates a new one.
    static void SetInstance(std::unique_ptr<GuideSyetem> instance);

    // The current step's key (before a start: the saved step's, or empty).
    const std::string& CurrentGuideKey() const { return m_currentGuideKey; }

    bool GuideNextCondition() override { return true; }

    // The singleton's slot; its holder is never destroyed.
    static inline std::unique_ptr<GuideSyetem>& s_instance = *new std::unique_ptr<GuideSyetem>();
};
