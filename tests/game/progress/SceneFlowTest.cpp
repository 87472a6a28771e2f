/*
 * Loads a start scene whose Nav object carries the navigation components, calls their actions and
 * checks which scene, text, browser request or log line results. Start makes a new store and
 * engine each time, so the cases in a table do not affect each other through stored progress.
 * Files that a case needs, such as the links file, are written before Start. A scene change asked
 * for by an action is checked after one more frame.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/platform/BrowserOpener.h"
#include "engine/ui/Text.h"
#include "game/progress/LoadLevel.h"
#include "game/progress/Political.h"
#include "game/progress/Prefs.h"
#include "game/progress/beging.h"
#include "tests/support/GameFixture.h"

namespace keys = orbita::keys;

class SceneFlowTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        assets.Write("build.json", R"({"scenes":["Start","Level 1","Level 2","World1","World2","Main"]})");
        for (const char* s : {"Level 1", "Level 2", "World1", "World2", "Main"}) {
            assets.Write(std::string("scenes/") + s + ".json", R"({"objects":[]})");
        }
        // Loading begins inactive, so Find does not return it until it is shown. The question
        // marks are there so that a text which was never filled cannot pass for a 0 or a 1.
        assets.Write("scenes/Start.json", R"({"objects":[
            {"name":"Nav","components":[{"type":"LoadLevel","HighScore":"Total","activeLoading":"Loading"},
                                        {"type":"beging"},{"type":"LevelActual","numberLevelActual":"Number"},
                                        {"type":"Political"}]},
            {"name":"Loading","active":false},
            {"name":"Total","components":[{"type":"RectTransform"},{"type":"Text","text":"?"}]},
            {"name":"Number","components":[{"type":"RectTransform"},{"type":"Text","text":"?"}]}]})");
    }
    void Start(std::optional<int> levelIndex = std::nullopt) {
        store = engine::SettingsStore::OpenInMemory(storeLog);
        if (levelIndex) store->SetInt(keys::LEVEL_INDEX.name, *levelIndex);
        MakeEngine();
        engine->SetService<engine::BrowserOpener>(&browser);
        ASSERT_TRUE(engine->LoadSceneNow("Start"));
        Frames(1);
    }
    template <class T>
    T& Nav() {
        return *engine->Find("Nav")->GetComponent<T>();
    }
    std::string TextOf(const std::string& name) { return engine->Find(name)->GetComponent<engine::Text>()->text; }
    std::string Scene() const { return engine->ActiveScene().Name(); }

    engine::RecordingBrowserOpener browser;
};

TEST_F(SceneFlowTest, TheMapFollowsLevelIndexAndAnIndexPastTheMapsOpensTheLastMap) {
    // The border lies between 25 and 26: from 26 on World2 opens, also past 50, and a negative,
    // zero or absent index opens World1. The start screen and LoadLevel must agree in each case.
    struct Case {
        std::optional<int> levelIndex;
        const char* scene;
    } cases[] = {{std::nullopt, "World1"}, {0, "World1"},  {25, "World1"},        {26, "World2"},
                 {50, "World2"},           {51, "World2"}, {INT32_MAX, "World2"}, {-3, "World1"}};
    for (const Case& c : cases) {
        for (bool fromStartScreen : {false, true}) {
            SCOPED_TRACE(std::to_string(c.levelIndex.value_or(-999)) + (fromStartScreen ? " beging" : " LoadLevel"));
            Start(c.levelIndex);
            if (fromStartScreen) {
                Nav<orbita::beging>().Map();
            } else {
                Nav<orbita::LoadLevel>().Map();
            }
            Frames(1);
            EXPECT_EQ(Scene(), c.scene);
        }
    }
}

TEST_F(SceneFlowTest, TheStartShowsTheTotalScoreAsZeroWhileMissingAndTheLevelNumberOne) {
    Start();
    EXPECT_EQ(TextOf("Total"), "0");
    EXPECT_EQ(TextOf("Number"), "1");
    EXPECT_EQ(store->GetInt(keys::LEVEL_ACTUAL_INDEX.name), 1);

    // Start would replace the store and lose these values, so the engine is made and the scene
    // loaded by hand.
    store->SetInt(keys::HIGH_SCORE.name, 25000);
    store->SetInt(keys::LEVEL_ACTUAL_INDEX.name, 7);
    MakeEngine();
    ASSERT_TRUE(engine->LoadSceneNow("Start"));
    Frames(1);
    EXPECT_EQ(TextOf("Total"), "25000");
    EXPECT_EQ(TextOf("Number"), "1") << "the number is reset to 1 as it is created";
}

TEST_F(SceneFlowTest, NamedAndNumberedLoadsReplaceTheSceneAndAMissingSceneLeavesItInPlace) {
    struct Case {
        const char* action;
        const char* scene;
    } cases[] = {{"LoadMain", "Main"},   {"World1", "World1"},   {"World2", "World2"},
                 {"LoadOne", "Level 1"}, {"LoadTwo", "Level 2"}, {"Shop", "Start"},
                 {"Credit", "Start"},    {"MapVerbs", "Start"},  {"Load30", "Start"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Start();
        // The action is found by its registered name, so the test covers the registry entry as
        // well as the method behind it. The last four rows stay on Start because none of the six
        // scenes listed in SetUp answers them.
        const engine::ActionInfo* action = engine->Registry().Get("LoadLevel").FindAction(c.action);
        ASSERT_NE(action, nullptr);
        action->call(Nav<orbita::LoadLevel>(), nullptr);
        Frames(1);
        EXPECT_EQ(Scene(), c.scene);
    }
}

TEST_F(SceneFlowTest, LoadingShowsTheLoadingMark) {
    Start();
    EXPECT_EQ(engine->Find("Loading"), nullptr);
    Nav<orbita::LoadLevel>().Loading();
    EXPECT_NE(engine->Find("Loading"), nullptr);
}

TEST_F(SceneFlowTest, ThePrivacyPageGoesToTheBrowserOnlyAsAWebAddress) {
    // Only the first row reaches the browser. Text that looks like a command option, a file
    // address, an address with a space, a value that is not text, broken JSON and an empty file
    // must all leave it unused.
    struct Case {
        std::string links;
        std::optional<std::string> opened;
    } cases[] = {
        {R"({"privacyPolicy":"https://example.org/privacidad"})", "https://example.org/privacidad"},
        {R"({"privacyPolicy":"--help"})", std::nullopt},
        {R"({"privacyPolicy":"file:///etc/passwd"})", std::nullopt},
        {R"({"privacyPolicy":"https://a b"})", std::nullopt},
        {R"({"privacyPolicy":3})", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.links);
        assets.Write("links.json", c.links);
        browser.opened.clear();
        Start();
        Nav<orbita::Political>().PrivacyPolitic();
        if (c.opened) {
            EXPECT_EQ(browser.opened, std::vector<std::string>{*c.opened});
        } else {
            EXPECT_TRUE(browser.opened.empty());
        }
    }
}

TEST_F(SceneFlowTest, ALinksFileThatIsNoPlainFileIsAWarningNamingIt) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a folder", [](const auto& p) { std::filesystem::create_directories(p / "inside"); }},
        {"a fifo", [](const auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto links = assets.Path() / orbita::Political::LINKS_FILE;
        // The folder from the first case has to go, or mkfifo would fail on the existing path.
        // Opening a fifo to read normally blocks until a writer appears, so the kind of file
        // matters before it is opened.
        std::filesystem::remove_all(links);
        c.make(links);
        browser.opened.clear();
        Start();
        Nav<orbita::Political>().PrivacyPolitic();
        EXPECT_TRUE(browser.opened.empty());
        EXPECT_EQ(engine->GetLog().Entries().back().text, links.string() + ": not a plain file (" + c.what + ")");
    }
}

TEST_F(SceneFlowTest, WithoutABrowserThePrivacyButtonWritesALogLine) {
    assets.Write("links.json", R"({"privacyPolicy":"https://example.org/privacidad"})");
    Start();
    // Start registers the recorder, so it is taken away only afterwards. The line count taken next
    // shows that the log line came from the button and not from start-up.
    engine->SetService<engine::BrowserOpener>(nullptr);
    const std::size_t before = engine->GetLog().Entries().size();
    Nav<orbita::Political>().PrivacyPolitic();
    ASSERT_GT(engine->GetLog().Entries().size(), before);
    EXPECT_NE(engine->GetLog().Entries().back().text.find("https://example.org/privacidad"), std::string::npos);
}
