#pragma once
// The page's clips kept for later visits, in the browser's IndexedDB ("orbita-clips"): a clip
// is kept under its description and the synth worker's own address, whose name changes with
// the worker's build, so a kept clip is always the one this page's worker would make. Clips no
// longer asked for are dropped at the next look-up. Every answer comes later, by itself; a
// browser without IndexedDB, or one that refuses it (a private window), answers "missing".

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class WebClipCache {
public:
    // A kept clip's bytes, as the synth worker sends them; valid during the call.
    using Found = std::function<void(std::size_t index, const char* data, int size)>;
    using Missing = std::function<void(std::size_t index)>;

    WebClipCache(Found found, Missing missing);
    ~WebClipCache();
    WebClipCache(const WebClipCache&) = delete;
    WebClipCache& operator=(const WebClipCache&) = delete;

    // Looks up each key, by its index in `keys`; an empty key is not looked up.
    void LookUp(const std::vector<std::string>& keys);
    void Store(const std::string& key, const char* data, int size);

    // From the page's script.
    char* Buffer(int size) {
        m_buffer.resize(static_cast<std::size_t>(size));
        return m_buffer.data();
    }
    void OnFound(std::size_t index, int size) {
        if (size >= 0 && static_cast<std::size_t>(size) <= m_buffer.size()) m_found(index, m_buffer.data(), size);
    }
    void OnMissing(std::size_t index) { m_missing(index); }

private:
    Found m_found;
    Missing m_missing;
    std::vector<char> m_buffer;
};

}  // namespace engine
