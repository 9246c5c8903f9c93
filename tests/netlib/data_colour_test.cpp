#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "netlib/NetDataReader.h"
#include "netlib/NetDataWriter.h"

using namespace SimpleNetCore;

// A colour travels as four bytes of whole hundredths; one read and written
// again keeps its bytes (0.29 is 28.999998 hundredths as a float).
TEST(NetDataColour, EveryByteReadsAndWritesBackTheSame) {
    for (int b = 0; b < 256; ++b) {
        const std::vector<uint8_t> bytes{uint8_t(b), uint8_t(255 - b), 29, 57};
        NetDataReader reader;
        reader.SetSource(bytes);
        NetDataWriter writer;
        writer.Put(reader.GetColor());
        EXPECT_EQ(writer.CopyData(), bytes) << b;
    }
    NetDataWriter writer;
    writer.Put(engine::Color{0.5f, 0.294f, 0.2999f, 1});
    EXPECT_EQ(writer.CopyData(), (std::vector<uint8_t>{50, 29, 29, 100}));  // still truncated
}
