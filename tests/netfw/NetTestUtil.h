/*
 * Gives the networking tests scripted channel values, a recorder for a transport's callbacks and a
 * bounded wait. A test hands the Recorder's sinks to a transport and polls its getters, usually
 * through WaitUntil.
 */
#pragma once
// Small helpers of the framework networking tests.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netfw/NetWorkMessage.h"
#include "netfw/flow/IChannelProperties.h"

namespace nettest {

// The channel properties a test scripts (a stand-in for the SDK layer's facade).
struct ScriptedChannel : IChannelProperties {
    std::map<std::string, std::string> values;
    // A key without a value answers the caller's default; a value set to an empty text is returned
    // as it is.
    std::string GetProperties(const std::string& key, const std::string& defaultValue) override {
        auto it = values.find(key);
        return it == values.end() ? defaultValue : it->second;
    }
};

// Records what a transport reports, from any thread.
struct Recorder {
    mutable std::mutex lock;
    std::vector<NetworkState> states;
    std::string bytes;
    std::vector<NetWorkMessage> messages;

    // The sinks capture this, so the Recorder must outlive whatever holds them.
    ConnectStatusCallBack StateSink() {
        return [this](NetworkState s) {
            std::lock_guard<std::mutex> g(lock);
            states.push_back(s);
        };
    }
    ByteCallBack ByteSink() {
        return [this](const std::vector<uint8_t>& d, int& offset, int length) {
            std::lock_guard<std::mutex> g(lock);
            // Takes length bytes from offset on: with offset 4 and length 10, bytes 4 to 13. The
            // caller's offset is then set back to 0.
            bytes.append(reinterpret_cast<const char*>(d.data()) + offset, static_cast<size_t>(length));
            offset = 0;
        };
    }
    MessageCallBack MessageSink() {
        return [this](const NetWorkMessage& m) {
            std::lock_guard<std::mutex> g(lock);
            messages.push_back(m);
        };
    }
    // Returns a copy made under the lock, so a test can walk it while a transport thread adds
    // more.
    std::vector<NetworkState> States() const {
        std::lock_guard<std::mutex> g(lock);
        return states;
    }
    std::string Bytes() const {
        std::lock_guard<std::mutex> g(lock);
        return bytes;
    }
    std::vector<NetWorkMessage> Messages() const {
        std::lock_guard<std::mutex> g(lock);
        return messages;
    }
    std::vector<std::string> Types() const {
        std::vector<std::string> out;
        // Messages() takes the lock itself. Locking here as well would deadlock, as std::mutex is
        // not recursive.
        for (const auto& m : Messages()) out.push_back(m.m_MessageType);
        return out;
    }
};

// Waits on real socket I/O (bounded; the bound only limits a broken test).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    auto end = std::chrono::steady_clock::now() + bound;
    // The condition is tested before the time, so one that already holds succeeds even with a
    // bound of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace nettest
