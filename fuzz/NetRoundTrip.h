#pragma once
// The message library's round trip for harnesses: a decoded value is written,
// read back from its writing and written again; both writings must agree and
// the read must take the whole writing.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "netlib/NetDataReader.h"
#include "netlib/NetDataWriter.h"

template <class V, class Get, class Put>
void FuzzNetRoundTrip(const char* what, const V& value, Get get, Put put) {
    SimpleNetCore::NetDataWriter first;
    put(first, value);
    SimpleNetCore::NetDataReader reader;
    reader.SetSource(first.CopyData());
    const V again = get(reader);
    SimpleNetCore::NetDataWriter second;
    put(second, again);
    if (first.CopyData() != second.CopyData() || !reader.EndOfData()) {
        std::fprintf(stderr, "%s: the re-encoded value reads back differently\n", what);
        std::abort();
    }
}

// The same for a message that reads and writes itself (Deserialize, Serialize).
template <class T>
void FuzzMessageRoundTrip(const char* what, const T& message) {
    FuzzNetRoundTrip(
        what, message,
        [](SimpleNetCore::NetDataReader& r) {
            T m;
            m.Deserialize(r);
            return m;
        },
        [](SimpleNetCore::NetDataWriter& w, const T& m) { m.Serialize(w); });
}
