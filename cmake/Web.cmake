# What the browser build takes from the machine. Emscripten's toolchain looks only in its own
# sysroot, so the header-only JSON library is staged from the system's include folder alone
# (the rest of /usr/include is the host's libc and must stay out).
find_path(ORBITA_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(staged "${CMAKE_BINARY_DIR}/staged-include")
file(MAKE_DIRECTORY "${staged}")
file(CREATE_LINK "${ORBITA_JSON_INCLUDE}/nlohmann" "${staged}/nlohmann" SYMBOLIC)
add_library(orbita_json INTERFACE)
target_include_directories(orbita_json SYSTEM INTERFACE "${staged}")
add_library(nlohmann_json::nlohmann_json ALIAS orbita_json)

# The game throws and catches (the JSON reader above all): Emscripten leaves exceptions off
# unless asked.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Emscripten's C++ library lacks the float forms of to_chars and from_chars.
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/web/FloatCharconv.h")
# clang 14 crashes splitting some of the game's routines at -O2 and above (BoardCascade.cpp);
# -Os builds them.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "" FORCE)
# The routines find the coroutine types under std::experimental (engine/core/Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
