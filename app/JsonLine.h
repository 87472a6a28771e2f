#pragma once
// Every JSON line the programs print goes through here. Text that is not UTF-8 (a path or a name
// from the command line, bytes from damaged data in an error) is written with replacement
// characters, so the line is always valid JSON.

#include <nlohmann/json.hpp>
#include <ostream>

namespace orbita::app {

void PrintJsonLine(std::ostream& out, const nlohmann::ordered_json& line);

}  // namespace orbita::app
