/*
 * Tells from a path's file status alone, without opening it, whether it can be read as a plain
 * file, and words the refusal for the caller's error text.
 */
#include "engine/core/PlainFile.h"

namespace engine {

std::string FileKindName(std::filesystem::file_type type) {
    switch (type) {
        case std::filesystem::file_type::directory:
            return "a folder";
        case std::filesystem::file_type::fifo:
            return "a fifo";
        case std::filesystem::file_type::socket:
            return "a socket";
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
            return "a device";
        default:
            return "a special file";
    }
}

bool IsPlainFile(const std::filesystem::path& path, std::string& error) {
    // Taking an error code keeps a failed lookup from throwing. The status follows symbolic links,
    // so a link to a plain file passes.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        error = path.string() + ": file not found";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = path.string() + ": not a plain file (" + FileKindName(status.type()) + ")";
        return false;
    }
    return true;
}

}  // namespace engine
