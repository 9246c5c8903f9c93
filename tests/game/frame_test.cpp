// Request and push frame bytes, written by hand from the wire format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/NetworkHelper.h"
#include "game/Reader.h"
#include "game/Writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Restores the zero key after a test that sets one.
struct KeyGuard {
    // The key is one static value that the Writer and the Reader both work with, so the guard must
    // stay alive while a test builds and reads its frames. The destructor also runs when an ASSERT
    // leaves the test early, so a failed test does not pass its key on to the next one.
    explicit KeyGuard(const NetworkHelper::Key& key) { NetworkHelper::SECRET = key; }
    ~KeyGuard() { NetworkHelper::SECRET = {}; }
};

// All sixteen bytes differ and none is zero, so a key index that is shifted by one changes the
// result.
const NetworkHelper::Key c_key = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                  0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0xF0};

}  // namespace

TEST(Writer, ZeroKeyRequestIsLengthThenPlainText) {
    Writer w;
    w.WriteString("cExcavate 10");
    // "cExcavate 10" has 12 characters, written as 0x0C with the low length byte first.
    Bytes expected = {0x0C, 0x00};
    for (char c : std::string("cExcavate 10")) expected.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(w.GetBuffer(), expected);
    // The request id is the text before the first space.
    EXPECT_EQ(w.RequestId(), "cExcavate");
}

TEST(Writer, LengthIsLittleEndianSixteenBits) {
    Writer w;
    // 256 is 0x0100, the smallest length with a high byte that is not zero. Swapped length bytes
    // would show here.
    w.WriteString(std::string(256, 'a'));
    Bytes b = w.GetBuffer();
    ASSERT_EQ(b.size(), 258u);
    EXPECT_EQ(b[0], 0x00);
    EXPECT_EQ(b[1], 0x01);
    // 65535 is the largest length that two bytes hold. The same Writer is used again, so the size
    // of 65535 + 2 also shows that a new string replaces the old frame and is not appended to it.
    w.WriteString(std::string(65535, 'a'));
    b = w.GetBuffer();
    ASSERT_EQ(b.size(), 65537u);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xFF);
}

TEST(Writer, TooLongRequestIsRefusedAndKeepsTheFrame) {
    Writer w;
    w.WriteString("cExtend");
    // One character more than the length field can hold. The 9 bytes expected afterwards are the
    // earlier frame: 2 for the length and 7 for "cExtend".
    EXPECT_THROW(w.WriteString(std::string(65536, 'a')), std::length_error);
    EXPECT_EQ(w.GetBuffer().size(), 9u);
}

TEST(Writer, ScramblesFromTheFirstPayloadByte) {
    KeyGuard key(c_key);
    Writer w;
    const std::string text = "_login  42 and some more text";  // longer than one key round
    w.WriteString(text);
    Bytes b = w.GetBuffer();
    ASSERT_EQ(b.size(), text.size() + 2);
    EXPECT_EQ(b[0], text.size());  // the length is not scrambled
    EXPECT_EQ(b[1], 0);
    // The key index counts from the payload and not from the frame: frame byte 2 takes key byte 0,
    // and text byte 16 takes key byte 0 again.
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(b[i + 2], static_cast<std::uint8_t>(text[i]) ^ c_key[i % 16]) << i;
}

TEST(Writer, EmptyArgumentsKeepTheirSpaces) {
    Writer w;
    // The space at the end marks an empty last argument. Trimming it would change the number of
    // arguments.
    w.WriteString("cCreateAccount nick ");
    Bytes b = w.GetBuffer();
    EXPECT_EQ(std::string(b.begin() + 2, b.end()), "cCreateAccount nick ");
    // 14 characters of id, 4 of name and 2 spaces.
    EXPECT_EQ(b[0], 20);
}

TEST(Reader, ReadsIdAndParametersAfterAnyFirstByte) {
    // 0x0F is among the values because a reader that looked for markers from byte 0 would find an
    // extra empty element there and take it for the id.
    for (std::uint8_t first : {0x00, 0x0F, 0x41, 0xFF}) {
        Bytes frame = {first, 0x0F};
        for (auto c : bytesOf("sGoldUpdate")) frame.push_back(c);
        frame.push_back(0x0F);
        for (auto c : bytesOf(R"({"currentGold":5,"variance":1})")) frame.push_back(c);
        Reader r;
        EXPECT_EQ(r.SetBuffer(frame), std::optional<std::string>("sGoldUpdate")) << int(first);
        EXPECT_EQ(r.GetParams(), std::optional<std::string>(R"({"currentGold":5,"variance":1})"));
    }
}

TEST(Reader, UnscramblesFromTheFirstByteOfTheFrame) {
    KeyGuard key(c_key);
    Bytes plain = {0x99, 0x0F};
    for (auto c : bytesOf("sServerTimestamp")) plain.push_back(c);
    plain.push_back(0x0F);
    for (auto c : bytesOf(R"({"time":1700000000,"date":1699920000})")) plain.push_back(c);
    Bytes frame = plain;
    // In a push the key index is the frame index, so the skipped byte 0 uses up key byte 0. In a
    // request the key starts only after the two length bytes.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] ^= c_key[i % 16];
    const Bytes received = frame;
    Reader r;
    EXPECT_EQ(r.SetBuffer(frame), std::optional<std::string>("sServerTimestamp"));
    EXPECT_EQ(r.GetParams(), std::optional<std::string>(R"({"time":1700000000,"date":1699920000})"));
    EXPECT_EQ(frame, received);  // the received array itself is untouched
}

TEST(Reader, ElementCases) {
    struct Case {
        const char* name;
        Bytes frame;
        std::vector<std::optional<std::string>> elements;
    };
    // In the expected lists nullopt is an absent element, made by a byte below 0x0F, and an empty
    // string is a present one without text. Traced for 00 0F 'a' 05 'b' 0F 'c': byte 0 is skipped,
    // "a" ends at 05, 05 itself is an absent element, 'b' belongs to nothing, and 0F starts "c". A
    // byte of 0x80 or more is one character and comes out as two UTF-8 bytes, so 0xE9 becomes C3
    // A9.
    const std::vector<Case> cases = {
        {"empty frame", {}, {}},
        {"first byte only", {0x0F}, {}},
        {"no marker", {0x00, 'a', 'b'}, {}},
        {"empty text at the end", {0x00, 0x0F}, {std::string()}},
        {"empty text before a marker", {0x00, 0x0F, 0x0F, 'x'}, {std::string(), std::string("x")}},
        {"absent id", {0x00, 0x03, 'z', 'z', 0x0F, '{', '}'}, {std::nullopt, std::string("{}")}},
        {"junk before a marker is skipped", {0x00, 'q', 'q', 0x0F, 'i', 'd'}, {std::string("id")}},
        {"text ends at any low byte", {0x00, 0x0F, 'a', 0x05, 'b', 0x0F, 'c'}, {std::string("a"), std::nullopt, std::string("c")}},
        {"high byte is one character", {0x00, 0x0F, 0xE9, 0x10}, {std::string("\xC3\xA9\x10")}},
        {"high bytes in the parameters", {0x00, 0x0F, 'i', 0x0F, 0xE9, 'x', 0xFF}, {std::string("i"), std::string("\xC3\xA9x\xC3\xBF")}},
        {"absent parameters after a text id", {0x00, 0x0F, 'i', 'd', 0x02}, {std::string("id"), std::nullopt}},
        {"empty id then parameters", {0x00, 0x0F, 0x0F, '[', ']'}, {std::string(), std::string("[]")}},
    };
    for (const auto& c : cases) {
        Reader r;
        r.SetBuffer(c.frame);
        EXPECT_EQ(r.GetElements(), c.elements) << c.name;
        EXPECT_EQ(r.MsgId(), c.elements.empty() ? std::nullopt : c.elements[0]) << c.name;
        EXPECT_EQ(r.GetParams(), c.elements.size() < 2 ? std::nullopt : c.elements[1]) << c.name;
        // The copy-free form reads the same, also once the frame was read otherwise.
        const auto asText = [](std::optional<std::string_view> v) {
            return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
        };
        const std::optional<std::string> params = c.elements.size() < 2 ? std::nullopt : c.elements[1];
        EXPECT_EQ(asText(r.GetParamsView()), params) << c.name;
        // On this reader the view is the first thing asked for after SetBuffer, while r had
        // already split the whole frame.
        Reader fresh;
        fresh.SetBuffer(c.frame);
        EXPECT_EQ(asText(fresh.GetParamsView()), params) << c.name;
    }
}

TEST(Reader, GetAtCountsCharactersRead) {
    Reader r;
    r.SetBuffer(Bytes{0x00, 0x0F, 'a', 0xE9, 'c', 0x0F});
    // The index is that of the marker in the frame, and the text starts one byte after it. The
    // offset of 3 counts 'a', 0xE9 and 'c' once each, although the text has four bytes in UTF-8.
    EXPECT_EQ(r.GetAt(1), std::optional<std::string>("a\xC3\xA9" "c"));
    EXPECT_EQ(r.Offset(), 3);
    EXPECT_EQ(r.GetAt(2), std::nullopt);  // not a marker
}

TEST(Reader, NewBufferForgetsTheCachedId) {
    Reader r;
    r.SetBuffer(Bytes{0x00, 0x0F, 'a'});
    EXPECT_EQ(r.MsgId(), std::optional<std::string>("a"));
    // 0x01 makes element 0 absent, so a reader that kept its cached id would still answer "a".
    r.SetBuffer(Bytes{0x00, 0x01});
    EXPECT_EQ(r.MsgId(), std::nullopt);
}

// Long texts: a stop byte (a marker or an absent element) or a high byte at
// every place within the words the reader scans, under a key and without.
TEST(Reader, LongTextsEndAtTheirMarkerWhereverItFalls) {
    for (const bool keyed : {false, true}) {
        // The text starts at frame byte 2, so the special byte moves over frame bytes 2 to 41 and
        // passes the starts of new key rounds at 16 and 32.
        for (std::size_t at = 0; at < 40; ++at) {
            // The values lie on both sides of two limits: 0x0E, 0x0F and 0x10 around the marker
            // range, 0x7F and 0x80 around the step from one to two UTF-8 bytes.
            for (const std::uint8_t special : {std::uint8_t{0x0F}, std::uint8_t{0x00}, std::uint8_t{0x0E},
                                               std::uint8_t{0x10}, std::uint8_t{0x7F}, std::uint8_t{0x80},
                                               std::uint8_t{0xFF}}) {
                Bytes plain = {0x00, 0x0F};
                std::string id;
                for (std::size_t i = 0; i < at; ++i) id += static_cast<char>('a' + i % 26);
                for (char c : id) plain.push_back(static_cast<std::uint8_t>(c));
                plain.push_back(special);
                const std::string tail = "0123456789abcdefghij";
                for (char c : tail) plain.push_back(static_cast<std::uint8_t>(c));

                std::optional<std::string> first = id;
                std::optional<std::string> second;
                std::vector<std::optional<std::string>> elements;
                if (special == 0x0F) {
                    elements = {first, tail};
                    second = tail;
                } else if (special < 0x0F) {
                    // The tail is skipped here, because no 0x0F follows to start a text.
                    elements = {first, std::nullopt};
                } else {
                    // Not a stop: one text to the end of the frame.
                    std::string whole = id;
                    if (special < 0x80) {
                        whole += static_cast<char>(special);
                    } else {
                        // Two-byte UTF-8 built by hand: 0x80 gives C2 80 and 0xFF gives C3 BF.
                        whole += static_cast<char>(0xC0 | (special >> 6));
                        whole += static_cast<char>(0x80 | (special & 0x3F));
                    }
                    whole += tail;
                    first = whole;
                    elements = {first};
                }

                Bytes frame = plain;
                // Lives until the end of this pass, so the reader below unscrambles with the key
                // that scrambles the frame here.
                KeyGuard key(keyed ? c_key : NetworkHelper::Key{});
                if (keyed)
                    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] ^= c_key[i % 16];
                Reader r;
                const std::string label = std::to_string(at) + "/" + std::to_string(special) + (keyed ? " keyed" : "");
                EXPECT_EQ(r.SetBuffer(frame), first) << label;
                EXPECT_EQ(r.GetParams(), second) << label;
                EXPECT_EQ(r.GetElements(), elements) << label;
            }
        }
    }
}
