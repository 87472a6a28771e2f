#pragma once
// One step of the schema, as written in server/migrations/NNNN_YYYY-MM-DD_what.sql and built
// into the server. A file is one text for both stores; where their SQL differs, the lines after
// "-- dialect: sqlite" or "-- dialect: postgresql" are that store's only, up to the next such
// line ("-- dialect: all" goes back to both).

#include <span>
#include <string>
#include <string_view>

namespace server {

struct MigrationScript {
    int version;
    std::string_view file;
    std::string_view text;

    // Every step in the order they apply, versions 1, 2, 3…
    static std::span<const MigrationScript> Embedded();

    // The statements `dialect` ("sqlite" or "postgresql") runs; empty when it runs none.
    std::string For(std::string_view dialect) const;
};

}  // namespace server
