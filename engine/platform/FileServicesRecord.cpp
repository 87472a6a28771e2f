/*
 * Read checks kind and size before loading anything, so a folder or an oversized file is reported
 * as damaged without being read. Replace leaves the writing to ReplaceFile, and SetAside renames
 * the record to the first free name.
 */
#include "engine/platform/FileServicesRecord.h"

#include <fstream>
#include <iterator>

#include "engine/platform/FileReplace.h"

namespace fs = std::filesystem;

namespace engine {

// Built from m_dir, which is declared first and so already set; `dir` has been moved from.
FileServicesRecord::FileServicesRecord(fs::path dir) : m_dir(std::move(dir)), m_file(m_dir / FILE_NAME) {}

ServicesRecord::Contents FileServicesRecord::Read(std::uintmax_t maxBytes) {
    std::error_code error;
    const fs::file_status status = fs::status(m_file, error);
    if (!fs::exists(status)) return {};
    if (!fs::is_regular_file(status)) return {.state = Contents::State::Damaged, .text = {}, .reason = "is not a file"};
    // A failed file_size returns the largest value, so `!error` keeps that from passing as too
    // large.
    if (fs::file_size(m_file, error) > maxBytes && !error) {
        return {.state = Contents::State::Damaged, .text = {}, .reason = "is larger than " + std::to_string(maxBytes) + " bytes"};
    }
    std::ifstream in(m_file, std::ios::binary);
    if (!in) return {.state = Contents::State::Unreadable, .text = {}, .reason = "cannot be read"};
    return {.state = Contents::State::Text,
            .text = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
            .reason = {}};
}

bool FileServicesRecord::Replace(const std::string& text, std::string& error) {
    return ReplaceFile(m_file, text, error);
}

std::optional<std::string> FileServicesRecord::SetAside(const std::string& stamp, std::string& error) {
    const std::string base = m_file.string() + ".damaged-" + stamp;
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        fs::path target = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        // Rename would overwrite an existing file. Checking the link itself makes a dangling link
        // count as taken too.
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        fs::rename(m_file, target, ec);
        if (ec) break;
        return target.string();
    }
    // No error here means all 999 names were taken; a failed rename leaves its own.
    if (!ec) ec = std::make_error_code(std::errc::file_exists);
    error = ec.message();
    return std::nullopt;
}

}  // namespace engine
