/*
 * Copies a file by reading it whole into memory and passing the bytes to the atomic writer, once
 * the target and source have been checked.
 */
#include "app/FileCopy.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/FileIO.h"

namespace filecopy {

void Copy(const std::string& source, const std::string& target, bool overwrite) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!overwrite && fs::exists(target, ec))
        throw fs::filesystem_error("copy", source, target, std::make_error_code(std::errc::file_exists));
    if (!fs::is_regular_file(source, ec))
        throw fs::filesystem_error("copy", source, target,
                                   ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    auto data = engine::ReadWholeFile(source);
    if (!data) throw fs::filesystem_error("copy", source, target, std::make_error_code(std::errc::io_error));
    if (!engine::WriteFileAtomic(target, *data)) {
        // errno may be 0 although the write failed; EIO then keeps the thrown code from reading as
        // success.
        int err = errno ? errno : EIO;
        throw fs::filesystem_error("copy", source, target, std::error_code(err, std::generic_category()));
    }
}

}  // namespace filecopy
