#pragma once
// The page's services record: one entry of a StorageArea (the page's local storage), under
// KEY; a damaged entry is moved to KEY + "-damaged-" + stamp. The area writes an entry whole.

#include <string>

#include "engine/platform/ServicesRecord.h"

namespace engine {

class StorageArea;

class StorageServicesRecord final : public ServicesRecord {
public:
    static constexpr const char* KEY = "orbita-achievements";

    // `area` must outlive the record.
    explicit StorageServicesRecord(StorageArea& area) : m_area(area) {}

    std::string Where() const override { return std::string("the page's storage entry \"") + KEY + "\""; }
    Contents Read(std::uintmax_t maxBytes) override;
    bool Replace(const std::string& text, std::string& error) override;
    std::optional<std::string> SetAside(const std::string& stamp, std::string& error) override;

private:
    StorageArea& m_area;
};

}  // namespace engine
