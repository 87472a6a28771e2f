#include "engine/data/AssetLibrary.h"

#include <algorithm>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/PlainFile.h"
#include "engine/data/FieldCodec.h"

namespace engine {

namespace {
// Far past the deepest data the game ships (about 16), far short of a stack's end.
constexpr int MAX_NESTING = 100;
// The largest shipped file is under 1 MB.
constexpr std::uintmax_t MAX_FILE_BYTES = std::uintmax_t{16} << 20;

// Where the parser stopped: byte `offset`, counted from 1, as "line L, column C".
std::string LineAndColumn(const std::string& text, std::size_t offset) {
    const std::size_t end = std::min(offset > 0 ? offset - 1 : 0, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's message without its own prefix and position, which the caller gives.
std::string ParseReason(std::string_view what) {
    if (const auto bracket = what.find("] "); bracket != std::string_view::npos) what.remove_prefix(bracket + 2);
    if (what.starts_with("parse error")) {
        if (const auto colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    return std::string(what);
}

// The whole of a plain file of data, or nothing, with `error` set, for anything else.
std::optional<std::string> ReadText(const std::filesystem::path& path, std::string& error) {
    // A folder fails on the first read, and a fifo would wait for a writer before the open returns.
    if (!engine::IsPlainFile(path, error)) return std::nullopt;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > MAX_FILE_BYTES) {
        error = path.string() + ": " + std::to_string(size) + " bytes, more than the " +
                std::to_string(MAX_FILE_BYTES >> 20) + " MB a data file may hold";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(ec ? 0 : static_cast<std::size_t>(size), '\0');
    // Unlike a stream iterator, read() turns a failing read into a state bit, never a throw.
    if (in) in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (ec || !in || static_cast<std::size_t>(in.gcount()) != text.size()) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    return text;
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Token ends that no space is needed beside: a space next to one of them never keeps two
// tokens apart, so dropping it leaves valid text valid and broken text broken.
bool IsJsonMark(char c) { return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':' || c == '"'; }

// The text without the spaces between tokens, and whether arrays and objects open inside one
// another more than `limit` deep (brackets within strings aside). The data files are mostly
// indentation, which the parser reads a byte at a time; this loop is many times quicker.
std::string CompactJson(std::string_view text, int limit, bool& tooDeep) {
    // Written in place into a buffer of the text's size: it only ever gets shorter.
    std::string out(text.size(), '\0');
    std::size_t n = 0;
    int depth = 0;
    tooDeep = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsJsonSpace(c)) {
            std::size_t next = i;
            while (next < text.size() && IsJsonSpace(text[next])) ++next;
            const bool marked = n == 0 || IsJsonMark(out[n - 1]) || next == text.size() || IsJsonMark(text[next]);
            if (!marked) out[n++] = ' ';
            i = next - 1;
            continue;
        }
        out[n++] = c;
        if (c == '"') {
            // A string is copied whole, escapes and all.
            for (++i; i < text.size(); ++i) {
                out[n++] = text[i];
                if (text[i] == '\\' && i + 1 < text.size()) {
                    out[n++] = text[++i];
                } else if (text[i] == '"') {
                    break;
                }
            }
        } else if (c == '[' || c == '{') {
            if (++depth > limit) tooDeep = true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    out.resize(n);
    return out;
}

}  // namespace

AssetLibrary::AssetLibrary(std::filesystem::path root, Log& log) : m_root(std::move(root)), m_log(log) {
    LoadSprites();
    LoadClips();
}

bool AssetLibrary::IsSafeName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::optional<nlohmann::json> AssetLibrary::ReadJson(const std::filesystem::path& relative, std::string& error) const {
    const auto path = m_root / relative;
    const auto text = ReadText(path, error);
    if (!text) return std::nullopt;
    // The parser itself keeps its own stack, but copies and walks of a value recurse; a
    // nesting bound keeps every later walk of the data shallow. It is read off the bytes with
    // the spaces taken out; the parser's callback, which could tell it too, makes every parse
    // a good deal slower.
    bool tooDeep = false;
    const std::string compact = CompactJson(*text, MAX_NESTING, tooDeep);
    if (tooDeep) {
        error = path.string() + ": nested more than " + std::to_string(MAX_NESTING) + " levels deep";
        return std::nullopt;
    }
    try {
        if (auto parsed = nlohmann::json::parse(compact, nullptr, false); !parsed.is_discarded()) return parsed;
        // Broken text is parsed again as it stands, so that the message gives its own line
        // and column.
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        error = path.string() + ": not valid JSON at " + LineAndColumn(*text, e.byte) + ": " + ParseReason(e.what());
    } catch (const nlohmann::json::exception& e) {
        // A number too large for any JSON number, for instance.
        error = path.string() + ": not valid JSON: " + ParseReason(e.what());
    }
    return std::nullopt;
}

std::vector<AssetLibrary::Table> AssetLibrary::ReadTables(const std::string& folder) const {
    // Each subsystem keeps its own table file; they are read in name order.
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_root / folder, ec)) {
        if (entry.path().extension() == ".json") files.push_back(std::filesystem::relative(entry.path(), m_root));
    }
    std::sort(files.begin(), files.end());
    std::vector<Table> tables;
    for (const auto& f : files) {
        std::string error;
        auto table = ReadJson(f, error);
        if (!table || !table->is_object()) {
            m_log.Warning(table ? f.string() + ": not an object" : error);
            continue;
        }
        tables.push_back({f.string(), std::move(*table)});
    }
    return tables;
}

void AssetLibrary::Refuse(Refusals& refusals, const std::string& file, const std::string& kind, const std::string& name,
                          const std::string& field, const std::string& what) {
    std::string line = file + ": " + kind + " \"" + name + "\"";
    if (!field.empty()) line += ", field \"" + field + "\"";
    line += ": " + what;
    m_log.Warning(line + "; left out");
    refusals[name] = std::move(line);
}

void AssetLibrary::LoadSprites() {
    for (auto& [file, table] : ReadTables("sprites")) {
        for (auto& [name, look] : table.items()) {
            FieldReader r;
            SpriteDesc d{name, {1, 1}, look};
            if (!look.is_object()) {
                Refuse(m_spriteRefusals, file, "sprite", name, "", "expected an object");
            } else if (look.contains("size") && !FieldCodec<Vec2>::Read(look["size"], d.size, r)) {
                Refuse(m_spriteRefusals, file, "sprite", name, "size", r.error);
            } else {
                AddSprite(std::move(d));
            }
        }
    }
}

void AssetLibrary::LoadClips() {
    for (auto& [file, table] : ReadTables("sounds")) {
        for (auto& [name, sound] : table.items()) {
            FieldReader r;
            ClipDesc d{name, 0, sound};
            if (!sound.is_object()) {
                Refuse(m_clipRefusals, file, "clip", name, "", "expected an object");
            } else if (sound.contains("length") && !FieldCodec<float>::Read(sound["length"], d.length, r)) {
                Refuse(m_clipRefusals, file, "clip", name, "length", r.error);
            } else {
                AddClip(std::move(d));
            }
        }
    }
}

std::string AssetLibrary::Refusal(const Refusals& refusals, std::string_view name) {
    const auto it = refusals.find(name);
    return it == refusals.end() ? std::string() : it->second;
}

SpriteRef AssetLibrary::FindSprite(std::string_view name) const {
    auto it = m_spriteIds.find(name);
    return it == m_spriteIds.end() ? SpriteRef{} : SpriteRef{it->second};
}

SpriteRef AssetLibrary::AddSprite(SpriteDesc desc) {
    if (auto existing = FindSprite(desc.name)) {
        m_sprites[static_cast<std::size_t>(existing.id)] = std::move(desc);
        return existing;
    }
    const int id = static_cast<int>(m_sprites.size());
    m_spriteIds[desc.name] = id;
    m_sprites.push_back(std::move(desc));
    return SpriteRef{id};
}

const SpriteDesc* AssetLibrary::Sprite(SpriteRef ref) const {
    if (ref.id < 0 || static_cast<std::size_t>(ref.id) >= m_sprites.size()) return nullptr;
    return &m_sprites[static_cast<std::size_t>(ref.id)];
}

ClipRef AssetLibrary::FindClip(std::string_view name) const {
    auto it = m_clipIds.find(name);
    return it == m_clipIds.end() ? ClipRef{} : ClipRef{it->second};
}

ClipRef AssetLibrary::AddClip(ClipDesc desc) {
    if (auto existing = FindClip(desc.name)) {
        m_clips[static_cast<std::size_t>(existing.id)] = std::move(desc);
        return existing;
    }
    const int id = static_cast<int>(m_clips.size());
    m_clipIds[desc.name] = id;
    m_clips.push_back(std::move(desc));
    return ClipRef{id};
}

const ClipDesc* AssetLibrary::Clip(ClipRef ref) const {
    if (ref.id < 0 || static_cast<std::size_t>(ref.id) >= m_clips.size()) return nullptr;
    return &m_clips[static_cast<std::size_t>(ref.id)];
}

bool AssetLibrary::HasTemplate(std::string_view name) const {
    std::string error;
    return Template(name, error) != nullptr;
}

const nlohmann::json* AssetLibrary::SceneData(std::string_view name, std::string& error) const {
    if (!IsSafeName(name)) {
        error = "\"" + std::string(name) + "\" is not a scene name";
        return nullptr;
    }
    const std::filesystem::path relative = std::filesystem::path("scenes") / (std::string(name) + ".json");
    // The stamp tells an edited file (a desktop build while someone works on the data) from the one kept.
    std::error_code sizeError;
    std::error_code timeError;
    const auto size = std::filesystem::file_size(m_root / relative, sizeError);
    const auto written = std::filesystem::last_write_time(m_root / relative, timeError);
    const bool stamped = !sizeError && !timeError;
    const auto it = m_scenes.find(name);
    if (stamped && it != m_scenes.end() && it->second.size == size && it->second.written == written) {
        return &it->second.data;
    }
    auto parsed = ReadJson(relative, error);
    if (!parsed) {
        if (it != m_scenes.end()) m_scenes.erase(it);
        return nullptr;
    }
    // Without a stamp the entry never matches, so the next load reads the file again.
    KeptScene kept{stamped ? size : 0, stamped ? written : std::filesystem::file_time_type{}, std::move(*parsed)};
    return &m_scenes.insert_or_assign(std::string(name), std::move(kept)).first->second.data;
}

const nlohmann::json* AssetLibrary::Template(std::string_view name, std::string& error) const {
    if (auto it = m_templates.find(name); it != m_templates.end()) return &it->second;
    if (!IsSafeName(name)) {
        error = "\"" + std::string(name) + "\" is not a template name";
        return nullptr;
    }
    auto j = ReadJson(std::filesystem::path("templates") / (std::string(name) + ".json"), error);
    if (!j) return nullptr;
    if (!j->is_object()) {
        error = "template " + std::string(name) + " is not an object";
        return nullptr;
    }
    return &m_templates.emplace(std::string(name), std::move(*j)).first->second;
}

}  // namespace engine
