/*
 * Checks the order of the migration scripts and picks out of a script's text the statements one
 * database dialect runs. For reads the text line by line, keeping track of the section it is in,
 * and drops blank lines and comments.
 */
#include "server/MigrationScript.h"

#include <stdexcept>

namespace server {

namespace {
constexpr std::string_view DIALECT_MARK = "-- dialect: ";

// Taking off '\r' lets files with CRLF line ends work: otherwise a section would read "sqlite\r"
// and be refused.
std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}
}  // namespace

std::span<const MigrationScript> MigrationScript::Checked(std::span<const MigrationScript> scripts) {
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        // Versions start at 1 and indexes at 0, so the script at index 2 must be version 3.
        const int due = static_cast<int>(i) + 1;
        if (scripts[i].version != due) {
            throw std::logic_error(std::string(scripts[i].file) + ": migration " + std::to_string(scripts[i].version) +
                                   " where " + std::to_string(due) +
                                   " is due: the versions run 1, 2, 3… with no gap and no repeat");
        }
    }
    return scripts;
}

std::string MigrationScript::For(std::string_view dialect) const {
    std::string statements;
    // Lines before the first mark belong to both dialects.
    std::string_view section = "all";
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = Trimmed(rest.substr(0, end));
        // A last line without a newline leaves nothing to read, which ends the loop.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Tested before the comment check below, which would otherwise skip the marks, as they
        // start with "--" too.
        if (line.starts_with(DIALECT_MARK)) {
            section = line.substr(DIALECT_MARK.size());
            if (section != "all" && section != "sqlite" && section != "postgresql") {
                throw std::logic_error(std::string(file) + ": no such dialect: " + std::string(section));
            }
            continue;
        }
        // Comments stay out, so that a dialect with nothing to do runs nothing.
        if (line.empty() || line.starts_with("--")) continue;
        if (section == "all" || section == dialect) {
            statements.append(line);
            statements.push_back('\n');
        }
    }
    return statements;
}

}  // namespace server
