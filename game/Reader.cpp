#include "game/Reader.h"

#include "game/NetworkHelper.h"

namespace {
constexpr std::uint8_t c_textMarker = 0x0F;
bool isMarker(std::uint8_t b) { return b <= c_textMarker; }
}  // namespace

const std::optional<std::string>& Reader::SetBuffer(std::span<const std::uint8_t> buffer) {
    mMsgId.reset();
    m_msgIdRead = false;
    mOffset = 0;
    mReader.assign(buffer.begin(), buffer.end());
    NetworkHelper::Scramble(mReader, NetworkHelper::SECRET);
    return MsgId();
}

const std::optional<std::string>& Reader::MsgId() {
    if (!m_msgIdRead) {
        m_msgIdRead = true;
        std::int32_t at = FindElement(0);
        if (at >= 0) mMsgId = GetAt(at);
    }
    return mMsgId;
}

std::optional<std::string> Reader::GetParams() {
    std::int32_t at = FindElement(1);
    if (at < 0) return std::nullopt;
    return GetAt(at);
}

std::vector<std::optional<std::string>> Reader::GetElements() {
    std::vector<std::optional<std::string>> out;
    for (std::int32_t at = NextMarker(1); at >= 0; at = NextMarker(at + 1)) out.push_back(GetAt(at));
    return out;
}

std::optional<std::string> Reader::GetAt(std::int32_t nIndex) {
    mOffset = 0;
    const auto size = static_cast<std::int32_t>(mReader.size());
    if (nIndex < 1 || nIndex >= size || mReader[nIndex] != c_textMarker) return std::nullopt;
    const std::int32_t begin = nIndex + 1;
    std::int32_t end = begin;
    std::size_t high = 0;
    for (; end < size && !isMarker(mReader[end]); ++end) high += mReader[end] >> 7;
    const char* bytes = reinterpret_cast<const char*>(mReader.data());
    std::string text;
    if (high == 0) {
        text.assign(bytes + begin, bytes + end);
    } else {  // U+0080-U+00FF take two bytes in UTF-8
        text.reserve(static_cast<std::size_t>(end - begin) + high);
        for (std::int32_t i = begin; i < end; ++i) {
            const std::uint8_t b = mReader[i];
            if (b < 0x80) {
                text += static_cast<char>(b);
            } else {
                text += static_cast<char>(0xC0 | (b >> 6));
                text += static_cast<char>(0x80 | (b & 0x3F));
            }
        }
    }
    mOffset = end - begin;
    return text;
}

std::int32_t Reader::NextMarker(std::int32_t from) const {
    const auto size = static_cast<std::int32_t>(mReader.size());
    for (std::int32_t i = from; i < size; ++i)
        if (isMarker(mReader[i])) return i;
    return -1;
}

std::int32_t Reader::FindElement(std::size_t index) const {
    std::int32_t at = NextMarker(1);
    for (std::size_t k = 0; k < index && at >= 0; ++k) at = NextMarker(at + 1);
    return at;
}
