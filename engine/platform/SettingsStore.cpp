/*
 * Works out the user's data folder from the environment, then the password database, without
 * creating anything on disk.
 */
#include "engine/platform/SettingsStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {

namespace fs = std::filesystem;

fs::path SettingsStore::DefaultDirectory() {
    // The XDG rules ignore a relative data folder.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && fs::path(data).is_absolute()) return fs::path(data) / "orbita";
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; with no password entry either, the result is relative to the
    // working directory.
    if (home == nullptr || *home == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : ".";
    }
    return fs::path(home) / ".local" / "share" / "orbita";
}

}  // namespace engine
