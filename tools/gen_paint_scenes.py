#!/usr/bin/env python3
"""Writes the painting and washing job scenes (House_2, House_4) from the shared level templates.
Run from the repository root: tools/gen_paint_scenes.py"""
import json

CAM = "Player/Head/Main Camera:Camera"


def mat(color, **kw):
    m = {"color": color}
    m.update(kw)
    return m


def box(name, pos, scale, color, layer="Obstacle", collider=True, **matkw):
    comps = [{"type": "MeshRenderer", "material": mat(color, **matkw)}]
    if collider:
        comps.append({"type": "BoxCollider"})
    return {"name": name, "layer": layer, "position": pos, "scale": scale, "mesh": "Cube", "components": comps}


def room(paint_wall, wall_color, floor_tex, floor_color):
    """A closed 8 x 6 room; the wall named in paint_wall is left out (the scene builds it)."""
    walls = {
        "WallNorth": ([0, 1.4, 3.1], [8.0, 2.8, 0.2]),
        "WallSouth": ([0, 1.4, -3.1], [8.4, 2.8, 0.2]),
        "WallEast": ([4.1, 1.4, 0], [0.2, 2.8, 6.4]),
        "WallWest": ([-4.1, 1.4, 0], [0.2, 2.8, 6.4]),
    }
    out = [box("Floor", [0, -0.1, 0], [8, 0.2, 6], floor_color, mainTexture=floor_tex,
               mainTextureScale=[5, 3.75], smoothness=0.35, normalMap=floor_tex + "_n")]
    for n, (p, s) in walls.items():
        if n == paint_wall:
            continue
        out.append(box(n, p, s, wall_color, mainTexture="wallpaper", mainTextureScale=[max(s[0], s[2]) / 1.4, 2.0],
                       smoothness=0.1, normalMap="wallpaper_n"))
    out.append(box("Ceiling", [0, 2.9, 0], [8.4, 0.2, 6.4], [0.97, 0.96, 0.93], mainTexture="plaster",
                   mainTextureScale=[6, 4.5], smoothness=0.05, normalMap="plaster_n"))
    out.append({"name": "Environment", "components": [{"type": "SceneRenderSettings", "ambientLight": [0.42, 0.38, 0.34],
                "skyZenithColor": [0.45, 0.62, 0.85], "skyHorizonColor": [0.8, 0.82, 0.85],
                "skyGroundColor": [0.35, 0.32, 0.3]}]})
    out.append({"template": "CeilingLamp", "position": [0, 2.8, 0], "name": "CeilingLamp"})
    return out


def furniture(name, template, pos, rot=0, scale=None):
    o = {"template": template, "name": name, "position": pos, "layer": "Obstacle"}
    if rot:
        o["rotation"] = [0, rot, 0]
    if scale:
        o["scale"] = scale
    return o


def washable(name, pos, scale, glass, clean, texture="dirt_mask"):
    """A dirty surface: the dirt is a paintable mask the washer erases; finished at 10% left."""
    return {
        "name": name, "layer": "Washable", "position": pos, "scale": scale, "mesh": "Cube",
        "components": [
            {"type": "MeshRenderer", "material": glass},
            {"type": "BoxCollider"},
            {"type": "PaintableMesh"},
            {"type": "PaintableTexture", "texture": texture, "width": 256, "height": 256, "group": 1},
            {"type": "ChannelCounter", "threshold": 0.1, "interval": 0.05},
            {"type": "MeshData", "completionPercentage": 10, "channelCounters": ["."], "channelCounter": ".",
             "cleanedMaterial": clean, "layerIndex": 11,
             "taskCompletedEvent": [{"target": "Managers", "component": "TaskManager", "op": "UpdateTaskList",
                                     "args": ["SCREEN_DUST", 0]}]},
        ],
    }


def washer(pos):
    return {
        "name": "Washer", "layer": "Interactable", "position": pos, "mesh": "spray_washer",
        "components": [
            {"type": "BoxCollider", "center": [0, 0.2, 0], "size": [0.3, 0.4, 0.3]},
            {"type": "Rigidbody", "mass": 2},
            {"type": "WashTool", "filler": "Canvas/WashGauge:Filler", "brush": "Props/Washer:PaintBrush",
             "holdPosition": [0.42, -0.55, 0.95]},
            {"type": "PaintBrush", "rayCamera": CAM, "layerMask": ["Washable", "Obstacle", "Interactable"],
             "radius": 0.22, "hardness": 0.5, "mode": "Erase", "group": 1},
            {"type": "Outline", "enabled": False, "outlineColor": [1, 0.85, 0.2]},
        ],
    }


def gauge_and_hold(hints):
    """The level canvas with the washer's fill gauge, the hold button and the job's hints."""
    label = {"name": "Label", "layer": "UI", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             "components": [{"type": "Text", "text": "HOLD", "fontSize": 26, "alignment": "MiddleCenter",
                             "color": [1, 1, 1], "raycastTarget": False},
                            {"type": "Localize", "term": "HOLD"}]}
    return {"template": "LevelCanvas",
            "override": {"HintBtn:Hint": {"hints_Data": hints}},
            "children": [
                {"name": "WashGauge", "layer": "UI", "active": False, "rect": {"sizeDelta": [110, 110]},
                 "components": [{"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0,
                                 "color": [0.3, 0.75, 1, 0.9], "raycastTarget": False},
                                {"type": "Filler", "filler": "Canvas/WashGauge:Image", "fillerOffset": [0, 90]}]},
                {"name": "HoldBtn", "layer": "UI", "active": False,
                 "rect": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-430, 150], "sizeDelta": [200, 90]},
                 "components": [{"type": "Image", "color": [0.2, 0.6, 0.85, 0.9]}, {"type": "HoldButton"}],
                 "children": [label]},
            ]}


def marker(name, pos):
    return {"template": "HintMarker", "name": name, "position": pos}


def managers(place, lines, extra):
    return {"template": "LevelManagers",
            "override": {"TaskManager": {"trashBin": None, "taskList": [{"placeName": place, "subTask": lines}]}},
            "components": extra}


def line(kind, desc, goal, pct=False):
    return {"taskMainEnum": kind, "isPercentage": pct, "taskDescription": desc, "currentProgress": 0,
            "completedProgress": goal}


def tail(start):
    return [{"name": "PlayerStart", "position": start, "rotation": [0, 0, 0]},
            {"template": "PlayerRig", "position": start}]


def write(name, doc):
    with open("assets/scenes/%s.json" % name, "w") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


GLASS = mat([0.72, 0.86, 0.95], smoothness=0.9)
CLEAN_GLASS = "Glass_Clean"
FRESH = [0.56, 0.76, 0.68]  # the roller's colour


def house_2():
    wall = {
        "name": "WallNorth", "layer": "Interactable", "position": [0, 1.4, 3.1], "scale": [8.0, 2.8, 0.2], "mesh": "Cube",
        "components": [
            {"type": "MeshRenderer", "material": mat(FRESH, smoothness=0.15)},
            {"type": "BoxCollider"},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "PaintableMesh"},
            {"type": "PaintableTexture", "width": 400, "height": 140, "fillColor": [0.74, 0.66, 0.52, 1], "group": 0},
            {"type": "ChannelCounter", "threshold": 0.5, "interval": 0.05},
            {"type": "PaintTrigger", "taskMainEnum": "PAINTING", "mesh": "Props/RollerTool", "channelCounter": ".",
             "totalPaintables_": "Managers:TotalPaintables_", "meshRotationOffset": [0, 0, 0]},
        ],
    }
    objects = [
        managers("House 2", [line("PAINTING", "Paint The Walls", 80, True), line("SCREEN_DUST", "Wash The Dirty Surfaces", 2)], [
            {"type": "TotalPaintables_", "counters": ["Room/WallNorth:ChannelCounter"],
             "cleanedMat": "Paint_SageFresh", "totalPercentageToGain": 80},
            {"type": "BrushInput", "brushes": ["Props/RollerTool:PaintBrush", "Props/Washer:PaintBrush"],
             "holdButton": "Canvas/HoldBtn:HoldButton"},
            {"type": "Enironment_Manager", "sceneName": "House_2_Env"}]),
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "intensity": 0.9}]},
        {"name": "Room", "children": room("WallNorth", [0.95, 0.88, 0.76], "wood_planks", [0.78, 0.6, 0.44]) + [
            wall,
            washable("WindowLeft", [3.97, 1.55, -1.3], [0.04, 1.1, 1.4], GLASS, CLEAN_GLASS),
            washable("WindowRight", [3.97, 1.55, 1.3], [0.04, 1.1, 1.4], GLASS, CLEAN_GLASS),
            box("WindowFrameLeft", [3.99, 1.55, -1.3], [0.02, 1.24, 1.54], [0.95, 0.95, 0.93], collider=False),
            box("WindowFrameRight", [3.99, 1.55, 1.3], [0.02, 1.24, 1.54], [0.95, 0.95, 0.93], collider=False),
            box("DropCloth", [0, 0.005, 2.45], [7.6, 0.01, 0.9], [0.85, 0.85, 0.8], collider=False),
            furniture("Sofa", "Sofa", [-1.2, 0, -2.45]),
            furniture("Rug", "Rug", [-1.2, 0, -1.2]),
            furniture("CoffeeTable", "CoffeeTable", [-1.2, 0, -1.25]),
            furniture("Armchair", "Armchair", [-3.35, 0, -1.0], 90),
            furniture("Shelves", "Bookshelf", [-3.83, 0, 1.0], 90),
            furniture("FloorLamp", "FloorLamp", [-3.55, 0, -2.6]),
            furniture("Plant", "Plant", [3.5, 0, -2.6]),
        ]},
        {"name": "Props", "children": [
            {"name": "RollerTool", "mesh": "paint_roller",
             "components": [{"type": "PaintBrush", "rayCamera": CAM, "layerMask": ["Interactable", "Obstacle"],
                             "radius": 0.34, "hardness": 0.65, "mode": "Erase", "color": FRESH, "group": 0}]},
            {"name": "PaintBucket", "layer": "Obstacle", "position": [2.6, 0.18, 2.4], "scale": [0.34, 0.18, 0.34],
             "mesh": "Cylinder", "components": [{"type": "MeshRenderer", "material": mat(FRESH, smoothness=0.5)},
                                                {"type": "BoxCollider"}]},
            {"name": "SpareRoller", "layer": "Interactable", "position": [2.0, 0.05, 2.3], "mesh": "paint_roller",
             "components": [{"type": "BoxCollider", "center": [0, 0.05, 0], "size": [0.3, 0.1, 0.3]},
                            {"type": "Rigidbody", "mass": 0.5}, {"type": "PaintWall"}]},
            washer([2.9, 0, -1.3]),
        ]},
        {"name": "Hints", "children": [
            marker("Hint_Wall", [0, 2.2, 2.6]),
            marker("Hint_Washer", [2.9, 0.8, -1.3]),
            marker("Hint_WindowLeft", [3.6, 2.3, -1.3]),
            marker("Hint_WindowRight", [3.6, 2.3, 1.3]),
        ]},
    ] + tail([0, 0, -0.6]) + [
        gauge_and_hold([{"taskMainEnum": "PAINTING", "hints": ["Hints/Hint_Wall"]},
                        {"taskMainEnum": "SCREEN_DUST", "hints": ["Hints/Hint_Washer", "Hints/Hint_WindowLeft",
                                                                  "Hints/Hint_WindowRight"]}]),
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    ]
    write("House_2", {"//": "House_2: mail 1's job. The living-room wall gets a fresh coat with the roller and the two grimy "
                            "windows are washed with the spray washer.", "objects": objects})


def house_4():
    garbage = []
    for n, p, mesh, size in [("Bag", [-2.6, 0, -1.8], "trash_box", [0.36, 0.24, 0.28]),
                             ("Box", [1.6, 0, -2.2], "trash_box", [0.36, 0.24, 0.28]),
                             ("Crate", [-0.6, 0, 1.9], "trash_box", [0.36, 0.24, 0.28])]:
        garbage.append({"name": n, "tag": "Garbage", "layer": "Interactable", "position": p, "mesh": mesh,
                        "components": [{"type": "BoxCollider", "center": [0, 0.12, 0], "size": size},
                                       {"type": "Rigidbody", "mass": 1},
                                       {"type": "Garbage_Item", "hud": "Canvas/GarbageHud"},
                                       {"type": "Outline", "enabled": False, "outlineColor": [1, 0.85, 0.2]}]})
    tiles_floor = "tiles"
    objects = [
        managers("House 4", [line("SCREEN_DUST", "Wash The Dirty Surfaces", 2), line("THROW_GARBAGE", "Throw Garbage In The Container", 3)], [
            {"type": "BrushInput", "brushes": ["Props/Washer:PaintBrush"], "holdButton": "Canvas/HoldBtn:HoldButton"},
            {"type": "Enironment_Manager", "sceneName": "House_2_Env"}]),
        {"name": "Sun", "rotation": [55, 40, 0], "components": [{"type": "Light", "intensity": 0.85}]},
        {"name": "Room", "children": room(None, [0.86, 0.9, 0.92], tiles_floor, [0.85, 0.87, 0.9]) + [
            washable("Mirror", [0.8, 1.75, 2.97], [1.4, 1.0, 0.04], mat([0.78, 0.82, 0.86], smoothness=0.95),
                     "Mirror_Clean", "grime_mask"),
            box("MirrorFrame", [0.8, 1.75, 2.99], [1.52, 1.12, 0.02], [0.3, 0.3, 0.32], collider=False),
            washable("Floor_Stain", [-1.0, 0.012, -0.3], [1.6, 0.02, 1.4], mat([0.85, 0.87, 0.9], mainTexture="tiles",
                     smoothness=0.4), "Tiles_Clean"),
            furniture("Bathtub", "Bathtub", [-3.0, 0, 1.9], 90),
            furniture("Toilet", "Toilet", [3.4, 0, 2.4], 180),
            furniture("Sink", "BathroomSink", [0.8, 0, 2.7], 180),
            furniture("Plant", "Plant", [3.5, 0, -2.6]),
            furniture("Cabinet", "Nightstand", [-3.6, 0, -2.6]),
        ]},
        {"name": "Props", "children": [
            {"template": "GarbageContainer", "position": [2.9, 0, -2.3]},
            washer([2.2, 0, 0.6]),
        ]},
        {"name": "Garbage", "children": garbage},
        {"name": "Hints", "children": [
            marker("Hint_Washer", [2.2, 0.8, 0.6]),
            marker("Hint_Mirror", [0.8, 2.45, 2.6]),
            marker("Hint_Floor", [-1.0, 0.7, -0.3]),
            marker("Hint_Container", [2.9, 1.35, -2.3]),
            marker("Hint_Bag", [-2.6, 0.7, -1.8]),
            marker("Hint_Box", [1.6, 0.7, -2.2]),
            marker("Hint_Crate", [-0.6, 0.7, 1.9]),
        ]},
    ] + tail([0, 0, -1.8]) + [
        gauge_and_hold([{"taskMainEnum": "SCREEN_DUST", "hints": ["Hints/Hint_Washer", "Hints/Hint_Mirror", "Hints/Hint_Floor"]},
                        {"taskMainEnum": "THROW_GARBAGE", "hints": ["Hints/Hint_Container", "Hints/Hint_Bag",
                                                                    "Hints/Hint_Box", "Hints/Hint_Crate"]}]),
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    ]
    write("House_4", {"//": "House_4: mail 3's job. A neglected bathroom: the grimy mirror and the stained floor are "
                            "washed with the spray washer and the rubbish goes out to the container.", "objects": objects})


if __name__ == "__main__":
    house_2()
    house_4()
