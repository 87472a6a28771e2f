// Set-up and fill: tiles from the layout, the camera fit, the random fill without ready-made
// matches, collectibles in the top row, and the fill from a list.

#include <algorithm>

#include "engine/data/AssetLibrary.h"
#include "engine/core/Camera.h"
#include "tests/game/board/BoardFixture.h"

using namespace orbita;

// Builds boards from scene data or letter rows, runs the set-up or a fill, and compares the grid,
// the scene's objects and the log with worked-out results. Redraws are counted through the
// destroyed pieces they leave behind, which stay in the scene until the frame ends, so those
// counts are taken before any further frame runs. Tests that lay out their own pieces call only
// the tile set-up first and then fill the gaps, while the others run the whole set-up.
class BoardFillTest : public BoardFixture {
protected:
    int CountObjectsWith(bool destroyed, bool (*has)(const engine::GameObject&)) const {
        int n = 0;
        // Destroyed objects are still listed until the frame ends, so the flag chooses between
        // what was thrown away and what remains.
        for (const auto& o : engine->ActiveScene().Objects()) n += o->IsDestroyed() == destroyed && has(*o) ? 1 : 0;
        return n;
    }
    static bool IsPiece(const engine::GameObject& o) { return o.GetComponent<GamePiece>() != nullptr; }
    static bool IsTile(const engine::GameObject& o) { return o.GetComponent<Tile>() != nullptr; }
    static bool IsCollectible(const engine::GameObject& o) { return o.GetComponent<Collectible>() != nullptr; }

    // No cell of a normal piece completes three to its left or below.
    void ExpectNoRunCompletedLeftOrBelow(const std::string& what) const {
        for (int x = 0; x < board->width; ++x) {
            // Cells without a piece, such as obstacles, are asked as well and must answer false.
            for (int y = 0; y < board->height; ++y) EXPECT_FALSE(board->HasMatchOnFill(x, y, 3)) << what << " at " << x << "," << y;
        }
    }
};

TEST_F(BoardFillTest, TilesComeFromTheLayoutAndEveryOtherCellGetsANormalTile) {
    // Five entries: two share (1,1), one lies off the board at x 9, one names no template, and one
    // is a plain obstacle whose z of 5 must reach its position.
    MakeBoard(4, 3, R"(,"startingTiles":[{"template":"Obstacle","x":1,"y":1,"z":2},{"template":"Breakable2","x":1,"y":1},
        {"template":"Obstacle","x":9,"y":0},{"x":2,"y":2},{"template":"Obstacle","x":3,"y":0,"z":5}])");
    board->SetupBoard();
    EXPECT_EQ(CountObjectsWith(false, IsTile), 4 * 3 + 1) << "one per cell, plus the replaced entry; none outside";
    const Tile* later = board->TileAt(1, 1);
    EXPECT_EQ(later->tileType, TileType::Breakable) << "the later entry is the cell's tile";
    // The template starts with s0; breakableValue 2 picks the entry at index 2 of its
    // breakableSprites.
    EXPECT_EQ(later->GetSpriteRenderer()->sprite, engine->Assets().FindSprite("s2")) << "sprite for value 2";
    const Tile* obstacle = board->TileAt(3, 0);
    EXPECT_EQ(obstacle->GetGameObject().Name(), "Tile (3,0)");
    EXPECT_EQ(obstacle->GetGameObject().GetTransform().Position(), (engine::Vec3{3, 0, 5}));
    EXPECT_EQ(obstacle->GetBoard(), board);
    EXPECT_EQ(board->TileAt(2, 2)->tileType, TileType::Normal) << "an entry without a template is skipped";
    EXPECT_EQ(board->TileAt(2, 2)->GetGameObject().GetTransform().Position(), (engine::Vec3{2, 2, 0}));
    EXPECT_EQ(&board->TileAt(2, 2)->GetGameObject().GetTransform().Parent()->GetGameObject(), &board->GetGameObject());
    for (int x = 0; x < 4; ++x) {
        // Comparing the two conditions checks both directions: the obstacle's cell must be empty,
        // and each other cell must hold a piece.
        for (int y = 0; y < 3; ++y) EXPECT_EQ(board->PieceAt(x, y) == nullptr, x == 3 && y == 0) << x << "," << y;
    }
}

TEST_F(BoardFillTest, WithOneKindEveryRunCellKeepsItsHundredAndFirstDraw) {
    MakeBoard(5, 4, "", "A");
    board->SetupBoard();
    // Runs of three to the left need x >= 2, below y >= 2: 20 cells less the 2 x 2 corner.
    const int runCells = 5 * 4 - 2 * 2;
    // Each of the 16 run cells draws once and redraws 100 times, as A is the only kind and
    // completes a run every time. The 101st piece stays, which leaves 1600 destroyed ones.
    EXPECT_EQ(CountObjectsWith(true, IsPiece), runCells * 100) << "100 redraws each, destroyed at the frame's end";
    EXPECT_EQ(CountObjectsWith(false, IsPiece), 5 * 4);
    EXPECT_FALSE(board->FindAllMatches().empty()) << "the board starts with matches";
    Frames(1);
    // The frame has removed the destroyed pieces; what is left is the camera, the board, 20 tiles
    // and 20 pieces, 42 in all.
    EXPECT_EQ(static_cast<int>(engine->ActiveScene().Objects().size()), 2 + 5 * 4 + 5 * 4);
}

TEST_F(BoardFillTest, FilledBoardsCompleteNoRunToTheLeftOrBelow) {
    struct Case {
        int w, h;
        const char* kinds;
        std::uint64_t seed;
    };
    // Three kinds are the fewest that can work: the pair to the left rules out at most one kind
    // and the pair below at most one more, so a third is still free for the cell.
    const Case cases[] = {{9, 9, "ABCDEF", 1}, {9, 9, "ABC", 2}, {16, 5, "ABCD", 3}, {4, 12, "ABC", 4}};
    for (const Case& c : cases) {
        MakeBoard(c.w, c.h, R"(,"startingTiles":[{"template":"Obstacle","x":1,"y":1},{"template":"Obstacle","x":2,"y":3}])",
                  c.kinds);
        // MakeBoard builds a new engine, so the seed has to be set after it, and before SetupBoard
        // makes its draws.
        engine->GetRandom().Seed(c.seed);
        board->SetupBoard();
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.kinds;
        ExpectNoRunCompletedLeftOrBelow(what);
        EXPECT_EQ(board->PieceAt(1, 1), nullptr) << what;
        EXPECT_EQ(board->PieceAt(2, 3), nullptr) << what;
    }
}

TEST_F(BoardFillTest, WithTwoKindsACellBetweenTwoPairsKeepsItsLastDrawAndAMatch) {
    MakeBoard(4, 4, "", "AB");
    board->SetupTiles();
    // The gap is at (2,2), with A A to its left and B B below it. Either kind completes a run, so
    // the redraws are used up whatever comes.
    Lay({"CDEC",
         "AA.D",
         "DEBC",
         "ECBD"});
    board->FillBoard(0, 0);
    EXPECT_EQ(CountObjectsWith(true, IsPiece), 100);
    EXPECT_TRUE(board->HasMatchOnFill(2, 2, 3));
}

TEST_F(BoardFillTest, ARefillLeavesMatchesToTheRightAndAboveForTheCascade) {
    MakeBoard(5, 1, "", "A");
    board->SetupTiles();
    Lay({".AA.C"});
    board->FillBoard(0, 0);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"AAAAC"})) << "x 0 looks only left; x 3 keeps its 101st draw";
    // All hundred come from x 3, which has A A to its left. The cell at x 0 keeps its first draw
    // although it completes A A A to the right.
    EXPECT_EQ(CountObjectsWith(true, IsPiece), 100);
}

TEST_F(BoardFillTest, CollectiblesOnlyInTheTopRowAndNeverAboveTheMaximum) {
    MakeBoard(6, 4, R"(,"chanceForCollectible":1.0,"maxCollectibles":2,"collectibleTemplates":["Keeper","Gem"])");
    board->SetupBoard();
    EXPECT_EQ(board->collectibleCount, 2);
    // With a chance of 1 each top-row cell would take a collectible, so only the maximum of 2
    // stops the third.
    EXPECT_EQ(CellsOf(board->FindAllCollectibles()), (Cells{{0, 3}, {1, 3}})) << "the first top-row cells, x outer";

    board->ClearPieceAt(4, 3);
    board->ClearPieceAt(5, 3);
    board->FillBoard(0, 0);
    EXPECT_EQ(board->FindAllCollectibles().size(), 2u) << "the fill's own count is at the maximum";
    board->collectibleCount = 0;  // as when the cascade collects them
    board->ClearPieceAt(5, 3);
    board->ClearPieceAt(2, 1);
    board->FillBoard(0, 0);
    // The limit compares the count, not the pieces on the board: after the reset to 0 the cell
    // (5,3) gets a third collectible although two are still standing.
    EXPECT_EQ(CellsOf(board->FindCollectiblesAt(3, false)), (Cells{{0, 3}, {1, 3}, {5, 3}}));
    EXPECT_TRUE(board->FindCollectiblesAt(1, false).empty()) << "never below the top row";
    EXPECT_EQ(board->collectibleCount, 1);
}

TEST_F(BoardFillTest, LayoutCollectiblesCountTowardTheMaximum) {
    MakeBoard(6, 4, R"(,"chanceForCollectible":1.0,"maxCollectibles":2,"collectibleTemplates":["Gem"],
        "startingGamePieces":[{"template":"Keeper","x":2,"y":1}])");
    board->SetupBoard();
    EXPECT_EQ(board->collectibleCount, 2);
    // The Keeper from the layout makes the count 1, which leaves room for one more in the top row.
    // The list goes by rows from the bottom, so (2,1) comes before (0,3).
    EXPECT_EQ(CellsOf(board->FindAllCollectibles()), (Cells{{2, 1}, {0, 3}}));
}

TEST_F(BoardFillTest, TheCollectibleDrawIsMadeOnEveryTopRowCellWhateverTheOtherConditions) {
    const char* configs[] = {
        R"(,"chanceForCollectible":0.0,"collectibleTemplates":["Gem"])",
        R"(,"chanceForCollectible":1.0)",
        R"(,"chanceForCollectible":1.0,"maxCollectibles":0,"collectibleTemplates":["Gem"])",
    };
    std::vector<std::vector<std::string>> boards;
    for (const char* config : configs) {
        // Each config blocks collectibles in another way: by chance, by having no templates, by a
        // maximum of 0. The boards match only if each run starts from the same random state and
        // uses up the same number of draws; a draw skipped on one top-row cell would shift the
        // ones after it.
        MakeBoard(7, 7, config);
        board->SetupBoard();
        EXPECT_TRUE(board->FindAllCollectibles().empty()) << config;
        boards.push_back(Kinds());
    }
    EXPECT_EQ(boards[0], boards[1]);
    EXPECT_EQ(boards[0], boards[2]);
}

TEST_F(BoardFillTest, CameraFitsTheBoardWithItsBorder) {
    struct Case {
        int w, h, border;
        engine::Vec3 position;
        float size;
    };
    // The centre is ((w - 1) / 2, (h - 1) / 2), and the size is the larger of h / 2 + border and
    // (w / 2 + border) / aspect, with an aspect of 540 / 960. For 9 x 9 the width decides, 5.5 /
    // 0.5625 against 5.5; for 6 x 12 the height does, 6 against about 5.33.
    const Case cases[] = {
        {9, 9, 1, {4, 4, -10}, 5.5f / (540.0f / 960.0f)},
        {6, 12, 0, {2.5f, 5.5f, -10}, 6},
        {0, 5, 2, {-0.5f, 2, -10}, 4.5f},
    };
    for (const Case& c : cases) {
        MakeBoard(c.w, c.h, R"(,"borderSize":)" + std::to_string(c.border));
        board->SetupBoard();
        const engine::Camera* camera = engine->MainCamera();
        EXPECT_EQ(camera->GetGameObject().GetTransform().Position(), c.position) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(camera->orthographicSize, c.size) << c.w << "x" << c.h;
    }
    // The loop leaves the last case's board in place, the one of width 0.
    EXPECT_EQ(CountObjectsWith(false, IsTile) + CountObjectsWith(false, IsPiece), 0) << "a board of width 0 is empty";
}

TEST_F(BoardFillTest, StartingPiecesDropInAndOneOutsideStaysWhereItWasMade) {
    MakeBoard(4, 4);
    // Scene data refuses a piece off the board; set in code, the board copes with it.
    board->startingGamePieces = {{{"Gem"}, 7, 1, 3}, {{"B"}, 2, 0, 3}};
    board->SetupBoard();
    const GamePiece* inside = board->PieceAt(2, 0);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->matchValue, MatchValue::B);
    const engine::Vec3 from = inside->GetGameObject().GetTransform().Position();
    EXPECT_NEAR(from.y, 10, 0.01) << "fillYOffset rows up, one glide step down already";
    EXPECT_LT(from.y, 10);
    // No collectible templates are configured, so the Gem from the layout is the only collectible
    // in the scene.
    const auto outside = std::find_if(engine->ActiveScene().Objects().begin(), engine->ActiveScene().Objects().end(),
                                      [](const std::unique_ptr<engine::GameObject>& o) { return o->GetComponent<Collectible>() != nullptr; });
    ASSERT_NE(outside, engine->ActiveScene().Objects().end());
    // The entry's z of 3 is not used: this piece stays at z 0, and the one inside comes to rest at
    // z 0 too.
    EXPECT_EQ((*outside)->GetTransform().Position(), (engine::Vec3{7, 1, 0}));
    EXPECT_EQ((*outside)->GetTransform().Parent(), nullptr);
    // A collectible that never entered the grid must not use up the maximum.
    EXPECT_EQ(board->collectibleCount, 0);
    Frames(31);
    EXPECT_EQ(inside->GetGameObject().GetTransform().Position(), (engine::Vec3{2, 0, 0}));
    EXPECT_FALSE(inside->IsMoving());
}

TEST_F(BoardFillTest, PlacingWithoutAPieceWarnsAndOutsideTheGridOnlyMovesIt) {
    MakeBoard(3, 3);
    board->PlaceGamePiece(nullptr, 1, 1);
    ASSERT_FALSE(engine->GetLog().Entries().empty());
    EXPECT_EQ(engine->GetLog().Entries().back().text, "BOARD:  Invalid GamePiece!");
    EXPECT_EQ(engine->GetLog().Entries().back().level, engine::LogEntry::Level::Warning);
    GamePiece* p = NewPiece(MatchValue::C);
    board->PlaceGamePiece(p, -1, 4);
    // The piece takes the coordinates it was given even though no cell matches them.
    EXPECT_EQ(p->xIndex, -1);
    EXPECT_EQ(p->yIndex, 4);
    EXPECT_EQ(p->GetGameObject().GetTransform().Position(), (engine::Vec3{-1, 4, 0}));
    for (int x = 0; x < 3; ++x) {
        // The board was never filled, so a piece in any cell could only have come from the two
        // calls above.
        for (int y = 0; y < 3; ++y) EXPECT_EQ(board->PieceAt(x, y), nullptr);
    }
}

TEST_F(BoardFillTest, AnEmptyTemplateEntryIsReportedAndLeavesTheCellEmpty) {
    MakeBoard(2, 1, "", "0");
    board->SetupBoard();
    // The index is the place in the template list; with a single entry it can only be 0.
    EXPECT_TRUE(engine->GetLog().Contains("ERROR:  BOARD.GetRandomObject at index 0does not contain a valid object"));
    EXPECT_EQ(board->PieceAt(0, 0), nullptr);
    EXPECT_EQ(board->PieceAt(1, 0), nullptr);
}

TEST_F(BoardFillTest, FillFromListTakesPiecesInQueueOrderAndRequeuesARunCompleter) {
    MakeBoard(6, 1, R"(,"startingTiles":[{"template":"Obstacle","x":4,"y":0}])");
    board->SetupTiles();
    PieceList pieces;
    // These pieces are made but not placed, so the grid is empty when the list fill starts.
    for (char k : std::string("AAABC")) pieces.push_back(NewPiece(KindOf(k)));
    board->FillBoardFromList(pieces);
    // A and A go to x 0 and 1. The third A would complete a run at x 2, so it moves behind C and B
    // takes the cell; C follows at x 3, x 4 is the obstacle, and the A ends at x 5.
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"AABC.A"})) << "the third A goes back to the end; the obstacle is passed";
    // B stands in the cell at x 2 but still records x 0, so a caller has to move the pieces to
    // their cells afterwards.
    EXPECT_EQ(pieces[3]->xIndex, 0) << "only the grid changes";
}

TEST_F(BoardFillTest, BadLayoutDataNamesTheEntryAndTheMember) {
    struct Case {
        const char* entry;
        const char* error;
    };
    const Case cases[] = {
        {R"({"template":"Tile","w":1})", "item 0: unknown member \"w\""},
        {R"({"template":"Tile","x":1.5})", "item 0: x: expected an integer"},
        {R"({"template":"Nowhere"})", "item 0: template: unknown template \"Nowhere\""},
        {R"(["Tile",1,2])", "item 0: expected {\"template\""},
    };
    for (const Case& c : cases) {
        // The scene is written by hand because MakeBoard expects the load to succeed.
        assets.Write("scenes/First.json", std::string(R"({"objects":[{"name":"Board","components":[{"type":"Board",
            "startingTiles":[)") + c.entry + "]}]}]}");
        MakeEngine();
        EXPECT_FALSE(engine->LoadSceneNow("First")) << c.entry;
        const std::string& line = engine->GetLog().Entries().back().text;
        // Only parts of the line are looked for, the field here and the entry with its member
        // below, so the wording around them may change.
        EXPECT_NE(line.find("field \"startingTiles\""), std::string::npos) << line;
        EXPECT_NE(line.find(c.error), std::string::npos) << line;
    }
}
