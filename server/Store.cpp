/*
 * Chooses the store by the prefix of the database URL alone; nothing is opened before the form is
 * known.
 */
#include "server/Store.h"

#include <stdexcept>

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace server {

std::unique_ptr<Store> OpenStore(const std::string& url, const engine::Clock& clock, const StoreSettings& settings) {
    const auto startsWith = [&](std::string_view prefix) { return url.rfind(prefix, 0) == 0; };
    if (startsWith("postgresql://") || startsWith("postgres://")) {
        return std::make_unique<PostgresStore>(url, clock, settings);
    }
    constexpr std::string_view SQLITE = "sqlite://";
    if (startsWith(SQLITE)) return std::make_unique<SqliteStore>(url.substr(SQLITE.size()), clock, settings);
    if (url.find("://") != std::string::npos || url.empty()) {
        throw std::runtime_error("store: unknown database URL (sqlite:///FILE or postgresql://…)");
    }
    return std::make_unique<SqliteStore>(url, clock, settings);
}

}  // namespace server
