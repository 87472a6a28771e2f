#!/usr/bin/env python3
"""Writes the route scenes: the start screen, the menu, the credits, the verbs world, the two level
maps, the rocket template and the game-services screens. The maps have 25 stops each along a
winding path, so they are laid out here rather than by hand.

    tools/scenes/route_scenes.py            # rewrites the files under assets/
"""

import json
import math
import random
from pathlib import Path

ASSETS = Path(__file__).resolve().parents[2] / "assets"
SCREEN_W, SCREEN_H = 540, 960
HEADER_H = 112

# Map layout: level n sits at LEVEL_Y0 + (n - first) * LEVEL_STEP above the content's bottom.
LEVEL_Y0 = 190
LEVEL_STEP = 165
TOP_MARGIN = 330
NODE = 92

# ---------------------------------------------------------------------------------------------
# Scene-data helpers


def rt(anchor=(0.5, 0.5), pos=(0, 0), size=(0, 0), anchor_max=None, pivot=None, cover_insets=False):
    c = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        c["pivot"] = list(pivot)
    if cover_insets:
        c["coverInsets"] = True
    return c


def stretch():
    return rt((0, 0), (0, 0), (0, 0), (1, 1))


def image(sprite=None, color=None, raycast=None):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = sprite
    if color:
        c["color"] = color
    if raycast is not None:
        c["raycastTarget"] = raycast
    return c


def text(value, size=24, bold=False, color=None, align=None):
    c = {"type": "Text", "text": value, "fontSize": size, "raycastTarget": False}
    if bold:
        c["bold"] = True
    if color:
        c["color"] = color
    if align:
        c["alignment"] = align
    return c


def call(target, component, action, arg=None):
    c = {"target": target, "component": component, "action": action}
    if arg is not None:
        c["arg"] = arg
    return c


def button(*calls):
    return {"type": "Button", "onClick": list(calls)}


def obj(name, components=(), children=(), active=None, rotation=None, template=None, oid=None):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if template:
        o["template"] = template
    if active is not None:
        o["active"] = active
    if rotation is not None:
        o["rotation"] = rotation
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def label(name, value, font=24, bold=False, color=None, align=None, **place):
    return obj(name, [rt(**place) if place else stretch(), text(value, font, bold, color, align)])


def camera():
    o = obj("Main Camera", [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#070A1E"}])
    o["tag"] = "MainCamera"
    o["position"] = [0, 0, -10]
    return o


def sound_manager():
    return obj("SoundManager", [{"type": "SoundManager", "musicClips": ["music1"]}])


def services_manager():
    return obj("GooglePlayGamesManager", [{"type": "GooglePlayGamesManager"}])


def pill_button(name, caption, calls, pos, size=(300, 74), anchor=(0.5, 1), sprite="menu_button", font=30,
                oid=None, hit_h=None):
    """A pill with its caption. With `hit_h`, a clear area that tall takes the finger, so a stack
    of pills stays airy and each is still a phone's 44 CSS px high (66 here) to tap."""
    if hit_h is None:
        return obj(name, [rt(anchor, pos, size), image(sprite), button(*calls)],
                   [label(name + "Text", caption, font, bold=True)], oid=oid)
    return obj(name, [rt(anchor, pos, (size[0], hit_h)), image(color=[1, 1, 1, 0]), button(*calls)],
               [obj(name + "Pill", [rt(size=size), image(sprite)]),
                label(name + "Text", caption, font, bold=True, size=size)], oid=oid)


def round_button(name, caption, calls, pos, anchor=(0, 1), size=70, font=36):
    return obj(name, [rt(anchor, pos, (size, size)), image("map_round_button"), button(*calls)],
               [label(name + "Text", caption, font, bold=True)])


# A window's close button: the platform's way back closes the window before the screen beneath
# hears of it (`priority` above the screen's own 0; one more for a window opened over another).
def closes_on_back(button_obj, priority=1):
    button_obj["components"].append({"type": "BackHandler", "priority": priority})
    return button_obj


# A screen's "‹": the platform's way back (a phone's back button, Escape) taps it too.
def back_button(name, calls, pos):
    button_obj = round_button(name, "‹", calls, pos)
    button_obj["components"].append({"type": "BackHandler"})
    return button_obj


def switch_row(name, caption, y, on_calls, off_calls):
    """A settings row: its caption, and a switch that reads "Sí" while on and "No" while off (the
    sound manager shows the "No" button over the "Sí" one while the sound is off)."""
    def toggle(button_name, sprite, word, calls, active=None):
        return obj(button_name, [rt((0.5, 0.5), (100, 0), (120, 68)), image(sprite), button(*calls)],
                   [label(button_name + "Text", word, 26, True)], active=active)
    return obj(name + "Row", [rt((0.5, 1), (0, y), (340, 70))], [
        label(name + "RowLabel", caption, 28, True, align="Left", anchor=(0.5, 0.5), pos=(-60, 0), size=(200, 44)),
        toggle(name + "RowOn", "toggle_on", "Sí", on_calls),
        toggle(name + "OffButton", "toggle_off", "No", off_calls, active=False),
    ])


def start_link(button_obj):
    button_obj["components"].append({"type": "SceneLink", "sceneName": "Start"})
    return button_obj


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


# ---------------------------------------------------------------------------------------------
# Backdrops


def sky(rng, width, height, count, name="Sky"):
    """UI stars scattered over a rectangle anchored at the bottom-left of its parent."""
    stars = []
    for i in range(count):
        x, y = rng.uniform(8, width - 8), rng.uniform(8, height - 8)
        big = rng.random() < 0.12
        s = rng.uniform(10, 16) if big else rng.uniform(3, 6)
        alpha = rng.uniform(0.35, 0.95)
        sprite = "star_bright" if big else "star_dot"
        stars.append(obj("Star", [rt((0, 0), (round(x, 1), round(y, 1)), (round(s, 1), round(s, 1))),
                                  image(sprite, [1, 1, 1, round(alpha, 2)], raycast=False)]))
    return stars


def nebulae(rng, width, height, count):
    blobs = []
    for i in range(count):
        x, y = rng.uniform(0, width), rng.uniform(0, height)
        s = rng.uniform(260, 420)
        sprite = "map_nebula_pink" if i % 2 else "map_nebula_blue"
        blobs.append(obj("Nebula", [rt((0, 0), (round(x), round(y)), (round(s), round(s * 0.8))),
                                    image(sprite, raycast=False)]))
    return blobs


def planet(name, pos, size, sprite="planet", ring=False, tint=None):
    children = []
    if ring:
        children.append(obj(name + "Ring", [rt((0.5, 0.5), (0, 0), (size * 1.55, size * 0.5)),
                                            image("planet_ring", raycast=False)], rotation=14))
    return obj(name, [rt((0, 0), pos, (size, size)), image(sprite, tint, raycast=False)], children)


def screen_backdrop(seed, planet_at=(430, 120), planet_size=230, moon_at=(90, 300)):
    rng = random.Random(seed)
    items = nebulae(rng, SCREEN_W, SCREEN_H, 3) + sky(rng, SCREEN_W, SCREEN_H, 70)
    items.append(planet("Planet", planet_at, planet_size, ring=True))
    items.append(planet("Moon", moon_at, 70, "moon"))
    return obj("Backdrop", [stretch()], items)


# ---------------------------------------------------------------------------------------------
# The rocket


def rocket_template():
    parts = [
        obj("Flame", [rt((0.5, 0), (0, -14), (22, 30)), image("rocket_flame", raycast=False)], rotation=180),
        obj("FlameCore", [rt((0.5, 0), (0, -8), (12, 18)), image("rocket_flame_core", raycast=False)],
            rotation=180),
        obj("FinLeft", [rt((0.5, 0), (-15, 10), (20, 24)), image("rocket_fin", raycast=False)], rotation=20),
        obj("FinRight", [rt((0.5, 0), (15, 10), (20, 24)), image("rocket_fin", raycast=False)], rotation=-20),
        obj("Body", [rt((0.5, 0.5), (0, -2), (26, 44)), image("rocket_body", raycast=False)]),
        obj("Nose", [rt((0.5, 1), (0, -4), (26, 20)), image("rocket_nose", raycast=False)]),
        obj("Window", [rt((0.5, 0.5), (0, 2), (14, 14)), image("rocket_window", raycast=False)]),
    ]
    return obj("MapRocket", [rt((0, 0), (0, 0), (44, 70))], parts)


def rocket_trace_template():
    """The copy the rocket leaves at the stop it flies from: faint, so that it reads as the trace
    of where the rocket was and not as a second rocket."""
    trace = rocket_template()
    trace["components"].append({"type": "CanvasGroup", "alpha": 0.3, "blocksRaycasts": False})
    return trace


# ---------------------------------------------------------------------------------------------
# Level maps


def level_xy(n, first):
    i = n - first
    x = SCREEN_W / 2 + 150 * math.sin(i * 0.82 + (0.6 if first > 1 else 0))
    return round(x, 1), LEVEL_Y0 + i * LEVEL_STEP


def waypoint_xy(n, first):
    x, y = level_xy(n, first)
    # The rocket waits beside the stop, on the side facing the middle of the screen.
    side = 1 if x < SCREEN_W / 2 else -1
    return round(x + side * 70, 1), y + 18


def stars_mark(n, count):
    stars = []
    for i in range(3):
        lit = i < count
        dx = (i - 1) * 30
        dy = 8 if i == 1 else 0
        stars.append(obj("Star", [rt((0.5, 0), (dx, dy), (30, 30)),
                                  image("map_star", "#FFD23D" if lit else "#FFFFFF40", raycast=False)]))
    return stars


def level_stop(n, first, playable):
    x, y = level_xy(n, first)
    name = f"Level{n}"
    open_button = obj(f"Open{n}", [rt((0.5, 0.5), (0, 0), (NODE, NODE)), image(None, "#00000000"),
                                   button(call(name, "LevelsMaps", "LoadLevel"))],
                      [obj(f"Halo{n}", [rt((0.5, 0.5), (0, 0), (NODE + 44, NODE + 44)),
                                        image("map_halo", raycast=False)]),
                       obj(f"Face{n}", [rt((0.5, 0.5), (0, 0), (NODE, NODE)), image("map_node", raycast=False)]),
                       label(f"OpenNumber{n}", str(n), 36, True, "#FFFFFF")])
    locked = obj(f"Locked{n}", [rt((0.5, 0.5), (0, 0), (NODE, NODE)), image("map_node_locked")], [
        label(f"LockedNumber{n}", str(n), 30, True, "#6F78B8", pos=(0, 14), size=(NODE, 40)),
        obj(f"LockShackle{n}", [rt((0.5, 0.5), (0, -12), (22, 22)), image("map_lock_shackle", raycast=False)]),
        obj(f"LockBody{n}", [rt((0.5, 0.5), (0, -22), (26, 20)), image("map_lock_body", raycast=False)]),
    ])
    marks = [obj(f"Stars{n}_{k}", [rt((0.5, 0.5), (0, NODE / 2 + 26), (100, 40))], stars_mark(n, k), active=False)
             for k in (1, 2, 3)]
    panel = obj(f"Score{n}", [rt((0.5, 0.5), (0, -NODE / 2 - 16), (112, 32)), image("map_panel", raycast=False)],
                [label(f"ScoreText{n}", "", 19, True, "#FFE27A")], active=False)
    component = {"type": "LevelsMaps", "idButton": n, "ButtonBlock": f"Locked{n}", "ButtonDesblock": f"Open{n}",
                 "Star1": f"Stars{n}_1", "Star2": f"Stars{n}_2", "Star3": f"Stars{n}_3",
                 "ScoreLevel": f"Score{n}", "ScoreLevelText": f"ScoreText{n}",
                 "wayPointLevelActual": f"WayPoint{n}", "wayPointLevelNext": f"WayPoint{n + 1}"}
    if not playable:
        return obj(name, [rt((0, 0), (x, y), (NODE, NODE))], [
            obj(f"Building{n}", [rt((0.5, 0.5), (0, 0), (NODE, NODE)), image("map_node_building")], [
                label(f"BuildingNumber{n}", str(n), 30, True, "#8C8C9C", pos=(0, 10), size=(NODE, 40)),
                label(f"BuildingSign{n}", "⚠", 22, False, "#FFC23D", pos=(0, -20), size=(NODE, 30)),
            ])])
    return obj(name, [rt((0, 0), (x, y), (NODE, NODE)), component],
               [locked, open_button] + marks + [panel, replay_watch(n, x)])


def replay_watch(n, x):
    """The stop's "Repetición", shown once the level has a best win: on the side facing the middle
    of the screen, past the waiting rocket, where the map has room for a finger-sized pill."""
    side = 1 if x < SCREEN_W / 2 else -1
    pill = pill_button(f"ReplayButton{n}", "Repetición", [call(f"Replay{n}", "ReplayButton", "Watch")],
                       (side * 172, 0), size=(148, 66), anchor=(0.5, 0.5), font=22)
    pill["active"] = False
    return obj(f"Replay{n}", [rt((0.5, 0.5), (0, 0), (0, 0)),
                              {"type": "ReplayButton", "level": f"Level {n}", "button": f"ReplayButton{n}"}], [pill])


def path_dots(first, last, extra_top):
    dots = []
    stops = [level_xy(n, first) for n in range(first, last + 1)] + [extra_top]
    for (x0, y0), (x1, y1) in zip(stops, stops[1:]):
        for k in range(1, 6):
            t = k / 6
            # A gentle bow between stops, so the path reads as a flight line.
            bow = math.sin(t * math.pi) * 18 * (1 if x1 > x0 else -1)
            x = x0 + (x1 - x0) * t + bow
            y = y0 + (y1 - y0) * t
            size = 9 if k in (1, 5) else 11
            dots.append(obj("PathDot", [rt((0, 0), (round(x, 1), round(y, 1)), (size, size)),
                                        image("map_dot", [1, 1, 1, 0.75], raycast=False)]))
    return dots


def scroll_value(n, first, content_h):
    view_h = SCREEN_H - HEADER_H
    _, y = level_xy(n, first)
    return round(max(0.0, min(1.0, (y - view_h * 0.4) / (content_h - view_h))), 4)


def map_scene(world, first, last, playable_last, seed):
    rng = random.Random(seed)
    count = last - first + 1
    content_h = LEVEL_Y0 + (count - 1) * LEVEL_STEP + TOP_MARGIN
    portal_y = LEVEL_Y0 + count * LEVEL_STEP - 10
    portal_xy = (SCREEN_W / 2, portal_y)

    backdrop = nebulae(rng, SCREEN_W, content_h, 9) + sky(rng, SCREEN_W, content_h, 260)
    backdrop += [planet("FarPlanet", (450, content_h * 0.3), 150, ring=True),
                 planet("FarMoon", (70, content_h * 0.55), 60, "moon"),
                 planet("FarPlanet2", (470, content_h * 0.8), 110, tint="#FF9A7A")]
    if world == 2:
        backdrop[-1:] = [planet("FarPlanet2", (470, content_h * 0.8), 110, tint="#7AE0C8")]

    waypoints = [obj(f"WayPoint{n}", [rt((0, 0), waypoint_xy(n, first), (4, 4))]) for n in range(first, last + 1)]
    waypoints.append(obj(f"WayPoint{last + 1}", [rt((0, 0), (portal_xy[0] - 90, portal_xy[1]), (4, 4))]))

    stops = []
    for n in range(first, last + 1):
        stop = level_stop(n, first, n <= playable_last)
        if n <= playable_last:
            stop["components"][1]["valueScrollbar"] = scroll_value(n, first, content_h)
        stops.append(stop)

    if world == 1:
        top = obj("PortalWorld2", [rt((0, 0), portal_xy, (150, 150)), image("planet", "#8AE3FF"),
                                   button(call("Header", "LoadLevel", "World2"))],
                  [label("PortalWorld2Text", "Mundo 2", 24, True, pos=(0, -100), size=(200, 34))])
        extras = [top]
        bottom = []
    else:
        top = obj("MapEnd", [rt((0, 0), portal_xy, (140, 140)), image("planet", "#B48CFF", raycast=False)],
                  [label("MapEndText", "Próximamente", 22, True, "#C8D0FF", pos=(0, -96), size=(220, 32))])
        banner_y = level_xy(playable_last + 1, first)[1] - LEVEL_STEP / 2
        # Kept, switched off, once every stop has its level: the manager still names it.
        banner = obj("UnderConstruction", [rt((0, 0), (SCREEN_W / 2, banner_y), (360, 92)),
                                           image("map_banner", raycast=False)], [
            label("UnderConstructionTitle", "En construcción", 28, True, "#FFC23D", pos=(0, 16), size=(340, 36)),
            label("UnderConstructionText", "Pronto habrá más niveles", 20, False, "#F4E6C0", pos=(0, -18),
                  size=(340, 30)),
        ], active=False if playable_last >= last else None)
        extras = [top, banner]
        # High enough that its label stays on the map above the content's foot.
        bottom = [obj("PortalWorld1", [rt((0, 0), (SCREEN_W / 2 + 170, 96), (96, 96)), image("planet", "#FFB06A"),
                                       button(call("Header", "LoadLevel", "World1"))],
                      [label("PortalWorld1Text", "Mundo 1", 20, True, pos=(0, -62), size=(160, 30))])]

    # The map's own rocket waits at the first stop; the copies it leaves come from the template.
    rocket = rocket_template()
    rocket["name"] = "Rocket"
    rocket["components"][0]["anchoredPosition"] = list(waypoint_xy(first, first))

    content_children = (backdrop + path_dots(first, last, portal_xy) + extras + bottom + stops + waypoints
                        + [rocket])
    content = obj("Content", [rt((0, 0), (0, 0), (0, content_h), (1, 0), (0.5, 0))], content_children)
    track = obj("ScrollTrack", [rt((1, 0), (-8, 0), (6, -24), (1, 1)), image("map_track", raycast=False)],
                [obj("ScrollHandle", [rt((0, 0), (0, 0), (0, 0), (1, 1)), image("map_handle", raycast=False)])])
    view_h = SCREEN_H - HEADER_H
    scroll_view = obj("ScrollView", [
        rt((0, 0), (0, -HEADER_H / 2), (0, -HEADER_H), (1, 1)),
        {"type": "Scrollbar", "handleRect": "ScrollHandle", "size": round(view_h / content_h, 4), "value": 0},
        {"type": "ScrollRect", "content": "Content", "verticalScrollbar": "ScrollView", "wheelStep": 140},
        {"type": "NavigationManager", "scrollBar": "ScrollView", "wayPointRocket1": "Rocket",
         "rocketTemplate": "MapRocket", "fract": 2.2,
         **({"underConstruction": "UnderConstruction"} if world == 2 else {})},
    ], [content, track])

    other = 2 if world == 1 else 1
    header = obj("Header", [rt((0, 1), (0, -HEADER_H / 2), (0, HEADER_H), (1, 1), cover_insets=True), image("map_header"),
                            {"type": "LoadLevel", "HighScore": "TotalScore"}], [
        obj("HeaderLine", [rt((0, 0), (0, 0), (0, 4), (1, 0)), image("map_header_line", raycast=False)]),
        back_button("MenuButton", [call("Header", "LoadLevel", "LoadMain")], (50, -HEADER_H / 2)),
        label("WorldTitle", f"Mundo {world}", 36, True, "#FFE27A", anchor=(0.5, 1), pos=(0, -38), size=(300, 44)),
        label("TotalCaption", "Puntos", 18, False, "#9FB0FF", "Right", anchor=(0.5, 1), pos=(-54, -82),
              size=(100, 26)),
        label("TotalScore", "0", 22, True, "#FFFFFF", "Left", anchor=(0.5, 1), pos=(64, -82), size=(120, 28)),
        pill_button(f"World{other}Button", f"Mundo {other}", [call("Header", "LoadLevel", f"World{other}")],
                    (-84, -HEADER_H / 2), (136, 52), (1, 1), "map_pill", 22, hit_h=70),
    ])
    return {"objects": [camera(), sound_manager(), obj("LevelManager", [{"type": "LevelManager"}]),
                        obj("Canvas", [stretch()], [scroll_view, header])]}


# ---------------------------------------------------------------------------------------------
# Menus


def start_scene():
    canvas = obj("Canvas", [stretch()], [
        screen_backdrop(11, (425, 430), 200, (95, 560)),
        label("TitleText", "Orbita", 96, True, "#FFE27A", anchor=(0.5, 1), pos=(0, -230), size=(500, 120)),
        label("SubtitleText", "Combina piezas y viaja por el espacio", 26, False, "#C8D0FF", anchor=(0.5, 1),
              pos=(0, -320), size=(500, 50)),
        obj("PlayButton", [rt((0.5, 0), (0, 170), (280, 96)), image("button"),
                           button(call("Start", "beging", "Loading"), call("Start", "beging", "Map"))],
            [label("PlayText", "Jugar", 40, True)]),
        label("LoadingText", "Cargando…", 24, False, "#C8D0FF", anchor=(0.5, 0), pos=(0, 90), size=(300, 40)),
    ])
    canvas["children"][-1]["active"] = False
    return {"objects": [camera(), sound_manager(), services_manager(),
                        obj("Start", [{"type": "beging", "activeLoading": "LoadingText", "play": "PlayButton"},
                                             # nothing lies behind the start screen: back leaves the game
                                             {"type": "BackHandler", "leavesApp": True}]),
                        canvas]}


GIFT_SCENES = {"GiftButton": "Gift", "LifeGiftButton": "LifeGift"}


def main_scene():
    entries = [
        ("PlayButton", "Jugar", [call("Menu", "LoadLevel", "Map")]),
        ("ShopButton", "Tienda", [call("Menu", "LoadLevel", "Shop")]),
        ("GiftButton", "Regalo del astronauta", [call("GiftButton", "SceneLink", "Load")]),
        ("LifeGiftButton", "Corazón gratis", [call("LifeGiftButton", "SceneLink", "Load")]),
        ("AchievementsButton", "Logros", [call("GooglePlayGamesManager", "GooglePlayGamesManager",
                                               "ShowAchievementsUI")]),
        ("LeaderboardButton", "Clasificación", [call("GooglePlayGamesManager", "GooglePlayGamesManager",
                                                     "ShowLeaderboardsUI")]),
        ("SettingsButton", "Ajustes", [call("SettingsButton", "PanelSwitch", "Show")]),
        ("CreditsButton", "Créditos", [call("Menu", "LoadLevel", "Credit")]),
        ("VerbsButton", "Mundo de los verbos", [call("Menu", "LoadLevel", "MapVerbs")]),
    ]
    buttons = []
    for i, (name, caption, calls) in enumerate(entries):
        # The column is held by the middle, so a taller screen leaves room above and below it.
        b = pill_button(name, caption, calls, (0, 218 - i * 70), (340, 58), anchor=(0.5, 0.5), font=25, hit_h=70)
        if name in GIFT_SCENES:
            b["components"].append({"type": "SceneLink", "sceneName": GIFT_SCENES[name]})
        if name == "SettingsButton":
            b["components"].append({"type": "PanelSwitch", "target": "SettingsPanel"})
        buttons.append(b)
    privacy = obj("PrivacyButton", [rt((0.5, 0), (0, 44), (300, 66)), image(color=[1, 1, 1, 0]), {"type": "Political"},
                                    button(call("PrivacyButton", "Political", "PrivacyPolitic"))],
                  [label("PrivacyText", "Política de privacidad", 20, False, "#9FB0FF")])
    settings = obj("SettingsPanel", [stretch(), image("screen_dim")], [
        obj("SettingsWindow", [rt((0.5, 0.5), (0, 0), (420, 420)), image("window_panel")], [
            label("SettingsTitle", "Ajustes", 40, True, "#FFE27A", anchor=(0.5, 1), pos=(0, -56), size=(380, 50)),
            # Each switch shows its state: "Sí" while on, "No" while off (the shop's switches).
            switch_row("Music", "Música", -150, [call("SoundManager", "SoundManager", "MuteMusic"),
                                                 call("SoundManager", "SoundManager", "ShowMusicOn")],
                       [call("SoundManager", "SoundManager", "MuteMusic"),
                        call("SoundManager", "SoundManager", "HideMusicOff")]),
            switch_row("Effects", "Sonidos", -236, [call("SoundManager", "SoundManager", "MuteEffects")],
                       [call("SoundManager", "SoundManager", "MuteEffects")]),
            closes_on_back(pill_button("CloseSettingsButton", "Cerrar", [call("SettingsButton", "PanelSwitch", "Hide")],
                                       (0, -330), (220, 66), sprite="window_button", font=26)),
        ])], active=False)
    canvas = obj("Canvas", [stretch()], [
        screen_backdrop(23, (505, 40), 130, (62, 120)),
        # The menu hangs below the start screen, not the map: the maps' "‹" opens it, so its own "‹"
        # leading back to the map made a round that back never left.
        start_link(back_button("BackButton", [call("BackButton", "SceneLink", "Load")], (50, -50))),
        label("TitleText", "Orbita", 80, True, "#FFE27A", anchor=(0.5, 0.5), pos=(0, 370), size=(500, 100)),
        label("HighScoreCaption", "Total local, sin verificar", 20, False, "#9FB0FF", anchor=(0.5, 0.5), pos=(0, 306),
              size=(300, 28)),
        label("HighScoreText", "0", 28, True, "#FFFFFF", anchor=(0.5, 0.5), pos=(0, 276), size=(300, 34)),
    ] + buttons + [privacy, settings])
    sound = sound_manager()
    sound["components"][0].update({"buttonMusicOff": "MusicOffButton", "buttonEffectsOff": "EffectsOffButton"})
    return {"objects": [camera(), sound, services_manager(),
                        obj("Menu", [{"type": "LoadLevel", "HighScore": "HighScoreText"}]), canvas]}


CREDITS = [
    ("Orbita", 54, True, "#FFE27A"),
    ("Combina piezas y viaja por el espacio", 22, False, "#C8D0FF"),
    ("", 14, False, None),
    ("Diseño y programación", 22, False, "#9FB0FF"),
    ("El equipo de Orbita", 26, True, "#FFFFFF"),
    ("", 14, False, None),
    ("Música y sonidos", 22, False, "#9FB0FF"),
    ("Creados por el propio juego", 26, True, "#FFFFFF"),
    ("", 14, False, None),
    ("Tipografía", 22, False, "#9FB0FF"),
    ("DejaVu Sans", 26, True, "#FFFFFF"),
    ("", 14, False, None),
    ("Hecho con", 22, False, "#9FB0FF"),
    ("SDL2 · SQLite · nlohmann-json", 24, True, "#FFFFFF"),
    ("", 14, False, None),
    ("¡Gracias por jugar!", 30, True, "#FFE27A"),
]


def credit_scene():
    lines = []
    y = -150
    for i, (value, size, bold, color) in enumerate(CREDITS):
        lines.append(label(f"CreditLine{i}", value, size, bold, color, anchor=(0.5, 1), pos=(0, y),
                           size=(500, size + 12)))
        y -= size + 20
    canvas = obj("Canvas", [stretch()], [
        screen_backdrop(37),
        obj("CreditPanel", [rt((0.5, 0.5), (0, 10), (480, 740)), image("window_panel", raycast=False)]),
        back_button("BackButton", [call("Credits", "LoadLevel", "LoadMain")], (50, -50)),
        label("CreditTitle", "Créditos", 40, True, "#FFFFFF", anchor=(0.5, 1), pos=(0, -52), size=(400, 50)),
    ] + lines)
    return {"objects": [camera(), sound_manager(), obj("Credits", [{"type": "LoadLevel"}]), canvas]}


def verbs_scene():
    canvas = obj("Canvas", [stretch()], [
        screen_backdrop(41),
        back_button("BackButton", [call("Verbs", "LoadLevel", "LoadMain")], (50, -50)),
        label("VerbsTitle", "Mundo de los verbos", 40, True, "#FFE27A", anchor=(0.5, 1), pos=(0, -170),
              size=(500, 50)),
        obj("VerbsPanel", [rt((0.5, 0.5), (0, 40), (440, 260)), image("map_banner", raycast=False)], [
            label("VerbsSoon", "En construcción", 32, True, "#FFC23D", pos=(0, 60), size=(400, 40)),
            label("VerbsText", "Un nuevo mapa con niveles\nde verbos llegará pronto.", 24, False, "#F4E6C0",
                  pos=(0, -20), size=(400, 80)),
        ]),
        pill_button("MapButton", "Ir al mapa", [call("Verbs", "LoadLevel", "Map")], (0, 170), (300, 74),
                    anchor=(0.5, 0), sprite="button", font=30),
    ])
    return {"objects": [camera(), sound_manager(), obj("Verbs", [{"type": "LoadLevel"}]), canvas]}


# ---------------------------------------------------------------------------------------------
# Game-services screens


def services_window(name, component, title, rows, fields, body):
    close = closes_on_back(pill_button("CloseButton", "Cerrar", [call(name, component, "Close")], (0, 52), (220, 66),
                                       anchor=(0.5, 0), sprite="window_button", font=26))
    window = obj(name + "Window", [rt((0.5, 0.5), (0, 0), (480, 800)), image("window_panel")], [
        label(name + "Title", title, 40, True, "#FFE27A", anchor=(0.5, 1), pos=(0, -50), size=(440, 50)),
    ] + body + [close])
    # The dim backdrop takes every press, so nothing under the screen reacts while it shows.
    return obj(name, [stretch(), image("screen_dim"), {"type": component, **fields}, button()], [window])


def achievements_template():
    body, texts, icons = [], [], []
    for i in range(12):
        y = -128 - i * 50
        body.append(obj(f"Icon{i}", [rt((0, 1), (52, y), (30, 30)), image("map_star", raycast=False)]))
        body.append(label(f"Row{i}", "", 20, True, "#FFFFFF", "Left", anchor=(0, 1), pos=(268, y), size=(392, 34)))
        texts.append(f"Row{i}")
        icons.append(f"Icon{i}")
    body.append(label("CountText", "", 22, False, "#9FB0FF", anchor=(0.5, 1), pos=(0, -90), size=(400, 30)))
    return services_window("AchievementsScreen", "AchievementsWindow", "Logros", 12,
                           {"rowTexts": texts, "rowIcons": icons, "countText": "CountText"}, body)


def leaderboard_template():
    body, texts = [], []
    for i in range(8):
        body.append(label(f"Row{i}", "", 24, True, "#FFFFFF", anchor=(0.5, 1), pos=(0, -200 - i * 52),
                          size=(420, 34)))
        texts.append(f"Row{i}")
    body.append(label("TotalText", "", 24, True, "#FFE27A", anchor=(0.5, 1), pos=(0, -120), size=(440, 34)))
    # Shown over the last ranking the services server sent, when it cannot be reached.
    status = label("StatusNote", "Sin conexión", 20, False, "#FF9F8F", anchor=(0.5, 1), pos=(0, -160),
                   size=(440, 28))
    body.append(obj("StatusNote", status["components"], active=False))
    body.append(label("EmptyNote", "Todavía no hay puntuaciones", 22, False, "#9FB0FF", anchor=(0.5, 1),
                      pos=(0, -220), size=(440, 34)))
    return services_window("LeaderboardScreen", "LeaderboardWindow", "Clasificación", 8,
                           {"rowTexts": texts, "emptyNote": "EmptyNote", "totalText": "TotalText",
                            "statusText": "StatusNote", "ownColor": "#FFE27A", "rankingFontSize": 22}, body)


def main():
    write(ASSETS / "templates/MapRocket.json", rocket_trace_template())
    write(ASSETS / "templates/AchievementsScreen.json", achievements_template())
    write(ASSETS / "templates/LeaderboardScreen.json", leaderboard_template())
    write(ASSETS / "scenes/Start.json", start_scene())
    write(ASSETS / "scenes/Main.json", main_scene())
    write(ASSETS / "scenes/Credit.json", credit_scene())
    write(ASSETS / "scenes/WorldVerbs.json", verbs_scene())
    write(ASSETS / "scenes/World1.json", map_scene(1, 1, 25, 25, 101))
    write(ASSETS / "scenes/World2.json", map_scene(2, 26, 50, 50, 202))


if __name__ == "__main__":
    main()
