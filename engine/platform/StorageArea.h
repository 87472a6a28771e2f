#pragma once
// A flat store of texts under text keys that outlives the page: the browser's local storage,
// or a map in the tests. WebSettingsStore keeps its entries in one.

#include <optional>
#include <string>
#include <vector>

namespace engine {

class StorageArea {
public:
    virtual ~StorageArea() = default;
    virtual std::vector<std::string> Keys() const = 0;
    virtual std::optional<std::string> Get(const std::string& key) const = 0;
    // False when the area refused the write (full, or switched off by the user).
    virtual bool Set(const std::string& key, const std::string& value) = 0;
    virtual void Remove(const std::string& key) = 0;
};

}  // namespace engine
