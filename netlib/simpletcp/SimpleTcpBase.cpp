/*
 * Routes log texts to replaceable sinks, keeps received bytes in a growable buffer, and converts
 * 32-bit integers to and from big-endian bytes. The three sinks are shared by all threads and
 * guarded by one mutex. The buffer has no lock: WriteBuffer appends at Length, growing through
 * ResizeIfNeed, and Remove moves the remaining bytes to the front.
 */
#include "netlib/simpletcp/SimpleTcpBase.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace SimpleTCP {

namespace {
std::mutex s_sinkLock;
void Out(const std::string& t) { std::fprintf(stdout, "%s\n", t.c_str()); }
void Err(const std::string& t) { std::fprintf(stderr, "%s\n", t.c_str()); }
Logger::Sink s_log = Out, s_warning = Out, s_error = Err;

void Call(Logger::Sink& slot, std::string_view text) {
    // The sink is copied under the lock and called after its release, so a sink may itself log or
    // call SetSinks without deadlocking on the non-recursive mutex.
    Logger::Sink sink;
    {
        std::lock_guard lock(s_sinkLock);
        sink = slot;
    }
    if (sink) sink(std::string(text));
}
}  // namespace

void Logger::Log(std::string_view t) { Call(s_log, t); }
void Logger::LogWarning(std::string_view t) { Call(s_warning, t); }
void Logger::LogError(std::string_view t) { Call(s_error, t); }
void Logger::SetSinks(Sink log, Sink warning, Sink error) {
    std::lock_guard lock(s_sinkLock);
    s_log = std::move(log);
    s_warning = std::move(warning);
    s_error = std::move(error);
}
void Logger::UseDefaults() { SetSinks(Out, Out, Err); }

// At least one byte is allocated because ResizeIfNeed grows by doubling, and doubling a size of 0
// would never end.
DynamicBuffer::DynamicBuffer(int capacity) : _data(size_t(capacity > 0 ? capacity : 1)), originalSize(capacity) {}

bool DynamicBuffer::ResizeIfNeed(int needed) {
    if (needed < 0) return false;
    if (size_t(needed) <= _data.size()) return true;
    // From 16 bytes, a need of 50 gives 32, then 64.
    size_t cap = _data.size();
    while (cap < size_t(needed)) cap *= 2;
    try {
        // The new block is filled before the swap, so a failed allocation leaves the old bytes and
        // size in place.
        std::vector<uint8_t> next(cap);
        std::memcpy(next.data(), _data.data(), size_t(Length));
        _data.swap(next);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void DynamicBuffer::WriteBuffer(std::span<const uint8_t> source, int offset, int count) {
    auto fields = [&] {
        return "DynamicBuffer.Length:" + std::to_string(Length) + " _data.Lengh:" + std::to_string(_data.size()) +
               " offset:" + std::to_string(offset) + " count:" + std::to_string(count) +
               " data.Lengh:" + std::to_string(source.size());
    };
    // The sum is first taken in 64 bits, because Length + count could overflow an int.
    if (int64_t(Length) + count > INT32_MAX || !ResizeIfNeed(Length + count)) {
        Logger::LogError(" ResizeIfNeed " + fields() + "\nthe buffer cannot grow");
        return;
    }
    if (offset < 0 || count < 0 || size_t(offset) + size_t(count) > source.size()) {
        Logger::LogError(fields() + "\nthe source range is outside the source");
        return;
    }
    if (count) std::memcpy(_data.data() + Length, source.data() + offset, size_t(count));
    Length += count;
}

bool DynamicBuffer::ReadBuffer(std::vector<uint8_t>& destination, int offset, int size) const {
    if (offset < 0 || size < 0 || size_t(offset) + size_t(size) > _data.size() || size_t(size) > destination.size()) {
        Logger::LogError("DynamicBuffer.Length:" + std::to_string(Length) + " _data.Lengh:" +
                         std::to_string(_data.size()) + " offset:" + std::to_string(offset) + " size:" +
                         std::to_string(size) + " data.Lengh:" + std::to_string(destination.size()) +
                         "\nthe range lies outside the storage or the destination");
        return false;
    }
    if (size) std::memcpy(destination.data(), _data.data() + offset, size_t(size));
    return true;
}

void DynamicBuffer::Remove(int size) {
    if (size < Length) {
        // The ranges can overlap, hence memmove: with Length 10 and size 4, bytes 4 to 9 move to 0
        // to 5 and Length becomes 6.
        std::memmove(_data.data(), _data.data() + size, size_t(Length - size));
        Length -= size;
    } else {
        Length = 0;
    }
}

std::vector<uint8_t> Utils::IntToBytesBigEndian(int32_t value) {
    std::vector<uint8_t> b(4);
    IntToBytesBigEndianNonAlloc(value, b.data());
    return b;
}

void Utils::IntToBytesBigEndianNonAlloc(int32_t value, uint8_t* b) {
    // The shifts work on the unsigned bit pattern, so -2 becomes FF FF FF FE. The caller provides
    // room for four bytes.
    uint32_t v = uint32_t(value);
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}

int32_t Utils::BytesToIntBigEndian(const uint8_t* b) {
    // Each byte is widened to uint32_t first; as a promoted int, a first byte of 0x80 or more
    // would be shifted into the sign bit.
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]));
}

}  // namespace SimpleTCP
