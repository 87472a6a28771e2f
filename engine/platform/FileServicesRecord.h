#pragma once
// The desktop's services record: `achievements.json` in the data folder. A replacement is
// written beside it and renamed over it, both on the disk before Replace returns, so a crash
// leaves the old or the new file, never half of one; a damaged file is renamed to
// `achievements.json.damaged-<stamp>` (with "-2", "-3", ... when that name is taken).

#include <filesystem>

#include "engine/platform/ServicesRecord.h"

namespace engine {

class FileServicesRecord final : public ServicesRecord {
public:
    static constexpr const char* FILE_NAME = "achievements.json";

    explicit FileServicesRecord(std::filesystem::path dir);

    std::string Where() const override { return m_file.string(); }
    Contents Read(std::uintmax_t maxBytes) override;
    bool Replace(const std::string& text, std::string& error) override;
    std::optional<std::string> SetAside(const std::string& stamp, std::string& error) override;

    const std::filesystem::path& Path() const { return m_file; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_file;
};

}  // namespace engine
