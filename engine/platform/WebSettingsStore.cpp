/*
 * Reads the entries stored under PREFIX into m_entries once, at construction, and answers reads
 * from that map alone. A setter or delete changes the map and notes the key in m_dirty; Commit,
 * run by Save, CommitFrame and the destructor, then writes or removes those keys in the area. An
 * entry is stored under PREFIX and its escaped key, as a kind letter, a colon and the value, for
 * example "i:42". What cannot be decoded at load is moved under DAMAGED_PREFIX.
 */
#include "engine/platform/WebSettingsStore.h"

#include <charconv>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/StorageArea.h"

namespace engine {

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

}  // namespace

WebSettingsStore::WebSettingsStore(StorageArea& area, Log& log) : m_area(area), m_log(log) { Load(); }

WebSettingsStore::~WebSettingsStore() { Commit(); }

// The result is printable ASCII only, so arbitrary bytes survive in a store of texts: "é" in UTF-8
// becomes "%C3%A9". The percent sign is escaped too ("50%" becomes "50%25"), so that each % in the
// result starts an escape.
std::string WebSettingsStore::Escape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // char may be signed; without the cast a byte such as 0xC3 would be negative and index HEX
        // out of range.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F || c == '%') {
            out += '%';
            out += HEX[b >> 4];
            out += HEX[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> WebSettingsStore::Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: in "%4", i + 2 is 2 and so is the size, which is rejected;
        // "%41" has size 3 and passes.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string WebSettingsStore::Encode(const Entry& entry) {
    switch (entry.kind) {
        case Kind::Int:
            return "i:" + std::to_string(entry.i);
        case Kind::Float: {
            char digits[64];
            // The shortest text that reads back as the same float, NaN and infinities included.
            const auto end = std::to_chars(digits, digits + sizeof digits, entry.f).ptr;
            return "f:" + std::string(digits, end);
        }
        case Kind::String:
            return "s:" + Escape(entry.s);
    }
    return "";
}

// Leaves the entry's key empty for Load to fill in, and sets `why` only on failure.
std::optional<SettingsStore::Entry> WebSettingsStore::Decode(std::string_view text, std::string& why) {
    Entry entry;
    if (text.size() < 2 || text[1] != ':') {
        why = "no kind";
        return std::nullopt;
    }
    const std::string_view value = text.substr(2);
    const char* first = value.data();
    const char* last = value.data() + value.size();
    switch (text[0]) {
        case 'i': {
            entry.kind = Kind::Int;
            // from_chars stops at the first character it cannot use, so end != last rejects "12x";
            // 3000000000 fails through ec as out of range.
            const auto [end, ec] = std::from_chars(first, last, entry.i);
            if (value.empty() || ec != std::errc() || end != last) {
                why = "not a 32-bit integer";
                return std::nullopt;
            }
            return entry;
        }
        case 'f': {
            entry.kind = Kind::Float;
            const auto [end, ec] = std::from_chars(first, last, entry.f);
            if (value.empty() || ec != std::errc() || end != last) {
                why = "not a 32-bit float";
                return std::nullopt;
            }
            return entry;
        }
        case 's': {
            entry.kind = Kind::String;
            // Unlike a number, an empty value is valid here: "s:" is the empty string.
            auto bytes = Unescape(value);
            if (!bytes) {
                why = "a text with a broken escape";
                return std::nullopt;
            }
            entry.s = std::move(*bytes);
            return entry;
        }
        default:
            why = "an unknown kind";
            return std::nullopt;
    }
}

void WebSettingsStore::Load() {
    const std::string prefix = PREFIX;
    // Keys returns its own list, so entries can be moved and removed inside the loop.
    for (const std::string& item : m_area.Keys()) {
        if (!StartsWith(item, prefix)) continue;
        const std::optional<std::string> text = m_area.Get(item);
        std::optional<std::string> key = Unescape(std::string_view(item).substr(prefix.size()));
        // Stands when the key cannot be unescaped, since Decode is then not run; a failing Decode
        // overwrites it.
        std::string why = "a key with a broken escape";
        std::optional<Entry> entry = key && text ? Decode(*text, why) : std::nullopt;
        if (entry) {
            entry->key = std::move(*key);
            // emplace keeps the first of two stored names that unescape to one key, such as "A"
            // and "%41"; Escape writes only the former.
            m_entries.emplace(entry->key, std::move(*entry));
            continue;
        }
        // Set aside, not deleted: what was there may still be read by hand.
        const std::string aside = DAMAGED_PREFIX + item.substr(prefix.size());
        if (text) m_area.Set(aside, *text);
        m_area.Remove(item);
        m_log.Warning("Settings store: the stored value " + QuoteForLog(item) + " is " + why + "; moved it to " +
                      QuoteForLog(aside) + " and left the key empty");
    }
}

// The pointer leads into m_entries, so it must not be kept past a change of the map.
const SettingsStore::Entry* WebSettingsStore::Find(std::string_view key) const {
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

int WebSettingsStore::GetInt(std::string_view key, int missing) const {
    const Entry* e = Find(key);
    // Kinds are not converted: a key holding the float 2 gives `missing` here, just like an absent
    // one.
    return e && e->kind == Kind::Int ? e->i : missing;
}

float WebSettingsStore::GetFloat(std::string_view key, float missing) const {
    const Entry* e = Find(key);
    return e && e->kind == Kind::Float ? e->f : missing;
}

std::string WebSettingsStore::GetString(std::string_view key, std::string_view missing) const {
    const Entry* e = Find(key);
    return e && e->kind == Kind::String ? e->s : std::string(missing);
}

bool WebSettingsStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::optional<SettingsStore::Kind> WebSettingsStore::KindOf(std::string_view key) const {
    const Entry* e = Find(key);
    return e ? std::optional<Kind>(e->kind) : std::nullopt;
}

std::vector<SettingsStore::Entry> WebSettingsStore::All() const {
    std::vector<Entry> all;
    all.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries) all.push_back(entry);
    return all;
}

void WebSettingsStore::Put(Entry entry) {
    // Several writes of one key before a commit reach the area as a single write of the last
    // value.
    m_dirty.insert(entry.key);
    std::string key = entry.key;
    m_entries.insert_or_assign(std::move(key), std::move(entry));
}

void WebSettingsStore::SetInt(std::string_view key, int value) {
    Put({.key = std::string(key), .kind = Kind::Int, .i = value, .f = 0, .s = {}});
}

void WebSettingsStore::SetFloat(std::string_view key, float value) {
    Put({.key = std::string(key), .kind = Kind::Float, .i = 0, .f = value, .s = {}});
}

void WebSettingsStore::SetString(std::string_view key, std::string_view value) {
    Put({.key = std::string(key), .kind = Kind::String, .s = std::string(value)});
}

void WebSettingsStore::DeleteKey(std::string_view key) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) return;
    // Noted before the erase, which destroys it->first. An absent key makes no work for Commit.
    m_dirty.insert(it->first);
    m_entries.erase(it);
}

void WebSettingsStore::DeleteAll() {
    // Commit finds no entry for these keys and so removes them from the area; a key set again
    // before that is written instead.
    for (const auto& [key, entry] : m_entries) m_dirty.insert(key);
    m_entries.clear();
}

void WebSettingsStore::Save() { Commit(); }

void WebSettingsStore::CommitFrame() { Commit(); }

// A refused write keeps its key waiting, and the next frame tries again; one warning per run
// of refusals, not one per frame.
void WebSettingsStore::Commit() {
    bool refused = false;
    for (auto it = m_dirty.begin(); it != m_dirty.end();) {
        const std::string item = PREFIX + Escape(*it);
        const Entry* entry = Find(*it);
        if (entry && !m_area.Set(item, Encode(*entry))) {
            refused = true;
            ++it;
            continue;
        }
        if (!entry) m_area.Remove(item);
        it = m_dirty.erase(it);
    }
    if (refused && !m_failing) {
        m_log.Warning(
            "Settings store: the browser's storage refused a write (full, or switched off); trying again "
            "every frame");
    }
    // A pass without refusals resets this: refused, refused, accepted, refused warns at the first
    // and the fourth.
    m_failing = refused;
}

}  // namespace engine
