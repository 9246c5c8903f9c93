/*
 * Reads a memory report of named kilobyte lines into byte figures and derives the used memory from
 * them. GetMemoryInfo passes each line through ParseLine into a copy of the shared minf, then
 * stores that copy. GetMemoryLimit reads just the total kept there, so a successful GetMemoryInfo
 * has to come first. Names are matched as substrings of the lowercased line with its spaces
 * removed.
 */
#include "assets/MemoryInfo.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "engine/NativeRuntime.h"

namespace {

// The first run of decimal digits, in kilobytes, as bytes; nothing when the line has none.
bool FirstNumber(const std::string& line, int64_t& bytes) {
    auto start = std::find_if(line.begin(), line.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (start == line.end()) return false;
    auto end = std::find_if(start, line.end(), [](char c) { return !std::isdigit(static_cast<unsigned char>(c)); });
    int64_t kb = 0;
    auto [p, ec] = std::from_chars(&*start, &*start + (end - start), kb);
    if (ec != std::errc()) return false;
    bytes = kb * 1024;
    return true;
}

bool Has(const std::string& line, const char* word) { return line.find(word) != std::string::npos; }

}  // namespace

void MemoryInfo::ParseLine(std::string line, MemoryFigures& f) {
    std::transform(line.begin(), line.end(), line.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    std::erase_if(line, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    int64_t value = 0;
    if (!FirstNumber(line, value)) return;
    if (Has(line, "memtotal")) f.memtotal = value;
    if (Has(line, "memfree")) f.memfree = value;
    if (Has(line, "memavailable")) f.memavailable = value;
    if (Has(line, "active")) f.active = value;
    if (Has(line, "inactive")) f.inactive = value;
    // The name swapcached contains cached, so without the second test a SwapCached line would
    // overwrite this figure.
    if (Has(line, "cached") && !Has(line, "swapcached")) f.cached = value;
    if (Has(line, "swapcached")) f.swapcached = value;
    if (Has(line, "swaptotal")) f.swaptotal = value;
    if (Has(line, "swapfree")) f.swapfree = value;
}

bool MemoryInfo::GetMemoryInfo() {
    std::error_code ec;
    if (!std::filesystem::exists(s_path, ec)) return false;
    std::ifstream in(s_path);
    if (!in) return false;
    // Starts from the last figures, so a name absent from the report keeps its earlier value.
    MemoryFigures f = minf;
    bool available = false;
    std::string line;
    while (std::getline(in, line)) {
        ParseLine(line, f);
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        if (lower.find("memavailable") != std::string::npos) available = true;
    }
    // With a total of 4000 and 1500 available, 2500 is used; the free figure stands in when no
    // memavailable line was seen.
    f.memused = f.memtotal - (available ? f.memavailable : f.memfree);
    if (f.memused < 0) f.memused = 0;
    minf = f;
    return true;
}

float MemoryInfo::GetMemoryLimit() {
    if (engine::Application::platform != engine::RuntimePlatform::IPhonePlayer) return -1;
    // Upper bounds are exclusive: a total of exactly 1 << 30 bytes fails the second test and gives
    // 1295.
    const int64_t total = minf.memtotal;
    if (total < (int64_t{1} << 29)) return 225;
    if (total < (int64_t{1} << 30)) return 545;
    if (total < (int64_t{1} << 31)) return 1295;
    return 1940;
}

// Only a request: the Java runtime may delay or ignore it.
void MemoryInfo::gc_Collect() { engine::JavaClass("java.lang.System").CallStatic("gc"); }
