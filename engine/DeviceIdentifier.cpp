/*
 * Gives the installation a lasting identifier: a valid one on disk is reused, otherwise a random
 * UUID is made, published in SystemInfo and saved for the next run.
 */
#include "engine/DeviceIdentifier.h"

#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <filesystem>

#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/Log.h"

namespace engine {
namespace {

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in hex digits.
bool IsUuidText(const std::string& text) {
    // 32 hex digits and 4 dashes; either letter case is accepted.
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// A version-4 UUID from the cryptographic random source; empty when it fails.
std::string RandomUuid() {
    std::array<unsigned char, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) return {};
    // Sets the version and variant bits and keeps the rest random: 0xa7 becomes 0x47 here, and
    // 0xf3 becomes 0xb3 below.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < b.size(); ++i) {
        // Two digits per byte put these dashes at text positions 8, 13, 18 and 23, where
        // IsUuidText expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[b[i] >> 4];
        out += digits[b[i] & 0x0f];
    }
    return out;
}

}  // namespace

std::string DeviceIdentifierPath() { return Application::root() + "/" + c_deviceIdentifierFile; }

bool LoadOrCreateDeviceIdentifier() {
    const std::string path = DeviceIdentifierPath();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        // An unreadable file becomes empty text, fails the check and is handled like a malformed
        // one.
        std::string text = ReadWholeFile(path).value_or("");
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (IsUuidText(text)) {
            SystemInfo::deviceUniqueIdentifier = text;
            return true;
        }
        Debug::LogError("device identifier " + path + ": not an identifier, moved aside to " + MoveFileAside(path));
    }
    const std::string made = RandomUuid();
    if (made.empty()) {
        Debug::LogError("device identifier: the random source failed");
        return false;
    }
    // Published before the write, so this run has an identifier even when saving fails and the
    // function returns false.
    SystemInfo::deviceUniqueIdentifier = made;
    if (!WriteFileAtomic(path, made + "\n")) {
        Debug::LogError("device identifier " + path + ": cannot be written; it holds for this run only");
        return false;
    }
    return true;
}

}  // namespace engine
