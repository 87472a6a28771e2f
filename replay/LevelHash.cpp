/*
 * Hashes a level's scene text, then the text of every template reachable from it. Strings in the
 * parsed JSON that match a template file's name fill a work list, which is followed from template
 * to template until nothing new turns up. A scene or template that cannot be read ends the work
 * without a hash.
 */
#include "replay/LevelHash.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>

#include "engine/data/AssetLibrary.h"

namespace orbita::replay {

namespace {

class Fnv1a64 {
public:
    void Add(std::string_view bytes) {
        // The unsigned type matters: a signed char from 0x80 up would be sign-extended and change
        // the upper bits of the hash as well.
        for (const unsigned char c : bytes) {
            m_hash ^= c;
            m_hash *= 0x100000001B3ULL;
        }
    }
    std::uint64_t Value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xCBF29CE484222325ULL;
};

using Names = std::set<std::string, std::less<>>;

// The templates there are, read off the folder once rather than tried for every text.
Names TemplateFiles(const engine::AssetLibrary& assets) {
    Names names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(assets.Root() / "templates", ec)) {
        if (entry.path().extension() == ".json") names.insert(entry.path().stem().string());
    }
    return names;
}

// Every text in the data that names a template, which may be any field's value.
void CollectTemplateNames(const Names& templates, const nlohmann::json& j, Names& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (templates.contains(s)) out.insert(s);
        return;
    }
    if (j.is_structured()) {
        for (const auto& item : j) CollectTemplateNames(templates, item, out);
    }
}

}  // namespace

std::optional<std::string> LevelHash(const engine::AssetLibrary& assets, const std::string& sceneName,
                                     std::string& error) {
    if (!engine::AssetLibrary::IsSafeName(sceneName)) {
        error = "\"" + sceneName + "\" is not a scene name";
        return std::nullopt;
    }
    const auto scene = assets.ReadJson("scenes/" + sceneName + ".json", error);
    if (!scene) return std::nullopt;
    Fnv1a64 hash;
    hash.Add("scene " + sceneName + "\n" + scene->dump() + "\n");
    // Templates in name order, each once, however many fields name it.
    const Names templates = TemplateFiles(assets);
    Names pending;
    CollectTemplateNames(templates, *scene, pending);
    Names done;
    // Each name is worked through once, so templates that name each other still come to an end: A
    // naming B and B naming A takes two rounds.
    while (!pending.empty()) {
        const std::string name = *pending.begin();
        pending.erase(pending.begin());
        if (!done.insert(name).second) continue;
        const nlohmann::json* data = assets.Template(name, error);
        if (!data) return std::nullopt;
        Names named;
        CollectTemplateNames(templates, *data, named);
        for (const auto& n : named) {
            if (!done.contains(n)) pending.insert(n);
        }
    }
    // The loop above has already returned if one of these could not be read, hence no second test
    // of the pointer.
    for (const auto& name : done) hash.Add("template " + name + "\n" + assets.Template(name, error)->dump() + "\n");
    // Sixteen digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash.Value()));
    return "fnv1a64:" + std::string(text);
}

}  // namespace orbita::replay
