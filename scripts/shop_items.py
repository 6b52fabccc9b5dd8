#!/usr/bin/env python3
"""Writes the shop: one template file a look (scenes/shop/), each the look's data and its cell on
the shop page, and the page itself with the menu's SHOP button inside scenes/templates/base_ui.json,
which every mode scene includes. The rest of base_ui.json is left as it is.

A look's code is what the preference store keeps (shopOwned.CODE, shopLook.SLOT): never change or
reuse a code once shipped; add new looks with new codes."""
import json
import os

from scene_files import ROOT, write

BASE_UI = "scenes/templates/base_ui.json"

# code, file, slot, title, price, body colour, accent colour, body mesh, accent mesh, hat.
# The drone's body is its hull and its accent the rotors; the runner's body the shirt (chest and
# hips) and its accent the legs; the cannon's body its base and its accent the barrel, whose
# recoil is a blend shape of its own mesh, so a cannon look changes the barrel's colour only.
LOOKS = [
    (1, "drone_ruby", "Drone", "RUBY DRONE", 40, [0.92, 0.18, 0.25, 1], None, None, None, False),
    (2, "runner_lime", "Runner", "LIME SUIT", 80, [0.45, 0.9, 0.2, 1], None, None, None, False),
    (3, "cannon_gold", "Cannon", "GOLD GUN", 120, [0.95, 0.75, 0.2, 1], [0.55, 0.35, 0.1, 1], None, None, False),
    (4, "drone_ball", "Drone", "BALL ROTOR", 200, [1, 0.6, 0.1, 1], [0.2, 0.2, 0.25, 1], None, ("sphere", [0.2, 0, 0, 0]), False),
    (5, "runner_cap", "Runner", "RED CAP", 300, [0.95, 0.95, 1, 1], [0.2, 0.3, 0.9, 1], None, None, True),
    (6, "drone_block", "Drone", "BOX DRONE", 450, [0.55, 0.3, 0.95, 1], [0.95, 0.9, 0.3, 1], ("box", [0, 0, 0, 0]), None, False),
    (7, "cannon_navy", "Cannon", "NAVY GUN", 650, [0.15, 0.22, 0.5, 1], [0.85, 0.85, 0.9, 1], ("box", [0, 0, 0, 0]), None, False),
    (8, "runner_gold", "Runner", "GOLD SUIT", 900, [1, 0.8, 0.15, 1], [0.3, 0.2, 0.05, 1], None, None, True),
    (9, "drone_party", "Drone", "PARTY HAT", 1300, [0.2, 0.85, 0.85, 1], [1, 0.3, 0.7, 1], None, None, True),
    (10, "cannon_ruby", "Cannon", "RUBY GUN", 1800, [0.75, 0.08, 0.15, 1], [1, 0.85, 0.3, 1], None, None, False),
    (11, "runner_night", "Runner", "NIGHT SUIT", 2600, [0.12, 0.12, 0.2, 1], [0.4, 0.95, 1, 1], None, None, True),
    (12, "drone_crown", "Drone", "GOLD CROWN", 4000, [1, 0.82, 0.2, 1], [0.95, 0.95, 1, 1], ("box", [0, 0, 0, 0]), ("sphere", [0.2, 0, 0, 0]), True),
]

SPARKS = 6


def rect(anchor_min, anchor_max, pivot, position, size):
    return {"type": "RectArea", "fields": {"anchorMin": anchor_min, "anchorMax": anchor_max, "pivot": pivot,
                                           "anchoredPosition": position, "sizeDelta": size}}


def text(value, size, colour=(1, 1, 1, 1), bold=True, alignment=None):
    fields = {"text": value, "fontSize": size, "bold": bold, "colour": list(colour)}
    if alignment:
        fields["alignment"] = alignment
    return {"type": "Text", "fields": fields}


def image(colour, sprite=None, pointer=False):
    fields = {"colour": list(colour), "receivesPointer": pointer}
    if sprite:
        fields["sprite"] = sprite
    return {"type": "Image", "fields": fields}


def centre(position, size):
    return rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], position, size)


def look_cell(code, name, slot, title, price, body, accent, body_mesh, accent_mesh, hat):
    item = {"code": code, "slot": slot, "price": price, "title": title, "bodyColour": body,
            "background": ".:Image", "swatch": "Swatch:Image", "priceText": "Price:Text",
            "sparks": ["Spark%d:RectArea" % k for k in range(SPARKS)], "hat": hat}
    swatch_children = []
    if accent:
        item["accentColour"] = accent
        item["accentSwatch"] = "Swatch/Accent:Image"
        swatch_children.append({"name": "Accent", "layer": "UI", "components": [
            centre([40, -40], [50, 50]), image(accent, "circle")]})
    if hat:
        swatch_children.append({"name": "Hat", "layer": "UI", "components": [
            centre([0, 56], [64, 30]), image([0.9, 0.15, 0.2, 1], "rounded")]})
    if body_mesh:
        item["bodyMesh"], item["bodyMeshParams"] = body_mesh
    if accent_mesh:
        item["accentMesh"], item["accentMeshParams"] = accent_mesh
    shape = "rounded" if body_mesh and body_mesh[0] == "box" else "circle"
    return {
        "comment": "A look of the shop (written by scripts/shop_items.py): its code, slot, price and how it "
                   "dresses the %s, and its cell on the shop page." % slot.lower(),
        "name": name, "layer": "UI",
        "components": [
            rect([0.5, 1], [0.5, 1], [0.5, 1], [0, 0], [324, 300]),
            image([0.16, 0.15, 0.28, 0.92], "rounded", pointer=True),
            {"type": "Button", "fields": {"onClick": [{"target": ".:ShopItem", "call": "Press"}]}},
            {"type": "ShopItem", "fields": item},
        ],
        "children": [
            {"name": "Swatch", "layer": "UI", "components": [centre([0, 62], [110, 110]), image(body, shape)],
             "children": swatch_children},
            {"name": "Title", "layer": "UI", "components": [centre([0, -38], [314, 50]), text(title, 40)]},
            {"name": "Price", "layer": "UI", "components": [centre([0, -108], [300, 62]), text(str(price), 54)]},
        ] + [{"name": "Spark%d" % k, "active": False, "layer": "UI",
              "components": [centre([0, 0], [34, 34]), image([1, 0.85, 0.25, 1], "dot")]} for k in range(SPARKS)],
    }


def shop_page():
    """The page over the menu, hidden until opened: heading, balance, the grid of looks, Close."""
    cells = [{"name": name.title().replace("_", ""), "template": "scenes/shop/%s.json" % name}
             for _, name, *_ in LOOKS]
    page = {"name": "Page", "active": False, "layer": "UI",
            "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), image([0.05, 0.05, 0.14, 1], pointer=True)],
            "children": [
                {"name": "Heading", "layer": "UI", "components": [
                    rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -70], [700, 140]), text("SHOP", 110, (1, 0.78, 0.2, 1))]},
                {"name": "Balance", "layer": "UI", "components": [
                    rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -230], [380, 110]), image([0.13, 0.12, 0.3, 1], "rounded")],
                 "children": [
                     {"name": "CoinIcon", "layer": "UI", "components": [
                         rect([0, 0.5], [0, 0.5], [0, 0.5], [20, 0], [74, 74]), image([1, 0.82, 0.2, 1], "circle")]},
                     {"name": "BalanceText", "layer": "UI", "components": [
                         rect([0, 0], [1, 1], [0.5, 0.5], [40, 0], [-130, 0]), text("0", 64, alignment="MiddleRight")]}]},
                {"name": "Grid", "layer": "UI", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])],
                 "children": cells},
                {"name": "CloseButton", "layer": "UI", "components": [
                    rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 70], [440, 130]), image([0.75, 0.3, 0.04, 1], "rounded", pointer=True),
                    {"type": "Button", "fields": {"onClick": [{"target": "Sounds:SoundManager", "call": "ButtonSound"},
                                                              {"target": "Canvas/Shop:Shop", "call": "Close"}]}}],
                 "children": [{"name": "Label", "layer": "UI", "components": [
                     rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), text("CLOSE", 56)]}]},
            ]}
    return {"name": "Shop", "layer": "UI",
            "comment": "The shop (written by scripts/shop_items.py): looks bought with coins, one cell a look of scenes/shop/.",
            "components": [
                rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                {"type": "Shop", "fields": {
                    "player": "Game:Player", "page": "Canvas/Shop/Page",
                    "hideWhileOpen": ["Canvas/MainMenu", "Canvas/TapToPlay", "Canvas/MenuUI"],
                    "balanceText": "Canvas/Shop/Page/Balance/BalanceText:Text",
                    "coinsText": "Canvas/MenuUI/CoinCounter/CoinsText:Text",
                    "button": "Canvas/MenuUI/ShopButton", "newMark": "Canvas/MenuUI/ShopButton/New",
                    "buySound": "Sounds/Multiply4:AudioSource", "refuseSound": "Sounds/Wobble1:AudioSource",
                    "columns": 3, "cellSize": [324, 300], "cellGap": 16, "gridTop": -380}}],
            "children": [page]}


def shop_button():
    return {"name": "ShopButton", "layer": "UI",
            "components": [
                rect([0, 1], [0, 1], [0, 1], [40, -185], [260, 100]), image([0.07, 0.4, 0.2, 1], pointer=True),
                {"type": "Button", "fields": {"onClick": [{"target": "Sounds:SoundManager", "call": "ButtonSound"},
                                                          {"target": "Canvas/Shop:Shop", "call": "Open"}]}}],
            "children": [
                {"name": "Label", "layer": "UI", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), text("SHOP", 44)]},
                {"name": "New", "active": False, "layer": "UI", "components": [
                    # Beside the button, clear of its label.
                    rect([1, 0.5], [1, 0.5], [0, 0.5], [14, 0], [130, 70]), image([0.72, 0.06, 0.16, 1], "rounded")],
                 "children": [{"name": "Label", "layer": "UI", "components": [
                     rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), text("NEW", 42)]}]}]}


def replace_child(parent, child, before=None):
    """Puts `child` in place of the child of the same name, or at the end (or before `before`)."""
    kids = parent.setdefault("children", [])
    for k, c in enumerate(kids):
        if c.get("name") == child["name"]:
            kids[k] = child
            return
    at = next((k for k, c in enumerate(kids) if c.get("name") == before), len(kids))
    kids.insert(at, child)


def child(parent, name):
    return next(c for c in parent["children"] if c.get("name") == name)


def main():
    os.makedirs(os.path.join(ROOT, "scenes/shop"), exist_ok=True)
    for look in LOOKS:
        write("scenes/shop/%s.json" % look[1], look_cell(*look))
    with open(os.path.join(ROOT, BASE_UI)) as f:
        base = json.load(f)
    canvas = child(base, "Canvas")
    # Above the tap-to-start area; the shop shows it on the main menu's page only.
    replace_child(child(canvas, "MenuUI"), shop_button())
    # Above the menu's pages, below nothing a menu shows at the same time.
    replace_child(canvas, shop_page())
    write(BASE_UI, base)


if __name__ == "__main__":
    main()
