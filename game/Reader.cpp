#include "game/Reader.h"

#include "game/NetworkHelper.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::uint8_t c_textMarker = 0x0F;
bool isMarker(std::uint8_t b) { return b <= c_textMarker; }

constexpr std::uint64_t c_ones = 0x0101010101010101ull;
constexpr std::uint64_t c_highs = 0x8080808080808080ull;

// False when each of the 8 bytes at `p` is a plain character (0x10-0x7F).
// A byte from 0x80 on sets its own high bit; a byte below 0x10 borrows and
// sets it in the difference.
bool mayStop(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return (((w - c_ones * 0x10) | w) & c_highs) != 0;
}

// The first marker at or after `from` in [p, p + size), or `size`; `high`
// gets the count of bytes from 0x80 on before it.
std::size_t scanText(const std::uint8_t* p, std::size_t from, std::size_t size, std::size_t& high) {
    std::size_t i = from;
    for (;;) {
        while (i + 8 <= size && !mayStop(p + i)) i += 8;
        const std::size_t stop = std::min(i + 8, size);
        for (; i < stop; ++i) {
            if (isMarker(p[i])) return i;
            high += p[i] >> 7;
        }
        if (i >= size) return size;
    }
}
}  // namespace

const std::optional<std::string>& Reader::SetBuffer(std::span<const std::uint8_t> buffer) {
    m_msgIdRead = false;
    mOffset = 0;
    m_element1 = -2;
    // Copy and unscramble in one pass.
    mReader.resize(buffer.size());
    NetworkHelper::ScrambleInto(buffer, mReader.data(), NetworkHelper::SECRET);
    return MsgId();
}

const std::optional<std::string>& Reader::MsgId() {
    if (!m_msgIdRead) {
        m_msgIdRead = true;
        std::int32_t at = FindElement(0);
        // The id's text is kept from frame to frame and overwritten in place.
        std::optional<std::string_view> view;
        if (at >= 0) view = ViewAt(at, m_idText);
        if (!view) {
            mMsgId.reset();
        } else if (mMsgId) {
            mMsgId->assign(*view);
        } else {
            mMsgId.emplace(*view);
        }
        // Element 1 starts at the marker that ends element 0.
        if (at >= 0) m_element1 = NextMarker(at + 1 + (view ? mOffset : 0));
    }
    return mMsgId;
}

std::optional<std::string> Reader::GetParams() {
    std::optional<std::string_view> view = GetParamsView();
    if (!view) return std::nullopt;
    return std::string(*view);
}

std::vector<std::optional<std::string>> Reader::GetElements() {
    std::vector<std::optional<std::string>> out;
    for (std::int32_t at = NextMarker(1); at >= 0; at = NextMarker(at + 1)) out.push_back(GetAt(at));
    return out;
}

std::optional<std::string> Reader::GetAt(std::int32_t nIndex) {
    std::string text;
    std::optional<std::string_view> view = ViewAt(nIndex, text);
    if (!view) return std::nullopt;
    if (view->data() != text.data()) text.assign(*view);
    return text;
}

std::optional<std::string_view> Reader::GetParamsView() {
    std::int32_t at = m_element1 != -2 ? m_element1 : FindElement(1);
    if (at < 0) return std::nullopt;
    return ViewAt(at, m_paramsText);
}

std::optional<std::string_view> Reader::ViewAt(std::int32_t nIndex, std::string& out) {
    mOffset = 0;
    const auto size = static_cast<std::int32_t>(mReader.size());
    if (nIndex < 1 || nIndex >= size || mReader[nIndex] != c_textMarker) return std::nullopt;
    const std::int32_t begin = nIndex + 1;
    std::size_t high = 0;
    const auto end = static_cast<std::int32_t>(
        scanText(mReader.data(), static_cast<std::size_t>(begin), static_cast<std::size_t>(size), high));
    const char* bytes = reinterpret_cast<const char*>(mReader.data());
    mOffset = end - begin;
    if (high == 0) return std::string_view(bytes + begin, static_cast<std::size_t>(end - begin));
    // U+0080-U+00FF take two bytes in UTF-8.
    out.clear();
    out.reserve(static_cast<std::size_t>(end - begin) + high);
    for (std::int32_t i = begin; i < end; ++i) {
        const std::uint8_t b = mReader[i];
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return std::string_view(out);
}

std::int32_t Reader::NextMarker(std::int32_t from) const {
    const std::size_t size = mReader.size();
    if (from < 0 || static_cast<std::size_t>(from) >= size) return -1;
    std::size_t high = 0;
    const std::size_t at = scanText(mReader.data(), static_cast<std::size_t>(from), size, high);
    return at < size ? static_cast<std::int32_t>(at) : -1;
}

std::int32_t Reader::FindElement(std::size_t index) const {
    std::int32_t at = NextMarker(1);
    for (std::size_t k = 0; k < index && at >= 0; ++k) at = NextMarker(at + 1);
    return at;
}
