// Key-exchange arithmetic against fixed vectors.
#include <gtest/gtest.h>

#include <vector>

#include "game/DHExchange.h"

using DHExchanger::DHExchange;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A 16-byte key holding v in its lowest byte, so the tests can write small numbers in the
// little-endian form the exchange takes.
Bytes small(std::uint8_t v) {
    Bytes b(16, 0);
    b[0] = v;
    return b;
}

// Raises the generator 5 to priv. A refused key becomes an empty vector, which differs from any
// 16-byte expectation, so a refusal fails the comparison.
Bytes publicOf(const Bytes& priv) {
    auto key = DHExchange::generate_key_secret(priv, small(5));
    return key.value_or(Bytes{});
}

}  // namespace

TEST(DHExchange, SmallKeysGiveThePowersOfFive) {
    EXPECT_EQ(publicOf(small(1)), small(5));
    EXPECT_EQ(publicOf(small(2)), small(25));
    EXPECT_EQ(DHExchange::generate_key_secret(small(2), small(5)), small(25));
    // The private key is the exponent and comes first: a zero exponent gives 7^0 = 1.
    EXPECT_EQ(DHExchange::generate_key_secret(Bytes(16, 0), small(7)), small(1));
}

TEST(DHExchange, FullWidthKeysAgreeOnOneSecret) {
    // a, g^a, g^b and g^(ab) mod 2^128 - 159, little-endian.
    const Bytes a = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01};
    const Bytes A = {0x3C, 0xFF, 0xF2, 0xBA, 0x87, 0xAA, 0x53, 0x24, 0x13, 0x88, 0x82, 0x9F, 0x97, 0x23, 0x31, 0x8F};
    const Bytes B = {0x9D, 0x59, 0x75, 0x58, 0x78, 0x93, 0xC7, 0xE2, 0x67, 0xE7, 0x82, 0x5E, 0x3D, 0xF9, 0xB5, 0x40};
    const Bytes S = {0x94, 0xE1, 0x1A, 0xE7, 0x03, 0xE6, 0xB0, 0x82, 0xCF, 0x6C, 0xB9, 0xB3, 0x2F, 0x3A, 0xF7, 0xD1};
    EXPECT_EQ(publicOf(a), A);
    // Only a is known here; raising the peer's public value B to it must give S.
    EXPECT_EQ(DHExchange::generate_key_secret(a, B), S);
}

TEST(DHExchange, ArithmeticNearTheModulus) {
    using U = DHExchange::UInt128;
    const U pm1 = DHExchange::P.sub({1, 0});
    const U pm2 = DHExchange::P.sub({2, 0});
    // (P-1)^2 = 1 and (P-2)^(P-2) by a reference computation.
    EXPECT_EQ(DHExchange::_mulmodp(pm1, pm1), U(1, 0));
    // P-2 stands for -2, and for a prime P the exponent P-2 gives the inverse. The inverse of -2
    // is (P-1)/2 = 2^127 - 80, whose low word ends in B0. The words are passed low first.
    EXPECT_EQ(DHExchange::_powmodp(pm2, pm2), U(0xFFFFFFFFFFFFFFB0ull, 0x7FFFFFFFFFFFFFFFull));
    EXPECT_EQ(U(pm2.to_bytes()), pm2);
    EXPECT_EQ(DHExchange::_powmodp(U(7, 0), U()), U(1, 0));
}

TEST(DHExchange, RefusesWrongLengthsAndUnsafePeerKeys) {
    EXPECT_EQ(DHExchange::generate_key_secret(small(2), Bytes(15, 5)), std::nullopt);
    EXPECT_EQ(DHExchange::generate_key_secret(Bytes(17, 2), small(5)), std::nullopt);
    const auto bytesOf = [](DHExchange::UInt128 v) { return v.to_bytes(); };
    const DHExchange::UInt128 P = DHExchange::P;
    // 0, 1 and P-1 have only trivial powers; P and above are not reduced values. The accepted
    // range is 2 to P-2, and both ends are tried below.
    for (const Bytes& peer : {small(0), small(1), bytesOf(P.sub({1, 0})), bytesOf(P), bytesOf(P.add_i(1)), Bytes(16, 0xFF)})
        EXPECT_EQ(DHExchange::generate_key_secret(small(3), peer), std::nullopt);
    EXPECT_TRUE(DHExchange::generate_key_secret(small(3), small(2)));
    EXPECT_TRUE(DHExchange::generate_key_secret(small(3), bytesOf(P.sub({2, 0}))));
}

TEST(DHExchange, KeyPairIsRandomAndConsistent) {
    Bytes pub1(16), priv1(16), pub2(16), priv2(16);
    DHExchange::generate_key_pair(pub1, priv1);
    DHExchange::generate_key_pair(pub2, priv2);
    EXPECT_NE(priv1, priv2);
    EXPECT_EQ(publicOf(priv1), pub1);
    // Both sides reach the same secret.
    EXPECT_EQ(DHExchange::generate_key_secret(priv1, pub2), DHExchange::generate_key_secret(priv2, pub1));

    // One buffer of the wrong length leaves both untouched, including the well-sized private one.
    Bytes shortPub(15, 9), priv(16, 7);
    DHExchange::generate_key_pair(shortPub, priv);
    EXPECT_EQ(shortPub, Bytes(15, 9));
    EXPECT_EQ(priv, Bytes(16, 7));
}
