#pragma once
// The game's beginner guide. Created on first access and kept for the
// process. Main thread only.
//
// For now it holds only the current step key; the guide engine (step table
// "GuideData", progress record, overlay window) comes with the UI framework,
// from which this class will then derive.

#include <memory>
#include <string>

class GuideSyetem {
public:
    // The singleton, created on first access.
    static GuideSyetem* Instance();
    // Replaces the singleton; null drops it, so the next access creates a new one.
    static void SetInstance(std::unique_ptr<GuideSyetem> instance);

    // Key of the current step; empty while no guide runs.
    std::string m_currentGuideKey;

    // Ends the current step. Without the step table no step follows it, so
    // the guide ends and the key becomes empty; with no guide running it does
    // nothing.
    void Next();

private:
    static inline std::unique_ptr<GuideSyetem> s_instance;
};
