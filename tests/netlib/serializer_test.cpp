/*
 * Pins the bytes NetDataWriter produces, how NetDataReader takes them back, and the message bodies
 * NetCustomSerializer builds from them. Expected bytes are literals or are assembled by hand, so a
 * matching mistake in writer and reader cannot hide. Strings and arrays carry a four-byte length
 * or count first, and many reader tests give one that the remaining data cannot satisfy. Writers
 * and readers both advance through their data, so fields must be read in the order they were
 * written.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <functional>
#include <span>
#include <type_traits>

#include "NetTestUtil.h"
#include "netlib/EndianBitConverter.h"
#include "netlib/LoginMessages.h"
#include "netlib/NetConfiguration.h"
#include "netlib/NetCustomSerializer.h"
#include "netlib/NetDataExtensions.h"
#include "support/LogCapture.h"

using namespace SimpleNetCore;
using Bytes = std::vector<uint8_t>;

namespace {

// Runs the given calls on a fresh writer and returns its bytes, so no case sees another's output.
Bytes Written(const std::function<void(NetDataWriter&)>& put, ByteOrder order = ByteOrder::BIG_ENDIAN_ORDER) {
    NetDataWriter w(order);
    put(w);
    return w.CopyData();
}

TEST(NetDataWriter, ByteLayoutsOfTheValueKinds) {
    EXPECT_EQ(Written([](auto& w) { w.Put(int32_t(1)); }), (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(Written([](auto& w) { w.Put(int32_t(1)); }, ByteOrder::LITTLE_ENDIAN_ORDER), (Bytes{1, 0, 0, 0}));
    // The float is written as its bit pattern, 0x3F800000 for 1.0, with the high byte first.
    EXPECT_EQ(Written([](auto& w) { w.Put(1.0f); }), (Bytes{0x3F, 0x80, 0, 0}));
    EXPECT_EQ(Written([](auto& w) { w.Put(std::string("abc")); }), (Bytes{0, 0, 0, 3, 'a', 'b', 'c'}));
    for (ByteOrder o : {ByteOrder::BIG_ENDIAN_ORDER, ByteOrder::LITTLE_ENDIAN_ORDER}) {
        EXPECT_EQ(Written([](auto& w) { w.Put(std::string()); }, o), (Bytes{0, 0, 0, 0}));
        // An absent string gives the same four zero bytes as an empty one, so the bytes alone
        // cannot tell them apart.
        EXPECT_EQ(Written([](auto& w) { w.Put(std::optional<std::string>()); }, o), (Bytes{0, 0, 0, 0}));
    }
    // A channel takes one byte holding hundredths, cut down rather than rounded: 0.999 becomes 99,
    // not 100.
    EXPECT_EQ(Written([](auto& w) { w.Put(engine::Color{1.0f, 0.5f, 0.999f, 0}); }), (Bytes{100, 50, 99, 0}));
    EXPECT_EQ(Written([](auto& w) { w.Put(std::vector<int16_t>{1, -1}); }), (Bytes{0, 0, 0, 2, 0, 1, 0xFF, 0xFF}));
    // The limit counts characters while the prefix counts bytes: two of the three characters are
    // kept, and at three UTF-8 bytes each the prefix is 6.
    EXPECT_EQ(Written([](auto& w) { w.Put(std::string_view("日本語"), 2); }),
              (Bytes{0, 0, 0, 6, 0xE6, 0x97, 0xA5, 0xE6, 0x9C, 0xAC}));
    EXPECT_EQ(Written([](auto& w) { w.Put(NetEndPoint{"h", 7}); }), (Bytes{0, 0, 0, 1, 'h', 0, 0, 0, 7}));
}

TEST(NetDataWriter, PackedIntegersFollowTheVariableLengthForm) {
    // The values sit at the edges where the form gets longer. Up to 240 the byte is the value
    // itself. Up to 2287 the excess over 240 is split over two bytes: 2287 - 240 = 2047 = 7 * 256
    // + 255, giving 0xF1 + 7 = 0xF8, then 0xFF. Up to 67823 a 0xF9 precedes the excess over 2288.
    // Beyond that the first byte announces the width and the value follows low byte first, so
    // 67824, or 0x0108F0, ends in F0 08 01.
    struct Case {
        uint64_t v;
        Bytes bytes;
    } cases[] = {{240, {0xF0}},
                 {241, {0xF1, 0x01}},
                 {2287, {0xF8, 0xFF}},
                 {2288, {0xF9, 0x00, 0x00}},
                 {67823, {0xF9, 0xFF, 0xFF}},
                 {67824, {0xFA, 0xF0, 0x08, 0x01}},
                 {0xFFFFFFFFull, {0xFB, 0xFF, 0xFF, 0xFF, 0xFF}},
                 {1ull << 56, {0xFF, 0, 0, 0, 0, 0, 0, 0, 1}}};
    for (const auto& c : cases) {
        // The packed form ignores the writer's byte order, so the same bytes are expected under
        // both.
        for (ByteOrder o : {ByteOrder::BIG_ENDIAN_ORDER, ByteOrder::LITTLE_ENDIAN_ORDER}) {
            Bytes b = Written([&](auto& w) { w.PutPackedULong(c.v); }, o);
            EXPECT_EQ(b, c.bytes) << c.v;
            NetDataReader r(o);
            r.SetSource(b);
            EXPECT_EQ(r.GetPackedULong(), c.v);
            // Reaching the end shows the reader consumed exactly the bytes of the form and not
            // just the right value.
            EXPECT_TRUE(r.EndOfData());
        }
    }
}

// Each value's bytes by shifts, in the given order (independent of the writer).
template <class T>
void AppendByHand(Bytes& out, T v, ByteOrder order) {
    using U = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    // The cast keeps the bits of signed and floating values, where a numeric conversion would
    // change a float. U is chosen for widths of 2, 4 and 8 bytes; a one-byte T would get the
    // eight-byte type and fail to compile.
    const U bits = std::bit_cast<U>(v);
    for (size_t k = 0; k < sizeof(T); ++k) {
        // For a four-byte value, big-endian shifts run 24, 16, 8, 0 and little-endian shifts run
        // 0, 8, 16, 24.
        const size_t shift = order == ByteOrder::BIG_ENDIAN_ORDER ? 8 * (sizeof(T) - 1 - k) : 8 * k;
        out.push_back(uint8_t(bits >> shift));
    }
}

// Compares a whole array write with bytes assembled one value at a time. The -2 written after the
// array catches a bulk store that leaves the position wrong or spills past its end.
template <class T>
void CheckRuns() {
    // Runs shorter and longer than a vector step, after an odd byte so the
    // stores are unaligned; values with every byte different.
    for (ByteOrder o : {ByteOrder::BIG_ENDIAN_ORDER, ByteOrder::LITTLE_ENDIAN_ORDER}) {
        // Lengths fall on and beside 8, 16 and 32, so full steps, leftovers and runs too short for
        // a step are all met. Zero leaves just the count between the two markers.
        for (size_t n : {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 1001}) {
            std::vector<T> values(n);
            using U = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
            // The product is truncated to T's width, so the first two-byte value is 0x0708. The
            // comparison is made on bytes, so even a pattern that is NaN as a float still compares
            // properly.
            for (size_t i = 0; i < n; ++i) values[i] = std::bit_cast<T>(U(0x0102030405060708ull * (i + 1) + i));
            Bytes expected{0xAB};
            AppendByHand(expected, int32_t(n), o);
            for (T v : values) AppendByHand(expected, v, o);
            AppendByHand(expected, int32_t(-2), o);
            EXPECT_EQ(Written([&](auto& w) {
                          w.Put(uint8_t(0xAB));
                          w.Put(values);
                          w.Put(int32_t(-2));
                      }, o),
                      expected)
                << sizeof(T) << "-byte values, " << n << (o == ByteOrder::BIG_ENDIAN_ORDER ? " big" : " little");
        }
    }
}

TEST(NetDataWriter, ArraysOfEveryWidthMatchTheirValuesBytesAtAnyLength) {
    CheckRuns<int16_t>();
    CheckRuns<uint16_t>();
    CheckRuns<int32_t>();
    CheckRuns<uint32_t>();
    CheckRuns<float>();
    CheckRuns<int64_t>();
    CheckRuns<uint64_t>();
    CheckRuns<double>();
}

TEST(NetDataWriter, TakeDataHandsOverTheBytesAndTheNextMessageStartsEmpty) {
    // The first message takes 12 bytes: four for the integer, four for the length and four for the
    // text. That outgrows the initial 4 but fits in the fixed 16.
    struct Case {
        const char* name;
        bool autoResize;
        int initialSize;
    } cases[] = {{"growing", true, 4}, {"fixed", false, 16}};
    for (const auto& c : cases) {
        NetDataWriter w(c.autoResize, c.initialSize, ByteOrder::BIG_ENDIAN_ORDER);
        w.Put(int32_t(0x01020304));
        w.Put(std::string_view("abcd"));
        // CopyData leaves the writer's content in place, so it can serve as the reference for the
        // TakeData that follows.
        const Bytes copied = w.CopyData();
        EXPECT_EQ(w.TakeData(), copied) << c.name;
        EXPECT_EQ(w.Length(), 0) << c.name;
        EXPECT_TRUE(w.Written().empty()) << c.name;
        w.Put(int16_t(-2));
        EXPECT_EQ(w.TakeData(), (Bytes{0xFF, 0xFE})) << c.name;
        // Taking with nothing written is allowed and gives an empty result.
        EXPECT_TRUE(w.TakeData().empty()) << c.name;
    }
    // A fixed writer keeps its size: 16 bytes fit, the 17th does not.
    NetDataWriter fixed(false, 16, ByteOrder::BIG_ENDIAN_ORDER);
    fixed.Put(int64_t(1));
    fixed.TakeData();
    fixed.Put(int64_t(2));
    fixed.Put(int64_t(3));
    EXPECT_THROW(fixed.Put(uint8_t(4)), std::out_of_range);
    // A growing writer's next buffer is made at the capacity taken, in one step.
    NetDataWriter growing;
    // The span refers to a temporary vector, which lives until the end of this statement and so
    // outlasts the call.
    growing.PutValues(std::span<const int32_t>(std::vector<int32_t>(5000, 7)));
    const int capacity = growing.Capacity();
    growing.TakeData();
    // One byte is enough to make the next buffer. Its capacity must equal the one handed over,
    // although almost none of it is used.
    growing.Put(uint8_t(1));
    EXPECT_EQ(growing.Capacity(), capacity);
}

TEST(NetDataReader, ReadsBackEveryKind) {
    NetDataWriter w;
    w.Put(true);
    w.Put(int8_t(-3));
    w.Put(uint16_t(65535));
    w.Put(char16_t(u'中'));
    w.Put(int64_t(-5));
    w.Put(3.25);
    // The empty second element checks that a zero length inside an array does not end the array or
    // shift what follows.
    w.Put(std::vector<std::string>{"x", ""});
    w.Put(std::vector<uint8_t>{9, 8});
    w.Put(engine::Vector3{1, 2, 3});
    w.Put(Vector2Int{-1, 4});
    w.Put(engine::Quaternion::Euler(0, 90, 0));
    NetDataReader r;
    r.SetSource(w);
    EXPECT_TRUE(r.GetBool());
    EXPECT_EQ(r.GetSByte(), -3);
    EXPECT_EQ(r.GetUShort(), 65535);
    EXPECT_EQ(r.GetChar(), u'中');
    EXPECT_EQ(r.GetLong(), -5);
    EXPECT_EQ(r.GetDouble(), 3.25);
    EXPECT_EQ(r.GetStringArray(), (std::vector<std::string>{"x", ""}));
    EXPECT_EQ(r.GetByteArray(), (Bytes{9, 8}));
    EXPECT_EQ(r.GetVector3(), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(r.GetVector2Int(), (Vector2Int{-1, 4}));
    engine::Quaternion q = r.GetQuaternion();
    engine::Quaternion e = engine::Quaternion::Euler(0, 90, 0);
    // The rotation is compared within a tolerance, so an exact round trip is not required of
    // quaternions, unlike the vectors above.
    EXPECT_NEAR(q.y, e.y, 1e-4);
    EXPECT_NEAR(q.w, e.w, 1e-4);
    EXPECT_TRUE(r.EndOfData());
    // Reading past the end throws; it does not return a default value.
    EXPECT_THROW(r.GetInt(), std::out_of_range);
}

TEST(NetDataReader, LimitedStringRejectsAndSkipsTheWholeString) {
    NetDataWriter w;
    w.Put(std::string("UDPDiscover"));
    w.Put(int32_t(77));
    NetDataReader r;
    r.SetSource(w);
    // The text has 11 characters against a limit of 5. The reader gives back nothing instead of a
    // shortened text, whereas the writer's limit cuts the text.
    EXPECT_EQ(r.GetString(5), "");
    // The rejected text is skipped, so the next field reads correctly.
    EXPECT_EQ(r.Position(), 4 + 11);
    EXPECT_EQ(r.GetInt(), 77);
}

TEST(NetDataReader, CountsFromThePeerAreCheckedBeforeAllocating) {
    // The count reads as 2147483647 with two bytes behind it. Multiplied by the element size it no
    // longer fits a 32-bit int, so the refusal must not depend on such a product.
    Bytes huge = {0x7F, 0xFF, 0xFF, 0xFF, 1, 2};
    NetDataReader r;
    r.SetSource(huge);
    EXPECT_THROW(r.GetIntArray(), std::out_of_range);
    // The source is set again before each attempt so that the read starts at the count, whatever
    // the failed read did to the position.
    r.SetSource(huge);
    EXPECT_THROW(r.GetString(), std::out_of_range);
    // These bytes read as -1: a negative count is refused and not taken for an empty array.
    r.SetSource(Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_THROW(r.GetLongArray(), std::out_of_range);
    std::string s;
    r.SetSource(huge);
    EXPECT_FALSE(r.TryGetString(s));
    // The failed try leaves the position before the length, so the caller can still read the same
    // bytes another way.
    EXPECT_EQ(r.Position(), 0);
}

// A message whose last field is an array: the array's last element ends the
// data exactly.
struct TailCase {
    // Names the case in failure messages.
    std::string kind;
    std::function<void(NetDataWriter&)> put;
    // True when the array read equals the one written; on shortened data the read is expected to
    // throw before any comparison.
    std::function<bool(NetDataReader&)> readsBack;
    std::string refusal;  // the reader's error when the data is one byte short
};

// V is deduced from the value alone. The type_identity_t keeps the function pointer out of
// deduction, which a lambda argument would otherwise make fail; once V is known, a lambda without
// captures converts to the pointer.
template <class V>
TailCase Tail(std::string kind, V value, std::type_identity_t<V> (*get)(NetDataReader&), std::string refusal) {
    // The value is captured by copy because both functions are called long after Tail has
    // returned.
    return {std::move(kind), [value](NetDataWriter& w) { w.Put(value); },
            [value, get](NetDataReader& r) { return get(r) == value; }, std::move(refusal)};
}

// The text of the std::out_of_range that `f` raises; "no error", or "other error" for another standard exception.
std::string OutOfRangeOf(const std::function<void()>& f) {
    // The out_of_range handler has to come first: it derives from std::exception, and the general
    // handler would otherwise swallow it and lose its text.
    try {
        f();
    } catch (const std::out_of_range& e) {
        return e.what();
    } catch (const std::exception&) {
        return "other error";
    }
    return "no error";
}

TEST(NetDataReader, ArrayEndingTheMessageReadsWholeAndOneByteShortIsRefused) {
    using nettest::ChatMsg;
    // Two refusals are expected. Arrays of bools and of numbers wider than a byte are refused by
    // their count up front: two int32 values need 8 bytes, and with 7 left the error names count
    // 2. Byte, string and record arrays give "startIndex" instead.
    const std::vector<TailCase> cases = {
        Tail("byte", Bytes{1, 0x80, 0xFF}, [](NetDataReader& r) { return r.GetByteArray(); }, "startIndex"),
        Tail("sbyte", std::vector<int8_t>{-1, 5}, [](NetDataReader& r) { return r.GetSByteArray(); }, "startIndex"),
        Tail("bool", std::vector<bool>{true, false, true}, [](NetDataReader& r) { return r.GetBoolArray(); },
             "count 3 exceeds the data left"),
        Tail("short", std::vector<int16_t>{-2, 300}, [](NetDataReader& r) { return r.GetShortArray(); },
             "count 2 exceeds the data left"),
        Tail("ushort", std::vector<uint16_t>{65535, 1, 2}, [](NetDataReader& r) { return r.GetUShortArray(); },
             "count 3 exceeds the data left"),
        Tail("int", std::vector<int32_t>{INT32_MIN, 7}, [](NetDataReader& r) { return r.GetIntArray(); },
             "count 2 exceeds the data left"),
        Tail("uint", std::vector<uint32_t>{0xFFFFFFFFu}, [](NetDataReader& r) { return r.GetUIntArray(); },
             "count 1 exceeds the data left"),
        Tail("long", std::vector<int64_t>{INT64_MIN, 9}, [](NetDataReader& r) { return r.GetLongArray(); },
             "count 2 exceeds the data left"),
        Tail("ulong", std::vector<uint64_t>{1, 0x0102030405060708ull}, [](NetDataReader& r) { return r.GetULongArray(); },
             "count 2 exceeds the data left"),
        Tail("float", std::vector<float>{1.5f, -0.25f}, [](NetDataReader& r) { return r.GetFloatArray(); },
             "count 2 exceeds the data left"),
        Tail("double", std::vector<double>{2.5, -1e300}, [](NetDataReader& r) { return r.GetDoubleArray(); },
             "count 2 exceeds the data left"),
        Tail("string", std::vector<std::string>{"ab", "", "馆"}, [](NetDataReader& r) { return r.GetStringArray(); },
             "startIndex"),
        Tail("limited string", std::vector<std::string>{"ab", "馆"},
             [](NetDataReader& r) { return r.GetStringArray(4); }, "startIndex"),
        {"record", [](NetDataWriter& w) { w.PutListData(std::vector<ChatMsg>(2)); },
         [](NetDataReader& r) {
             // The second record is inspected because its last field is the one that ends the
             // data.
             auto list = r.GetListData<ChatMsg>();
             return list.size() == 2 && list[1].text.empty() && list[1].number == 0;
         },
         "startIndex"},
    };
    for (const auto& c : cases) {
        for (ByteOrder o : {ByteOrder::BIG_ENDIAN_ORDER, ByteOrder::LITTLE_ENDIAN_ORDER}) {
            NetDataWriter w(o);
            w.Put(std::string("TailMsg"));
            w.Put(int32_t(42));
            c.put(w);
            const Bytes all = w.CopyData();
            // Reads the two leading fields, 4 + 7 bytes of text and 4 of integer, so the array
            // starts away from the beginning of the data. It must run before readsBack, which
            // continues from there.
            auto head = [](NetDataReader& r) { return r.GetString() == "TailMsg" && r.GetInt() == 42; };
            NetDataReader whole(o);
            whole.SetView(all);
            ASSERT_TRUE(head(whole)) << c.kind;
            EXPECT_TRUE(c.readsBack(whole)) << c.kind;
            EXPECT_TRUE(whole.EndOfData()) << c.kind;
            // The last byte stays in memory behind the shorter data, so a read
            // past the end would find it rather than fail.
            NetDataReader view(o), copy(o);
            // Both ways of supplying data get the same bytes without the last. The cut falls
            // inside the array, so the leading fields still read correctly and the error can come
            // only from the array.
            view.SetView(std::span<const uint8_t>(all.data(), all.size() - 1));
            copy.SetSource(all, 0, int(all.size()) - 1);
            for (NetDataReader* r : {&view, &copy}) {
                ASSERT_TRUE(head(*r)) << c.kind;
                // Comparing the text, not just the exception type, pins which check refused the
                // read.
                EXPECT_EQ(OutOfRangeOf([&] { c.readsBack(*r); }), c.refusal) << c.kind;
            }
        }
    }
}

TEST(NetDataExtensions, UnsupportedTypesThrowWithTheirName) {
    NetDataWriter w;
    EXPECT_THROW(PutValue(w, ENetworkEvent::DataEvent), std::invalid_argument);
    NetDataReader r;
    // Four bytes are supplied so that the failure cannot be blamed on missing data.
    r.SetSource(Bytes{0, 0, 0, 0});
    try {
        GetValue<ENetworkEvent>(r);
        FAIL();
    } catch (const std::invalid_argument& e) {
        // Searching backwards from position 0 succeeds only when the text begins with the prefix.
        // The type's name after it is left unpinned.
        EXPECT_EQ(std::string(e.what()).rfind("NetDataReader cannot read type ", 0), 0u);
    }
    testsupport::LogCapture log;
    PutValue(w, static_cast<const INetSerializable*>(nullptr));
    EXPECT_TRUE(log.Contains("PutValue is null"));
    // A null message is logged and skipped, not thrown. The zero length also shows that the
    // refused enum above wrote nothing to this same writer.
    EXPECT_EQ(w.Length(), 0);
}

TEST(EndianBitConverter, CheckedReadsNameTheStartIndex) {
    Bytes b = {1, 2, 3};
    try {
        EndianBitConverter::Big().ToInt32(b, 0);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "startIndex");
    }
    // Offset 1 holds 2 and 3, and the low byte comes first, hence 0x0302. Two bytes remain there,
    // just enough for the read.
    EXPECT_EQ(EndianBitConverter::Little().ToUInt16(b, 1), 0x0302);
    EXPECT_EQ(EndianBitConverter::ToString(b), "01-02-03");
    EXPECT_FALSE(EndianBitConverter::GetBitConverter(ByteOrder::BIG_ENDIAN_ORDER)->IsLittleEndian());
    // A value that is neither of the two named orders falls back to the little-endian converter.
    EXPECT_TRUE(EndianBitConverter::GetBitConverter(ByteOrder(7))->IsLittleEndian());
}

struct SerializerFixture : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so none inherits another's state. cfg is
    // declared before serializer and therefore is constructed first and destroyed last.
    SerializerFixture() : cfg(nullptr) { serializer.Init(cfg); }
    NetConfiguration cfg;
    NetCustomSerializer serializer;
};

TEST_F(SerializerFixture, MessageBodyIsTheTypeNameThenTheFields) {
    SimpleNetManager::Logout2Server logout;
    Bytes body = serializer.Serialize(serializer.GetMsgType(logout), &logout);
    // A message without fields is just its name: a length of 13 and the 13 characters.
    Bytes want = {0, 0, 0, 13};
    for (char c : std::string("Logout2Server")) want.push_back(uint8_t(c));
    EXPECT_EQ(body, want);

    SimpleNetManager::Login2Server login;
    login.key = "k";
    login.password = "";
    body = serializer.Serialize("Login2Server", &login);
    Bytes head = {0, 0, 0, 12};
    for (char c : std::string("Login2Server")) head.push_back(uint8_t(c));
    // Only key has text, a length of 1 and then 'k'. The four zero bytes on either side come from
    // fields left empty or unset, which still take up space.
    Bytes fields = {0, 0, 0, 0, 0, 0, 0, 1, 'k', 0, 0, 0, 0};
    head.insert(head.end(), fields.begin(), fields.end());
    EXPECT_EQ(body, head);

    std::string type;
    auto back = serializer.Deserialize(body, type);
    EXPECT_EQ(type, "Login2Server");
    // The cast succeeds only if the name read from the body led to an object of the matching
    // class.
    auto* m = dynamic_cast<SimpleNetManager::Login2Server*>(back.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->key, "k");
}

TEST_F(SerializerFixture, UnknownTypeNameIsLoggedAndGivesNoMessage) {
    testsupport::LogCapture log;
    NetDataWriter w;
    w.Put(std::string("NoSuchMsg"));
    std::string type;
    EXPECT_EQ(serializer.Deserialize(w.CopyData(), type), nullptr);
    // The name is handed back even when no message could be made, so a caller can still tell what
    // arrived.
    EXPECT_EQ(type, "NoSuchMsg");
    EXPECT_EQ(serializer.typeDic().count("ChatMsg"), 1u);
}

TEST_F(SerializerFixture, ShortLoginRecordIsADecodingError) {
    NetDataWriter w;
    w.Put(std::string("Login2Server"));
    // The record stops after its first four bytes, so reading the remaining fields runs out of
    // data and the exception reaches the caller.
    w.Put(int32_t(0));
    std::string type;
    EXPECT_THROW(serializer.Deserialize(w.CopyData(), type), std::out_of_range);
}

TEST_F(SerializerFixture, LoginReplyReadsItsTextsLeniently) {
    NetDataWriter w;
    w.Put(std::string("Login2Client"));
    w.Put(uint32_t(101));
    // In contrast to the login request, this reply still yields a message when a text cannot be
    // read.
    w.Put(int32_t(50));  // a text count past the end
    std::string type;
    auto m = std::dynamic_pointer_cast<SimpleNetManager::Login2Client>(serializer.Deserialize(w.CopyData(), type));
    ASSERT_NE(m, nullptr);
    // The code was read before the bad text, so it is kept.
    EXPECT_EQ(m->code, 101u);
    EXPECT_FALSE(m->playerID.has_value());
    // The appData object exists although nothing was read for it, and its name is empty.
    ASSERT_NE(m->appData, nullptr);
    EXPECT_EQ(m->appData->serverAppName, "");
}

}  // namespace
