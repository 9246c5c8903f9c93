// The protected store's file, read back with a key made on the first run.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Application.h"
#include "engine/ProtectedStore.h"
#include "FuzzInput.h"

namespace {
// A writable array, because mkdtemp replaces the X characters in place with the name it made.
char s_root[] = "/tmp/museum-fuzz-store-XXXXXX";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    if (!mkdtemp(s_root)) std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_root, ignored);
    });
    // The root has to be set before the store is first used, so that its file lands in the
    // temporary directory.
    engine::Application::SetRoot(s_root);
    engine::ProtectedStore::Set("seed", "value");
    if (!engine::ProtectedStore::Save()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        // The enclosing block closes the stream, so the bytes are flushed before Reload reads the
        // file.
        std::ofstream out(engine::ProtectedStore::FilePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::ProtectedStore::Reload();
    engine::ProtectedStore::Get("seed");
    return 0;
}
