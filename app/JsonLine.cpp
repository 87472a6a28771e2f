/*
 * Writes each value compactly on one line, then flushes so that a reader gets it at once.
 */
#include "app/JsonLine.h"

namespace orbita::app {

void PrintJsonLine(std::ostream& out, const nlohmann::ordered_json& line) {
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    out.flush();
}

}  // namespace orbita::app
