/*
 * Keeps a text record in one file and replaces it as a whole, so a reader finds either the old
 * text or the new one. Replace writes a temporary file beside the record and renames it over the
 * old one; SetAside moves the record to a free name instead of deleting it. Read reports problems
 * as a state with a reason, while the other two fill the caller's error text.
 */
#include "engine/platform/FileServicesRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace engine {

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    // write may take only part of the bytes, so the loop continues from where it stopped; a call
    // interrupted by a signal is simply repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

FileServicesRecord::FileServicesRecord(fs::path dir) : m_dir(std::move(dir)), m_file(m_dir / FILE_NAME) {}

ServicesRecord::Contents FileServicesRecord::Read(std::uintmax_t maxBytes) {
    std::error_code error;
    const fs::file_status status = fs::status(m_file, error);
    if (!fs::exists(status)) return {};
    if (!fs::is_regular_file(status)) return {.state = Contents::State::Damaged, .text = {}, .reason = "is not a file"};
    // On failure file_size returns the largest possible number, so the error must be ruled out
    // before the file is called too large.
    if (fs::file_size(m_file, error) > maxBytes && !error) {
        return {.state = Contents::State::Damaged, .text = {}, .reason = "is larger than " + std::to_string(maxBytes) + " bytes"};
    }
    std::ifstream in(m_file, std::ios::binary);
    if (!in) return {.state = Contents::State::Unreadable, .text = {}, .reason = "cannot be read"};
    return {.state = Contents::State::Text,
            .text = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
            .reason = {}};
}

// The new file is on the disk before it takes the old one's name, and the rename is on the disk
// before this returns.
bool FileServicesRecord::Replace(const std::string& text, std::string& error) {
    std::error_code ec;
    fs::create_directories(m_dir, ec);
    if (ec) {
        error = "cannot create " + m_dir.string() + " (" + ec.message() + ")";
        return false;
    }
    // The temporary file lies in the same folder because rename cannot cross file systems. One
    // left by an interrupted run is truncated and reused.
    const fs::path temp = m_file.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + temp.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Saved at once, because close may overwrite errno before the message is built.
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        error = "cannot write " + temp.string() + " (" + std::strerror(written ? errno : writeErrno) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), m_file.c_str()) != 0) {
        error = "cannot rename " + temp.string() + " (" + std::strerror(errno) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    // The rename changes the folder's entries, not the file, so the folder needs its own fsync.
    if (const int dirFd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<std::string> FileServicesRecord::SetAside(const std::string& stamp, std::string& error) {
    const std::string base = m_file.string() + ".damaged-" + stamp;
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        fs::path target = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        // symlink_status does not follow links, so even a dangling link counts as a taken name.
        // The names tried are the base, then "-2" up to "-999".
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        fs::rename(m_file, target, ec);
        if (ec) break;
        return target.string();
    }
    // When each name was taken no call has failed, so the reason is filled in here.
    if (!ec) ec = std::make_error_code(std::errc::file_exists);
    error = ec.message();
    return std::nullopt;
}

}  // namespace engine
