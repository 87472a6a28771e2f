#pragma once
// A 5 × 5 board with the three booster icons of a level HUD along the bottom of the screen, each
// with its count text, its shop button, a shared instructions text and a shared mark of the
// targeted tile. Drags go through the engine's pointer, as a finger's would.

#include <optional>
#include <string>

#include "engine/core/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/boosters/Booster.h"
#include "tests/game/board/BoardFixture.h"

class BoosterFixture : public BoardFixture {
protected:
    static constexpr int SIZE = 5;

    // The store exists from the start, so a test can seed uses and coins first.
    void SetUp() override {
        BoardFixture::SetUp();
        store = engine::SettingsStore::OpenInMemory(storeLog);
    }

    // The board laid with the filler (no matches), then the icons; their scene start runs.
    void MakeLevel() {
        MakeBoard(SIZE, SIZE);
        board->SetupTiles();
        board->SetupCamera();
        Lay(ShapeRows(SIZE, SIZE));
        instructions = MakeText("Instructions", {0, 300});
        mark = engine->CreateObject("TargetMark");
        mark->AddComponent<engine::RectTransform>()->sizeDelta = {10, 10};
        mark->AddComponent<engine::Image>()->raycastTarget = false;
        mark->SetActive(false);
        one = MakeBooster("BoosterOne", "RemoveOneGamePiece", -150, "quita una pieza");
        two = MakeBooster("BoosterTwo", "AddTime", 0, "suma tiempo");
        three = MakeBooster("BoosterThree", "DropColorBomb", 150, "bomba de color");
        Frames(1);
    }

    orbita::Booster* MakeBooster(const std::string& name, const std::string& effect, float x, const std::string& hint) {
        engine::GameObject* icon = engine->CreateObject(name);
        auto* rect = icon->AddComponent<engine::RectTransform>();
        rect->anchoredPosition = {x, -400};
        rect->sizeDelta = {100, 100};
        icon->AddComponent<engine::Image>();
        auto* booster = icon->AddComponent<orbita::Booster>();
        booster->boostEvent.push_back({engine::Ref<engine::GameObject>(icon), "Booster", effect, {}});
        booster->instructions = hint;
        booster->instructionsText = instructions;
        booster->targetMark = mark;
        booster->boosterHandCantText = MakeText(name + "CountOne", {x, -340});
        booster->boosterTimeCantText = MakeText(name + "CountTwo", {x, -340});
        booster->boosterrayCantText = MakeText(name + "CountThree", {x, -340});
        booster->buttonShopArmor = engine->CreateObject(name + "ShopOne");
        booster->buttonShopMove = engine->CreateObject(name + "ShopTwo");
        booster->buttonShopColorBoom = engine->CreateObject(name + "ShopThree");
        return booster;
    }
    engine::Text* MakeText(const std::string& name, engine::Vec2 at) {
        engine::GameObject* o = engine->CreateObject(name);
        o->AddComponent<engine::RectTransform>()->anchoredPosition = at;
        return o->AddComponent<engine::Text>();
    }

    static engine::InputEvent Pointer(engine::PointerEvent::Type type, engine::Vec2 screen) {
        engine::InputEvent e;
        e.pointer.type = type;
        e.pointer.screen = screen;
        return e;
    }
    static engine::Vec2 Centre(const orbita::Booster* b) {
        return b->GetGameObject().GetComponent<engine::RectTransform>()->ScreenCentre();
    }
    engine::Vec2 CellOnScreen(int x, int y) const {
        return engine->MainCamera()->WorldToScreen({static_cast<float>(x), static_cast<float>(y), 0});
    }
    // Press on the icon, move to `to` in two steps (the icon's centre is read in between) and
    // release there, one frame each; `whileHeld` runs before the release.
    template <class F>
    void DragTo(const orbita::Booster* b, engine::Vec2 to, F whileHeld) {
        const engine::Vec2 from = Centre(b);
        engine->GetInput().Queue(Pointer(engine::PointerEvent::Type::Down, from));
        Frames(1);
        engine->GetInput().Queue(Pointer(engine::PointerEvent::Type::Move, to));
        Frames(1);
        whileHeld();
        engine->GetInput().Queue(Pointer(engine::PointerEvent::Type::Up, to));
        Frames(1);
    }
    void DragTo(const orbita::Booster* b, engine::Vec2 to) {
        DragTo(b, to, [] {});
    }
    void DragOnto(const orbita::Booster* b, int x, int y) { DragTo(b, CellOnScreen(x, y)); }

    std::string Count(const std::string& name) const {
        return engine->Find(name) ? engine->Find(name)->GetComponent<engine::Text>()->GetText() : "(hidden)";
    }
    bool Shown(const std::string& name) const { return engine->Find(name) != nullptr; }
    static bool IsWhite(const orbita::Booster* b) {
        return b->GetGameObject().GetComponent<engine::Image>()->color.r == 1.0f;
    }
    static bool IsGrey(const orbita::Booster* b) {
        return b->GetGameObject().GetComponent<engine::Image>()->color.r == 0.5f;
    }

    engine::Text* instructions = nullptr;
    engine::GameObject* mark = nullptr;
    orbita::Booster* one = nullptr;
    orbita::Booster* two = nullptr;
    orbita::Booster* three = nullptr;
};
