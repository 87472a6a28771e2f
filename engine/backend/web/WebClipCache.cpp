/*
 * Passes clip look-ups and stores between C++ and the page's database. LookUp hands its keys to
 * the script as JSON; the script answers later, key by key, through the exported C functions,
 * which reach the live cache through g_cache. For a hit it asks for a buffer, copies the bytes
 * into it and then reports them found. Store waits on the database promise that a look-up leaves
 * in Module, so before the first LookUp it keeps nothing.
 */
#include "engine/backend/web/WebClipCache.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

WebClipCache* g_cache = nullptr;  // the page's one cache, for the script's answers

// clang-format off
EM_JS(void, orbita_clips_look_up, (const char* keysJson), {
    const keys = JSON.parse(UTF8ToString(keysJson));
    const missing = () => keys.forEach((k, i) => k && Module._orbita_clip_missing(i));
    const open = () => new Promise((done, failed) => {
        if (!window.indexedDB) return failed(new Error("no IndexedDB"));
        const request = indexedDB.open("orbita-clips", 1);
        request.onupgradeneeded = () => request.result.createObjectStore("clips");
        request.onsuccess = () => done(request.result);
        request.onerror = () => failed(request.error);
    });
    Module.orbitaClipStore = open().catch(() => null);
    Module.orbitaClipStore.then((db) => {
        if (!db) return missing();
        const wanted = new Set(keys.filter((k) => k));
        const store = db.transaction("clips", "readwrite").objectStore("clips");
        // What an older page kept and this one will never ask for again.
        store.getAllKeys().onsuccess = (e) => e.target.result.forEach((k) => wanted.has(k) || store.delete(k));
        keys.forEach((key, index) => {
            if (!key) return;
            const request = store.get(key);
            request.onsuccess = () => {
                const bytes = request.result;
                if (!(bytes instanceof ArrayBuffer) || bytes.byteLength < 8) return Module._orbita_clip_missing(index);
                const at = Module._orbita_clip_buffer(bytes.byteLength);
                if (!at) return Module._orbita_clip_missing(index);
                HEAPU8.set(new Uint8Array(bytes), at);
                Module._orbita_clip_found(index, bytes.byteLength);
            };
            request.onerror = (e) => {
                e.preventDefault();
                Module._orbita_clip_missing(index);
            };
        });
    }).catch(missing);
});
// The slice copies the bytes before the call returns, so the caller may free or reuse `data` while
// the write is still waiting.
EM_JS(void, orbita_clips_store, (const char* key, const char* data, int size), {
    const name = UTF8ToString(key);
    const bytes = HEAPU8.slice(data, data + size).buffer;
    if (!Module.orbitaClipStore) return;
    // Kept for the next visit only: a full or refused store changes nothing now.
    Module.orbitaClipStore.then((db) => {
        if (!db) return;
        const done = db.transaction("clips", "readwrite");
        done.onerror = (e) => e.preventDefault();
        done.objectStore("clips").put(bytes, name);
    }).catch(() => {});
});
// clang-format on

}  // namespace

extern "C" {
// Where the script copies a kept clip before it says it found it.
EMSCRIPTEN_KEEPALIVE char* orbita_clip_buffer(int size) { return g_cache && size > 0 ? g_cache->Buffer(size) : nullptr; }
// The buffer is shared by all answers; the script asks, copies and reports in one uninterrupted
// run, so no other clip can overwrite it in between.
EMSCRIPTEN_KEEPALIVE void orbita_clip_found(int index, int size) {
    if (g_cache) g_cache->OnFound(static_cast<std::size_t>(index), size);
}
EMSCRIPTEN_KEEPALIVE void orbita_clip_missing(int index) {
    // An answer may arrive after the cache is gone; it is then dropped.
    if (g_cache) g_cache->OnMissing(static_cast<std::size_t>(index));
}
}

WebClipCache::WebClipCache(Found found, Missing missing) : m_found(std::move(found)), m_missing(std::move(missing)) {
    g_cache = this;
}

WebClipCache::~WebClipCache() {
    // If a newer cache has taken over the pointer, destroying the older one must not cut it off.
    if (g_cache == this) g_cache = nullptr;
}

void WebClipCache::LookUp(const std::vector<std::string>& keys) {
    // Empty keys stay in the array to hold their places: for "a", "", "b" the answer for "b"
    // carries index 2. Keys must be valid UTF-8, or dump() throws.
    const std::string json = nlohmann::json(keys).dump();
    orbita_clips_look_up(json.c_str());
}

void WebClipCache::Store(const std::string& key, const char* data, int size) {
    // A clip of 1 to 7 bytes is written, yet a look-up answers it as missing.
    if (size > 0) orbita_clips_store(key.c_str(), data, size);
}

}  // namespace engine
