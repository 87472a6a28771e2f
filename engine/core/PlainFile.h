#pragma once
// Whether a path is a plain file that can be opened and read without waiting: a fifo would
// block the open until a writer came, and a folder fails only on the first read, with no word
// of why. Readers of files a user may name ask here before they open one.
//
//   std::string error;
//   if (!engine::IsPlainFile(path, error)) return Refuse(error);  // "x: not a plain file (a fifo)"

#include <filesystem>
#include <string>

namespace engine {

// "a folder", "a fifo", "a socket", "a device" or "a special file".
std::string FileKindName(std::filesystem::file_type type);
// False with `error` set to "PATH: file not found" or "PATH: not a plain file (a folder)".
bool IsPlainFile(const std::filesystem::path& path, std::string& error);

}  // namespace engine
