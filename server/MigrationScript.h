#pragma once
// One step of the schema, as written in server/migrations/NNNN_YYYY-MM-DD_what.sql and built
// into the server. A file is one text for both stores; where their SQL differs, the lines after
// "-- dialect: sqlite" or "-- dialect: postgresql" are that store's only, up to the next such
// line ("-- dialect: all" goes back to both).

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace server {

struct MigrationScript {
    int version;
    std::string_view file;
    std::string_view text;

    // Every step in the order they apply, versions 1, 2, 3…; throws std::logic_error when the
    // built-in ones are not (Checked).
    static std::span<const MigrationScript> Embedded();
    // Throws std::logic_error, naming the file, unless `scripts` are versions 1, 2, 3… in order:
    // a gap or a repeat would skip a step or run two as one.
    static std::span<const MigrationScript> Checked(std::span<const MigrationScript> scripts);

    // The statements `dialect` ("sqlite" or "postgresql") runs; empty when it runs none.
    std::string For(std::string_view dialect) const;
};

}  // namespace server
