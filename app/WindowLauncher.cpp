/*
 * Finds this program's own directory through the /proc/self/exe link and replaces the running
 * process with the desktop program in that directory.
 */
#include "app/WindowLauncher.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace orbita::app {

namespace {
constexpr const char* WINDOW_PROGRAM = "orbita-desktop";
}

int RunWindowProgram(char** argv) {
    std::error_code error;
    // Beside this binary, wherever it was started from; never looked up on PATH.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::cerr << "orbita: cannot find the desktop game beside this program: " << error.message() << '\n';
        return 1;
    }
    const std::string program = (self.parent_path() / WINDOW_PROGRAM).string();
    // On success execv does not return, so the lines below run only on failure. The argument list
    // goes on unchanged and must end with a null pointer.
    execv(program.c_str(), argv);
    std::cerr << "orbita: the desktop game " << program << " could not be started: " << std::strerror(errno) << '\n';
    return 1;
}

}  // namespace orbita::app
