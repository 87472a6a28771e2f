/*
 * Spawns particle effects from JSON templates in a running engine and follows each copy from
 * request to removal. A request on the ParticleManager puts a copy of a template into the active
 * scene and plays the copy's ParticlePlayer, which starts its emitters and schedules the removal
 * of the object. Scene and template files are written before the scene is loaded, then the request
 * is made and frames are stepped. The frame counts rest on 60 steps to a second. Copies that may
 * disappear during a test are held through a Ref, which turns empty once the object is gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/data/AssetLibrary.h"
#include "engine/fx/ParticleEmitter.h"
#include "game/board/ParticleManager.h"
#include "game/board/ParticlePlayer.h"
#include "tests/support/GameFixture.h"

using namespace engine;
using orbita::ParticleManager;
using orbita::ParticlePlayer;

namespace {

// An effect template: a player on the root (turned, so the spawner must unturn it) and one
// emitter that waits to be played, so a running emitter shows that Play reached it.
std::string EffectTemplate(const std::string& name, float lifetime = 1) {
    // std::to_string writes the float with six decimals, so 0.25 becomes 0.250000, which is still
    // a valid JSON number. The name goes in unescaped and has to be free of quotes and
    // backslashes.
    return R"({"name":")" + name + R"(","rotation":30,
        "components":[{"type":"ParticlePlayer","allParticles":["Spark"],"lifetime":)" +
           std::to_string(lifetime) + R"(}],
        "children":[{"name":"Spark","components":[{"type":"ParticleEmitter","playOnAwake":false,"burstCount":3}]}]})";
}

}  // namespace

// Four alike templates are on disk before each test. A test that needs a special one overwrites
// its file before it calls a loader.
class ParticleTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The root object inside each file has the same name as the file, so Find with the
        // template's name returns the copy.
        for (const char* name : {"FxClear", "FxBomb", "FxBreak", "FxDoubleBreak"}) {
            assets.Write(std::string("templates/") + name + ".json", EffectTemplate(name));
        }
    }
    // A level scene whose spawner holds `fields`.
    ParticleManager& LoadSpawner(const std::string& fields) {
        // The text of `fields` lands directly behind the closing quote of the type, so it must be
        // empty or begin with a comma.
        assets.Write("scenes/First.json", R"({"objects":[{"name":"Effects","tag":"ParticleManager",
            "components":[{"type":"ParticleManager")" + fields + R"(}]}]})");
        MakeEngine();
        // A gtest ASSERT macro returns without a value, which a function returning a reference
        // does not allow, hence EXPECT here.
        EXPECT_TRUE(engine->LoadSceneNow("First"));
        return *engine->FindWithTag("ParticleManager")->GetComponent<ParticleManager>();
    }
    ParticleManager& LoadAllTemplates() {
        return LoadSpawner(R"(,"clearFXTemplate":"FxClear","bombFXTemplate":"FxBomb",
            "breakFXTemplate":"FxBreak","doubleBreakFXTemplate":"FxDoubleBreak")");
    }
    // Children count as well as roots: a copy with one child raises the number by 2.
    std::size_t ObjectCount() const { return engine->ActiveScene().Objects().size(); }
};

TEST_F(ParticleTest, EachRequestCopiesItsEffectAtTheCellUnturnedAndPlaysIt) {
    // The request takes the manager as a parameter because each case loads its own scene and so
    // gets its own spawner.
    struct Case {
        std::function<void(ParticleManager&)> request;
        const char* effect;
    };
    // BreakTileFXAt takes a number ahead of the cell's x, y and z. With 3 and 2 the double-break
    // template is expected, with 1 and 0 the single one, so the change falls between 2 and 1.
    const Case cases[] = {
        {[](ParticleManager& m) { m.ClearPieceFXAt(2, 3, 0); }, "FxClear"},
        {[](ParticleManager& m) { m.BombFXAt(2, 3, 0); }, "FxBomb"},
        {[](ParticleManager& m) { m.BreakTileFXAt(3, 2, 3, 0); }, "FxDoubleBreak"},
        {[](ParticleManager& m) { m.BreakTileFXAt(2, 2, 3, 0); }, "FxDoubleBreak"},
        {[](ParticleManager& m) { m.BreakTileFXAt(1, 2, 3, 0); }, "FxBreak"},  // the tile's last hit
        {[](ParticleManager& m) { m.BreakTileFXAt(0, 2, 3, 0); }, "FxBreak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        ParticleManager& spawner = LoadAllTemplates();
        // Counted after the load, so the difference further down holds nothing but what the
        // request added.
        const std::size_t before = ObjectCount();
        c.request(spawner);
        EXPECT_EQ(ObjectCount(), before + 2) << "one copy: the root and its emitter";
        GameObject* copy = engine->Find(c.effect);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetTransform().Position(), (Vec3{2, 3, 0}));
        EXPECT_EQ(copy->GetTransform().Rotation(), 0);
        auto* spark = copy->GetComponentInChildren<ParticleEmitter>();
        ASSERT_NE(spark, nullptr);
        // No frame is stepped between the request and these checks, so starting the emitter and
        // its burst of 3 both have to happen inside the call.
        EXPECT_TRUE(spark->IsPlaying());
        EXPECT_EQ(spark->ParticleCount(), 3);
    }
}

// The three coordinates differ and one is negative, so a swapped, dropped or clamped axis would
// show.
TEST_F(ParticleTest, DepthOfTheCellCarriesOverToTheCopy) {
    ParticleManager& spawner = LoadAllTemplates();
    spawner.ClearPieceFXAt(-1, 7, 4);
    EXPECT_EQ(engine->Find("FxClear")->GetTransform().Position(), (Vec3{-1, 7, 4}));
}

TEST_F(ParticleTest, TemplatesThatAreNotSetShowNothingAndLogNothing) {
    // Only the clear template is set. Of the calls below, the first needs the bomb field, the
    // second the single-break field and the third the double-break field, all three of them empty.
    ParticleManager& spawner = LoadSpawner(R"(,"clearFXTemplate":"FxClear")");
    const std::size_t before = ObjectCount();
    spawner.BombFXAt(1, 1, 0);
    spawner.BreakTileFXAt(1, 1, 1, 0);
    spawner.BreakTileFXAt(2, 1, 1, 0);
    // Two frames give a delayed spawn or log entry the chance to appear before the checks.
    Frames(2);
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_TRUE(engine->GetLog().Entries().empty());
}

TEST_F(ParticleTest, CopyWithoutAPlayerIsLeftUnplayedAndNeverRemoved) {
    // A template is looked up by its file name, while the copy carries the name written inside.
    // The object is therefore found as "Bare", though the request still asks for FxClear.
    assets.Write("templates/FxClear.json", R"({"name":"Bare",
        "components":[{"type":"ParticleEmitter","playOnAwake":false}]})");
    ParticleManager& spawner = LoadAllTemplates();
    spawner.ClearPieceFXAt(0, 0, 0);
    Ref<GameObject> copy(engine->Find("Bare"));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->GetComponent<ParticleEmitter>()->IsPlaying());
    // 180 frames are three seconds, three times the lifetime that the usual templates have, so a
    // removal on that schedule would have happened by now.
    Frames(180);
    EXPECT_TRUE(copy);
}

TEST_F(ParticleTest, SpawnedEffectLivesItsLifetimeFromItsCreation) {
    // Its own start also schedules a removal, one frame later; the earlier one wins.
    const struct {
        // These values are exact in a float, so lifetime times 60 is a whole number of frames
        // without rounding.
        float lifetime;
        int frames;
    } cases[] = {{1, 60}, {0.5f, 30}, {0.25f, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lifetime);
        assets.Write("templates/FxBomb.json", EffectTemplate("FxBomb", c.lifetime));
        ParticleManager& spawner = LoadAllTemplates();
        // The scene is already five frames old when the effect appears, so a lifetime counted from
        // the scene load would end too early and fail.
        Frames(5);
        spawner.BombFXAt(4, 4, 0);
        Ref<GameObject> copy(engine->Find("FxBomb"));
        // Checks both sides of the limit: with 0.25 s, or 15 frames, the copy must stand after 14
        // and be gone after 15.
        Frames(c.frames - 1);
        EXPECT_TRUE(copy);
        Frames(1);
        EXPECT_FALSE(copy);
    }
}

// With destroyImmediately off, the player schedules no removal until Play is called. The lifetime
// of 0.5 s then gives 30 frames from that call.
TEST_F(ParticleTest, PlayerThatNobodyPlaysRemovesItselfOnlyWhenToldToAtStart) {
    const struct {
        bool destroyImmediately;
        bool playAfterASecond;
        int framesToRemoval;  // -1: never
    } cases[] = {
        {true, false, 1 + 30},  // start in the first frame, then half a second
        {false, false, -1},
        {false, true, 60 + 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.destroyImmediately << c.playAfterASecond);
        assets.Write("scenes/First.json", std::string(R"({"objects":[{"name":"StarFX","components":[
            {"type":"ParticlePlayer","lifetime":0.5,"destroyImmediately":)") +
                                              (c.destroyImmediately ? "true" : "false") + "}]}]}");
        MakeEngine();
        ASSERT_TRUE(engine->LoadSceneNow("First"));
        Ref<GameObject> effect(engine->Find("StarFX"));
        int frames = 0;
        // The loop ends as soon as the Ref turns empty. The cap of 240 frames lies well past the
        // latest expected removal at 90, so an object still there counts as never removed.
        while (effect && frames < 240) {
            // Play comes after 60 finished frames and before the next step, so the removal is
            // expected when the count reaches 60 + 30 = 90.
            if (c.playAfterASecond && frames == 60) effect->GetComponent<ParticlePlayer>()->Play();
            Frames(1);
            ++frames;
        }
        EXPECT_EQ(effect ? -1 : frames, c.framesToRemoval);
    }
}

TEST_F(ParticleTest, SpawnerPlaysTheTemplatesListThenStartListsEveryEmitterBelow) {
    // The lifetime of 2 s keeps the object alive through the ten frames below. The rate of 60 adds
    // particles to the first burst of 2, which makes the later restart visible.
    assets.Write("templates/FxClear.json", R"({"name":"FxClear",
        "components":[{"type":"ParticlePlayer","lifetime":2,"allParticles":["Listed"]}],
        "children":[
          {"name":"Listed","components":[{"type":"ParticleEmitter","playOnAwake":false,"burstCount":2,"rate":60}]},
          {"name":"Unlisted","components":[{"type":"ParticleEmitter","playOnAwake":false}],
           "children":[{"name":"Deep","components":[{"type":"ParticleEmitter","playOnAwake":false}]}]}]})");
    ParticleManager& spawner = LoadAllTemplates();
    spawner.ClearPieceFXAt(0, 0, 0);
    auto* player = engine->Find("FxClear")->GetComponent<ParticlePlayer>();
    auto* listed = engine->Find("Listed")->GetComponent<ParticleEmitter>();
    auto* unlisted = engine->Find("Unlisted")->GetComponent<ParticleEmitter>();
    auto* deep = engine->Find("Deep")->GetComponent<ParticleEmitter>();
    // Start has not run yet, so the request could only reach the one emitter that the template
    // itself lists.
    EXPECT_TRUE(listed->IsPlaying());
    EXPECT_FALSE(unlisted->IsPlaying());

    Frames(10);
    // Three entries and not four: start rebuilds the list instead of adding to it, so "Listed"
    // does not appear twice.
    ASSERT_EQ(player->allParticles.size(), 3u);
    EXPECT_EQ(player->allParticles[0], listed);
    EXPECT_EQ(player->allParticles[2], deep) << "depth first";
    EXPECT_GT(listed->ParticleCount(), 2);

    player->Play();
    EXPECT_TRUE(unlisted->IsPlaying());
    EXPECT_TRUE(deep->IsPlaying());
    EXPECT_EQ(listed->ParticleCount(), 2) << "played from the start: only the new burst";
}

TEST_F(ParticleTest, EmittersThatAreGoneBeforePlayAreSkipped) {
    assets.Write("scenes/First.json", R"({"objects":[{"name":"StarFX",
        "components":[{"type":"ParticlePlayer","destroyImmediately":false,"allParticles":["Gone","Kept"]}],
        "children":[{"name":"Gone","components":[{"type":"ParticleEmitter","playOnAwake":false}]},
                    {"name":"Kept","components":[{"type":"ParticleEmitter","playOnAwake":false}]}]}]})");
    MakeEngine();
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    engine->Destroy(engine->Find("Gone"));
    auto* player = engine->Find("StarFX")->GetComponent<ParticlePlayer>();
    auto* kept = engine->Find("Kept")->GetComponent<ParticleEmitter>();
    Frames(1);  // start lists both; the destroyed one reads empty from the frame's end on
    // The destroyed emitter keeps its slot, so Play has to step over the empty entry at index 0 to
    // reach "Kept" at index 1.
    ASSERT_EQ(player->allParticles.size(), 2u);
    EXPECT_FALSE(player->allParticles[0]);
    player->Play();
    EXPECT_TRUE(kept->IsPlaying());
}

// The game's own effects: they load, draw with materials of the sprite table, and have spent
// every particle by the time their object goes, so nothing vanishes in mid-flight.
TEST_F(ParticleTest, GameEffectsFinishWithinTheirObjectsLifetimeOfAtMostASecond) {
    const std::filesystem::path game = ORBITA_ASSETS_DIR;
    // copy_file does not create missing folders, so the target folder has to exist first.
    std::filesystem::create_directories(assets.Path() / "sprites");
    std::filesystem::copy_file(game / "sprites/fx.json", assets.Path() / "sprites/fx.json");
    for (const char* name : {"FxClear", "FxBomb", "FxBreak", "FxDoubleBreak"}) {
        const std::string file = std::string("templates/") + name + ".json";
        // SetUp has already written test templates under these names, and copy_file fails on an
        // existing file unless told to overwrite it.
        std::filesystem::copy_file(game / file, assets.Path() / file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ParticleManager& spawner = LoadAllTemplates();
    // All four requests share one scene. Each effect is followed to its removal before the next
    // request, so their objects never mix.
    const std::function<void()> requests[] = {
        [&] { spawner.ClearPieceFXAt(0, 0, 0); },
        [&] { spawner.BombFXAt(0, 0, 0); },
        [&] { spawner.BreakTileFXAt(1, 0, 0, 0); },
        [&] { spawner.BreakTileFXAt(2, 0, 0, 0); },
    };
    for (const auto& request : requests) {
        const std::size_t before = ObjectCount();
        request();
        ASSERT_GT(ObjectCount(), before);
        // New objects are appended with the root ahead of its children, so the old count is the
        // index of the new root. This works whatever name the template gives it.
        GameObject* root = engine->ActiveScene().Objects()[before].get();
        SCOPED_TRACE(root->Name());
        auto* player = root->GetComponent<ParticlePlayer>();
        ASSERT_NE(player, nullptr);
        EXPECT_LE(player->lifetime, 1.0f);
        std::vector<Ref<ParticleEmitter>> emitters;
        // Only emitters on direct children of the root are gathered; those on the root or deeper
        // down would not be checked.
        for (const auto& child : root->GetTransform().Children()) {
            for (auto* e : child->GetGameObject().GetComponents<ParticleEmitter>()) emitters.emplace_back(e);
        }
        ASSERT_FALSE(emitters.empty());
        for (const auto& e : emitters) {
            EXPECT_NE(engine->Assets().Sprite(e->material), nullptr) << e->GetGameObject().Name();
            // A looping emitter would not run out of particles, and the check for zero before
            // removal could not hold.
            EXPECT_FALSE(e->loop);
            EXPECT_GT(e->ParticleCount(), 0);
        }
        Ref<GameObject> effect(root);
        // The removal falls on the first step at or past the float lifetime (0.8f is a hair over 0.8).
        const int frames = static_cast<int>(std::ceil(static_cast<double>(player->lifetime) * 60 - 1e-7));
        Frames(frames - 1);
        // Must be an ASSERT: if the effect were already gone, the emitter Refs read in the next
        // line would be empty.
        ASSERT_TRUE(effect);
        for (const auto& e : emitters) EXPECT_EQ(e->ParticleCount(), 0) << e->GetGameObject().Name();
        Frames(1);
        EXPECT_FALSE(effect);
    }
    EXPECT_TRUE(engine->GetLog().Entries().empty());
}
