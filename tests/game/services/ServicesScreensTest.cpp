/*
 * Runs the achievements and leaderboard screens in the test engine and reads back the texts,
 * colours and objects a player would see. The fixture writes both screen templates and a scene
 * with the manager; Run starts an engine over a data folder that outlives it, and Open creates a
 * screen and runs the frame that fills it. Scores and unlocks come in through the manager, the
 * store or, in one case, a server client with recorded HTTP. Looking an object up by name doubles
 * as a visibility check, since a hidden one is found as null.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/LocalGameServices.h"
#include "engine/platform/RecordingHttpClient.h"
#include "engine/ui/Text.h"
#include "game/services/AchievementsWindow.h"
#include "game/services/GooglePlayGamesManager.h"
#include "game/services/LeaderboardWindow.h"
#include "game/services/ServicesServerClient.h"
#include "tests/support/GameFixture.h"

using orbita::AchievementsWindow;

class ServicesScreensTest : public GameFixture {
protected:
    // Thirteen rows and icons, one more than the twelve achievements, so that there is a surplus
    // row to hide. The name lists put a comma before each entry but the first; the objects begin
    // with one every time because Count stands before them in the children.
    void SetUp() override {
        GameFixture::SetUp();
        std::string rows, icons, objects;
        for (int i = 0; i < 13; ++i) {
            const std::string n = std::to_string(i);
            rows += std::string(i ? "," : "") + "\"Row" + n + "\"";
            icons += std::string(i ? "," : "") + "\"Icon" + n + "\"";
            objects += R"(,{"name":"Row)" + n + R"(","components":[{"type":"RectTransform"},{"type":"Text"}]},
                         {"name":"Icon)" +
                       n + R"(","components":[{"type":"RectTransform"},{"type":"Image"}]})";
        }
        assets.Write("templates/AchievementsScreen.json",
                     R"({"name":"AchievementsScreen","components":[{"type":"RectTransform"},
            {"type":"AchievementsWindow","rowTexts":[)" +
                         rows + "],\"rowIcons\":[" + icons + R"(],"countText":"Count"}],
            "children":[{"name":"Count","components":[{"type":"RectTransform"},{"type":"Text"}]})" +
                         objects + "]}");
        // Only two rows, so that a ranking of three has to choose whom to show. Status starts
        // inactive and is not found by name until the window turns it on.
        assets.Write("templates/LeaderboardScreen.json", R"({"name":"LeaderboardScreen","components":[
            {"type":"RectTransform"},{"type":"LeaderboardWindow","rowTexts":["B0","B1"],"emptyNote":"Empty",
             "totalText":"Total","statusText":"Status","ownColor":"#FFE27A"}],"children":[
            {"name":"B0","components":[{"type":"RectTransform"},{"type":"Text"}]},
            {"name":"B1","components":[{"type":"RectTransform"},{"type":"Text"}]},
            {"name":"Status","active":false,"components":[{"type":"RectTransform"},{"type":"Text","text":"Sin conexión"}]},
            {"name":"Empty","components":[{"type":"RectTransform"}]},
            {"name":"Total","components":[{"type":"RectTransform"},{"type":"Text"}]}]})");
        assets.Write("scenes/First.json", R"({"objects":[{"name":"Services","components":[
            {"type":"GooglePlayGamesManager"}]}]})");
    }
    // A fresh run on the data folder: the desktop's service, the manager signed in.
    void Run() {
        local = std::make_unique<engine::LocalGameServices>(data.Path(), storeLog, clock);
        MakeEngine();
        // One object under two types, the general client and the local service. Both are in place
        // before the scene with the manager is loaded.
        engine->SetService<engine::GameServicesClient>(local.get());
        engine->SetService<engine::LocalGameServices>(local.get());
        ASSERT_TRUE(engine->LoadSceneNow("First"));
        Frames(1);
    }
    engine::GameObject* Open(const char* screen) {
        engine::GameObject* o = engine->Instantiate(screen, {});
        Frames(1);
        return o;
    }
    // The named object must be active and carry a Text: Find gives null for a hidden one, and this
    // reads through the result.
    std::string TextOf(const std::string& name) { return engine->Find(name)->GetComponent<engine::Text>()->text; }

    // Kept for the whole test, so a second Run finds what the first one wrote.
    testing_support::TempDir data;
    std::unique_ptr<engine::LocalGameServices> local;
};

TEST_F(ServicesScreensTest, AFirstWinOf25000IsUnlockedOnTheScreenOfTheNextRun) {
    Run();
    // 25000 points pass the first step, 15.000, but not the second, whose icon must stay in the
    // locked colour. The frame and DeliverPending let the unlock finish before the run ends.
    orbita::GooglePlayGamesManager::Instance()->SelectAchievement(25000);
    Frames(1);
    local->DeliverPending();
    // The engine holds a plain pointer to the local service, which the next Run replaces, so the
    // engine has to go first.
    engine.reset();

    Run();
    Open("AchievementsScreen");
    EXPECT_EQ(TextOf("Count"), "1 de 12 logros");
    EXPECT_EQ(TextOf("Row0"), "Principiante  ·  15.000 puntos");
    EXPECT_EQ(TextOf("Row11"), "Maestría  ·  1.000.000 puntos");
    AchievementsWindow& window = *engine->Find("AchievementsScreen")->GetComponent<AchievementsWindow>();
    EXPECT_EQ(engine->Find("Icon0")->GetComponent<engine::Image>()->color, window.unlockedColor);
    EXPECT_EQ(engine->Find("Icon1")->GetComponent<engine::Image>()->color, window.lockedColor);
    EXPECT_EQ(engine->Find("Row12"), nullptr) << "a row beyond the ladder hides";
    window.Close();
    // The frame after Close lets the removal happen before the screen is looked up.
    Frames(1);
    EXPECT_EQ(engine->Find("AchievementsScreen"), nullptr);
}

TEST_F(ServicesScreensTest, TheLeaderboardListsTheBestScoresOrSaysThereAreNone) {
    Run();
    Open("LeaderboardScreen");
    EXPECT_NE(engine->Find("Empty"), nullptr) << "no score and no total";
    EXPECT_EQ(engine->Find("B0"), nullptr);
    Frames(1);
    engine->Destroy(engine->Find("LeaderboardScreen"));
    Frames(1);
    // The total comes from this key, with no single score listed yet: the rows stay empty while
    // the total line has something to say.
    store->SetInt("HighScore", 1234567);
    Open("LeaderboardScreen");
    EXPECT_EQ(engine->Find("Empty"), nullptr) << "\"none yet\" never stands under a total";
    EXPECT_EQ(TextOf("Total"), "Tu puntuación total: 1.234.567");

    orbita::GooglePlayGamesManager::Instance()->AddScoreToLeaderboard("total", 900);
    Frames(1);
    Open("LeaderboardScreen");
    EXPECT_EQ(TextOf("B0"), "1.  Tú  ·  900  (total)");
}

TEST_F(ServicesScreensTest, WithAServerTheLeaderboardShowsItsRankingAndOfflineTheLastOneSeen) {
    engine::RecordingHttpClient http;
    Run();
    // No level to deal: the screen's own requests only.
    orbita::ServicesServerClient server({.baseUrl = "http://127.0.0.1:8787", .isLevel = [](int) { return false; }},
                                        http, *store, storeLog);
    engine->SetService<orbita::ServicesServerClient>(&server);
    // The client is updated at the end of a frame, after the screen has had its turn. An answer is
    // therefore taken in one frame and drawn in the next, which is why Frames(2) follows each
    // answer.
    engine->AddEndOfFrameHook([&server] { server.Update(STEP); });

    Open("LeaderboardScreen");
    ASSERT_EQ(http.Waiting().size(), 1u) << "opening the screen asks afresh";
    EXPECT_EQ(engine->Find("B0"), nullptr);
    EXPECT_EQ(engine->Find("Empty"), nullptr) << "nothing is said before the server has answered";
    // Two rows: the player, third, takes the last one.
    http.Answer(200, R"({"entries":[{"rank":1,"name":"Lucía","score":1234567},{"rank":2,"name":"Iñaki","score":900},
                                    {"rank":3,"name":"Piloto 4821","score":800}],
                         "me":{"rank":3,"name":"Piloto 4821","score":800}})");
    Frames(2);
    // The rows show ranks 1 and 3: Iñaki's second place is the line given up for the player's own.
    EXPECT_EQ(TextOf("B0"), "1. Lucía · 1.234.567");
    EXPECT_EQ(TextOf("B1"), "3. Piloto 4821 · 800");
    auto* window = engine->Find("LeaderboardScreen")->GetComponent<orbita::LeaderboardWindow>();
    EXPECT_EQ(engine->Find("B1")->GetComponent<engine::Text>()->color, window->ownColor);
    EXPECT_NE(engine->Find("B0")->GetComponent<engine::Text>()->color, window->ownColor);
    EXPECT_EQ(TextOf("Total"), "Tu puesto: 3  ·  800 verificados");
    EXPECT_EQ(engine->Find("Status"), nullptr);
    window->Close();
    Frames(1);

    Open("LeaderboardScreen");
    // Status 0 is how the recording client plays a server that cannot be reached. This screen is a
    // new one, so its rows can only come from what the server client kept.
    http.Answer(0);
    Frames(2);
    EXPECT_EQ(TextOf("Status"), "Sin conexión");
    EXPECT_EQ(TextOf("B0"), "1. Lucía · 1.234.567") << "the last ranking seen";
    EXPECT_EQ(engine->Find("Empty"), nullptr);
    // The engine's service pointer and its frame hook refer to the local client, so the engine
    // must end before that client leaves scope.
    engine.reset();
}

TEST(AchievementsWindowTest, NumbersAreGroupedTheSpanishWay) {
    // 999 and 1000 lie on either side of the first dot. INT64_MIN has no positive counterpart in
    // 64 bits, so a version that negated the number first would overflow on it.
    const std::pair<long long, const char*> cases[] = {{0, "0"},
                                                       {999, "999"},
                                                       {1000, "1.000"},
                                                       {15000, "15.000"},
                                                       {1000000, "1.000.000"},
                                                       {-40000, "-40.000"},
                                                       {INT64_MIN, "-9.223.372.036.854.775.808"}};
    for (auto [n, text] : cases) EXPECT_EQ(AchievementsWindow::Grouped(n), text) << n;
}
