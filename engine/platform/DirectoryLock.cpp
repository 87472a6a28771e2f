#include "engine/platform/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace engine {

namespace {

int OpenLockFile(const fs::path& file) {
    // No link is followed: the holder writes its process id into the file.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // Another user's lock file can still be locked through a read-only descriptor.
    if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    return fd;
}

int LockNow(int fd) {
    int result = 0;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// "process 1234" when the holder wrote its id; the file is anyone's to write, so only digits
// are taken.
std::string HolderOf(int fd) {
    char text[24] = {};
    ssize_t size = pread(fd, text, sizeof text - 1, 0);
    std::string digits;
    for (ssize_t n = 0; n < size && std::isdigit(static_cast<unsigned char>(text[n])); ++n) digits += text[n];
    return digits.empty() || digits.size() > 10 ? "another process" : "process " + digits;
}

// Only for the message of whoever finds the folder in use; the lock holds without it (a
// read-only lock file keeps no id).
void WriteHolder(int fd) {
    std::string id = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0) return;
    [[maybe_unused]] ssize_t written = pwrite(fd, id.data(), id.size(), 0);
}

}  // namespace

DirectoryLock::DirectoryLock(const fs::path& dir) {
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    m_fd = OpenLockFile(dir / FILE_NAME);
    int error = m_fd < 0 ? errno : LockNow(m_fd);
    if (error == EWOULDBLOCK) {
        m_state = State::InUse;
        m_problem = dir.string() + " is locked by " + HolderOf(m_fd);
    } else if (error != 0) {
        m_state = State::Unavailable;
        m_problem = "cannot lock " + dir.string() + " (" + std::strerror(error) + ")";
    }
    if (error != 0) {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
        return;
    }
    m_state = State::Held;
    WriteHolder(m_fd);
}

DirectoryLock::~DirectoryLock() {
    // Closing the only descriptor releases the lock; the file stays for the next holder.
    if (m_fd >= 0) close(m_fd);
}

}  // namespace engine
