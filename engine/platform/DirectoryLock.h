#pragma once
// An exclusive lock on a folder, held while the object lives, so that one process at a time
// writes the files in it. It is an flock on `orbita.lock` in the folder: the system drops it
// when the process ends, so a crash never leaves a stale lock, and programs the holder starts
// through PosixProgramLauncher never hold it.
//
//     DirectoryLock lock(dataDir);
//     if (lock.GetState() == DirectoryLock::State::InUse) return Refuse(lock.Problem());

#include <filesystem>
#include <string>

namespace engine {

class DirectoryLock {
public:
    static constexpr const char* FILE_NAME = "orbita.lock";

    enum class State {
        Held,
        // Another process holds the lock.
        InUse,
        // The folder or its lock file cannot be made or opened (a read-only folder): nobody
        // can be kept out, and nothing was locked.
        Unavailable,
    };

    // Creates the folder when it is missing.
    explicit DirectoryLock(const std::filesystem::path& dir);
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock();

    State GetState() const { return m_state; }
    // Empty while held; otherwise what went wrong, naming the folder: "DIR is locked by
    // process 1234" (or "by another process" when the holder left no id), "cannot lock DIR (why)".
    const std::string& Problem() const { return m_problem; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
    std::string m_problem;
};

}  // namespace engine
