#pragma once
// Reads game push frames. A frame is unscrambled as a whole (key position 0
// at its first byte); byte 0 means nothing; from byte 1 on, a byte 0x00-0x0F
// starts an element: 0x0F a text running to the next byte 0x0F or less (each
// byte one character, U+0010-U+00FF, given here in UTF-8), 0x00-0x0E an absent
// element. Element 0 is the message id, element 1 the JSON parameters.
// One reader is reused for every received frame. Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Reader {
public:
    // Makes an unscrambled copy of `buffer` (the caller's bytes are left as
    // they are) the current frame and returns its message id.
    const std::optional<std::string>& SetBuffer(std::span<const std::uint8_t> buffer);

    // Element 0 of the current frame, read once per frame; nothing when the
    // frame has no element 0 or it is absent.
    const std::optional<std::string>& MsgId();

    // Element 1 of the current frame (the JSON parameters); nothing when
    // the frame has no element 1 or it is absent.
    std::optional<std::string> GetParams();

    // The same as GetParams without a copy where it can: a view into the
    // frame when its characters are all below U+0080, else into a text kept
    // by the reader. Valid until the next call on this reader.
    std::optional<std::string_view> GetParamsView();

    // Every element of the current frame in order, each read from byte 1 again.
    std::vector<std::optional<std::string>> GetElements();

    // The element whose marker is at byte `nIndex`: its text, or nothing for
    // an absent element or an index that is not a marker. The number of
    // characters read is left in Offset().
    std::optional<std::string> GetAt(std::int32_t nIndex);

    std::int32_t Offset() const { return mOffset; }

private:
    // GetAt into `out`, or a view of the frame when no character needs converting.
    std::optional<std::string_view> ViewAt(std::int32_t nIndex, std::string& out);
    // The marker position of element `index`, or -1.
    std::int32_t FindElement(std::size_t index) const;
    std::int32_t NextMarker(std::int32_t from) const;

    std::vector<std::uint8_t> mReader;  // unscrambled copy of the current frame
    std::int32_t mOffset = 0;
    std::optional<std::string> mMsgId;
    std::string m_idText;      // the id's converted text when it has characters from U+0080
    std::string m_paramsText;  // GetParamsView's text when the frame's needs converting
    bool m_msgIdRead = false;
    std::int32_t m_element1 = -2;  // element 1's marker once MsgId has found it; -2 unknown
};
