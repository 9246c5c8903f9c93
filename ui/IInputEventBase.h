#pragma once
// Base of every event on the input bus. An event carries its time stamp (the
// developer run clock) and caches its event key; it writes itself as the JSON
// of its registered fields so the developer recorder can replay it.
// Main thread only.

#include <functional>
#include <string>

class IInputEventBase {
public:
    // Seconds since the developer recorder started, at construction or Reset;
    // 0 when nothing records.
    float m_t = 0;
    // The cached event key; empty until EventKey is read, and after Reset.
    std::string m_eventKey;

    // The developer tools' run clock; filled by them at start-up, empty reads 0.
    static inline std::function<float()> s_runClock;

    IInputEventBase() { IInputEventBase::Reset(); }
    virtual ~IInputEventBase() = default;

    // Clears the cached key and takes a new time stamp.
    virtual void Reset();
    // The key handlers are registered under; the class name by default.
    virtual std::string GetEventKey();
    // The JSON text of the event's registered fields.
    virtual std::string Serialize();

    // The cached key, computed by GetEventKey on first read.
    const std::string& EventKey();
    // The event's registered class name.
    std::string ClassName() const;
};
