#pragma once
// Engine: the context every component reaches through its object. Beside what its core holds
// (time, the random source, the log, routines, delayed calls, the scenes and the services that
// the app plugs in), it owns the rooms that build on core: the asset library, the component
// registry and scene loading, and the audio system. See EngineCore for the frame.
//
//   Engine engine({.assetsDir = "assets", .seed = 7});
//   engine.LoadSceneNow("Level 1");
//   engine.Step(1.0 / 60);

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EngineCore.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneLoader.h"

namespace engine {

struct EngineConfig {
    std::filesystem::path assetsDir = ORBITA_ASSETS_DIR;
    std::uint64_t seed = 1;
    bool echoLog = true;
    // Tools for whoever builds the game (DeveloperOnly objects) are shown; players never see them.
    bool developerMode = false;
};

class AssetLibrary;
class AudioSystem;
class ScenesAhead;
class TemplatePool;

class Engine : public EngineCore {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine() override;

    // The engine whose frame or set-up is running; class-wide accessors of the game use it.
    static Engine* Current();

    ComponentRegistry& Registry() { return m_registry; }
    AssetLibrary& Assets() { return *m_assets; }
    AudioSystem& GetAudio() { return *m_audio; }
    const std::filesystem::path& AssetsDir() const { return m_config.assetsDir; }
    bool DeveloperMode() const { return m_config.developerMode; }

    // Copies a template at a world position; its components wake together, as in a scene load.
    GameObject* Instantiate(const std::string& templateName, Vec3 position, GameObject* parent = nullptr);
    // The data of the first component on a template's root that is a `typeName` or derives
    // from one, through templates that copy other templates; null when there is none.
    const nlohmann::json* TemplateComponentData(std::string_view templateName, std::string_view typeName) const;
    // Destroyed copies of templates, kept for the next Instantiate (TemplatePool).
    TemplatePool& Pool() { return *m_pool; }

    // Scene changes requested during a frame happen at its end.
    using EngineCore::LoadScene;
    void LoadScene(int buildIndex);
    // Loads at once (start-up, tests). False, with the reason in the log, when the data is bad.
    bool LoadSceneNow(const std::string& name) override;
    bool LoadSceneNow(int buildIndex);
    std::optional<std::string> SceneNameAt(int buildIndex) const;
    int BuildIndexOf(const std::string& sceneName) const;
    int SceneCountInBuild() const;

    // Readies one more scene ahead of its load (ScenesAhead): the named scenes of the build
    // order first (the maps and menus a tap reaches), then its levels; a named one of at most
    // MAX_ENTRIES_BUILT_AHEAD objects is also built once and taken apart, unwoken. False once
    // all are. A host calls it with the time a frame leaves over; what any frame does is the
    // same with it or without it.
    static constexpr std::size_t MAX_ENTRIES_BUILT_AHEAD = 400;
    bool PrepareAhead();
    // The sprites to paint ahead, those of the scenes readied first.
    const std::vector<SpriteRef>& SpritesAhead() const;

    const std::string* TypeNameOf(const Component& component) const override;
    bool IsA(const Component& component, std::string_view typeName) const override;

private:
    void StepAudio(double realSeconds) override;
    SceneLoader::Context LoaderContext();
    void LoadBuildList();
    static std::size_t EntryCount(const nlohmann::json& list);
    void BuildAndDiscard(const nlohmann::json& objects);

    EngineConfig m_config;
    ComponentRegistry m_registry;
    std::unique_ptr<AssetLibrary> m_assets;
    std::unique_ptr<AudioSystem> m_audio;
    std::vector<std::string> m_buildList;
    // The scenes the build order names besides its indexed ones ("named"), for readying ahead.
    std::vector<std::string> m_namedScenes;
    // Why there is no build order, for the loads that look in it.
    std::string m_buildProblem;
    // Templates a load has built once and found sound; template data never change in a run.
    std::set<std::string, std::less<>> m_checkedTemplates;
    std::vector<std::string> m_templatesInCheck;
    std::unique_ptr<TemplatePool> m_pool;
    std::unique_ptr<ScenesAhead> m_ahead;
    friend class TemplatePool;
};

}  // namespace engine
