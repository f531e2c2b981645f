"""The pilot models (one prefab each, all on the same skeleton so the pilot's animator drives every one) and
the skin menu: nine colour skins (a pilot colour and a mecha colour each) and the pilot models' gallery
with its random unlock. Written into assets/Prefabs/ through prefabs.py.

A model's materials whose names contain "SkinCharacter" take the colour skin's pilot colour; the others
(visors, metal, horns, ears' insides) are the model's own. Each model's menu picture is drawn by
tools/gen_sprites.cpp (Sprites/Skins/<picture>)."""
from constants import LAYERS
from content import animator, capsule, comp, image, obj, part, rect, ref, rigidbody, skinned
import framework_ui

MECHA_LAYER = LAYERS["Mecha"]
PILOT_RADIUS = 0.25

SUIT, LIMBS = ("SkinCharacterSuit", "#F2A93B"), ("SkinCharacterLimbs", "#D98A1E")
VISOR, BOOTS = ("Visor", "#1C2A3A"), ("Boots", "#3A3A3A")
METAL = ("Metal", "#9AA4AE")


def skeleton():
    """The pilot's bones; the Pilot animator's clips move these."""
    return obj("Hips", pos=(0, 0.8, 0), children=[
        obj("Spine", pos=(0, 0.15, 0), children=[
            obj("Head", pos=(0, 0.75, 0)),
            obj("ArmL", pos=(-0.33, 0.52, 0)),
            obj("ArmR", pos=(0.33, 0.52, 0), children=[obj("HandRight", pos=(0, -0.5, 0.05))]),
        ]),
        obj("LegL", pos=(-0.13, -0.12, 0), children=[obj("Foot", pos=(0, -0.62, 0.05))]),
        obj("LegR", pos=(0.13, -0.12, 0), children=[obj("Foot", pos=(0, -0.62, 0.05))]),
    ])


def limbs(arm=1, leg=1, boots=3):
    """Arms, legs and feet with the given material indices."""
    return [
        part("Hips/Spine/ArmL", "Capsule", arm, pos=(0, -0.25, 0), scale=(0.14, 0.25, 0.14)),
        part("Hips/Spine/ArmR", "Capsule", arm, pos=(0, -0.25, 0), scale=(0.14, 0.25, 0.14)),
        part("Hips/LegL", "Capsule", leg, pos=(0, -0.2, 0), scale=(0.16, 0.22, 0.16)),
        part("Hips/LegR", "Capsule", leg, pos=(0, -0.2, 0), scale=(0.16, 0.22, 0.16)),
        part("Hips/LegL/Foot", "Cube", boots, scale=(0.18, 0.1, 0.28)),
        part("Hips/LegR/Foot", "Cube", boots, scale=(0.18, 0.1, 0.28)),
    ]


def torso(mat=0, spine=(0.5, 0.55, 0.32)):
    return [part("Hips", "Cube", mat, pos=(0, 0.05, 0), scale=(0.45, 0.25, 0.3)),
            part("Hips/Spine", "Cube", mat, pos=(0, 0.3, 0), scale=spine)]


def pilot_parts():
    return torso() + [
        part("Hips/Spine/Head", "Sphere", 0, scale=(0.42, 0.42, 0.42)),
        part("Hips/Spine/Head", "Cube", 2, pos=(0, 0.02, 0.17), scale=(0.3, 0.14, 0.1)),
    ] + limbs()


def robot_parts():
    # A box head with glowing eyes and an antenna with a red tip, a chest panel.
    return torso(spine=(0.56, 0.58, 0.36)) + [
        part("Hips/Spine", "Cube", 2, pos=(0, 0.36, 0.17), scale=(0.3, 0.22, 0.04)),
        part("Hips/Spine/Head", "Cube", 2, pos=(0, 0.02, 0), scale=(0.46, 0.4, 0.4)),
        part("Hips/Spine/Head", "Cube", 4, pos=(0, 0.05, 0.2), scale=(0.32, 0.08, 0.03)),
        part("Hips/Spine/Head", "Cylinder", 2, pos=(0, 0.36, 0), scale=(0.04, 0.16, 0.04)),
        part("Hips/Spine/Head", "Sphere", 5, pos=(0, 0.54, 0), scale=(0.12, 0.12, 0.12)),
        part("Hips/Spine/Head", "Cube", 2, pos=(-0.25, 0.02, 0), scale=(0.06, 0.16, 0.16)),
        part("Hips/Spine/Head", "Cube", 2, pos=(0.25, 0.02, 0), scale=(0.06, 0.16, 0.16)),
    ] + limbs(arm=2, leg=1, boots=3)


def astro_parts():
    # A big bubble helmet with a gold visor and a backpack with two tanks.
    return torso() + [
        part("Hips/Spine/Head", "Sphere", 2, pos=(0, 0.04, 0), scale=(0.62, 0.62, 0.62)),
        part("Hips/Spine/Head", "Sphere", 4, pos=(0, 0.02, 0.16), scale=(0.42, 0.34, 0.34)),
        part("Hips/Spine", "Cube", 2, pos=(0, 0.32, -0.26), scale=(0.46, 0.56, 0.22)),
        part("Hips/Spine", "Cylinder", 5, pos=(-0.12, 0.32, -0.4), scale=(0.14, 0.24, 0.14)),
        part("Hips/Spine", "Cylinder", 5, pos=(0.12, 0.32, -0.4), scale=(0.14, 0.24, 0.14)),
    ] + limbs(arm=1, leg=1, boots=2)


def cat_parts():
    # Pointed ears with pink insides, green eyes, whiskers, and a tail that curls up behind.
    ears = []
    for side in (-1, 1):
        ears += [part("Hips/Spine/Head", "Cube", 0, pos=(side * 0.13, 0.22, -0.02), rot=(0, 0, side * 45),
                      scale=(0.16, 0.16, 0.06)),
                 part("Hips/Spine/Head", "Cube", 4, pos=(side * 0.13, 0.21, 0.015), rot=(0, 0, side * 45),
                      scale=(0.1, 0.1, 0.02))]
    whiskers = [part("Hips/Spine/Head", "Cube", 2, pos=(side * 0.2, -0.04 + dy, 0.17), rot=(0, 0, side * a),
                     scale=(0.16, 0.012, 0.012)) for side in (-1, 1) for dy, a in ((0.02, 10), (-0.02, -10))]
    return torso() + [
        part("Hips/Spine/Head", "Sphere", 0, scale=(0.44, 0.4, 0.42)),
        part("Hips/Spine/Head", "Sphere", 5, pos=(-0.08, 0.03, 0.18), scale=(0.09, 0.1, 0.06)),
        part("Hips/Spine/Head", "Sphere", 5, pos=(0.08, 0.03, 0.18), scale=(0.09, 0.1, 0.06)),
        part("Hips/Spine/Head", "Sphere", 4, pos=(0, -0.05, 0.21), scale=(0.06, 0.05, 0.04)),
        part("Hips", "Capsule", 1, pos=(0, 0.05, -0.34), rot=(-50, 0, 0), scale=(0.1, 0.22, 0.1)),
        part("Hips", "Capsule", 1, pos=(0, 0.4, -0.5), rot=(-10, 0, 0), scale=(0.1, 0.2, 0.1)),
    ] + ears + whiskers + limbs()


def viking_parts():
    # A round iron helmet with two curved horns, a nose guard and a braided red beard.
    horns = []
    for side in (-1, 1):
        # A z turn leans a part's top towards -x: the horns lean out, then curl up.
        horns += [part("Hips/Spine/Head", "Capsule", 4, pos=(side * 0.27, 0.1, 0), rot=(0, 0, -side * 60),
                       scale=(0.09, 0.12, 0.09)),
                  part("Hips/Spine/Head", "Capsule", 4, pos=(side * 0.36, 0.26, 0), rot=(0, 0, -side * 12),
                       scale=(0.07, 0.1, 0.07))]
    return torso() + [
        part("Hips/Spine/Head", "Sphere", 6, scale=(0.4, 0.4, 0.4)),
        part("Hips/Spine/Head", "Sphere", 2, pos=(0, 0.07, 0), scale=(0.46, 0.38, 0.46)),
        part("Hips/Spine/Head", "Cylinder", 2, pos=(0, 0.02, 0), scale=(0.48, 0.02, 0.48)),
        part("Hips/Spine/Head", "Cube", 2, pos=(0, -0.02, 0.22), scale=(0.05, 0.18, 0.04)),
        part("Hips/Spine/Head", "Cube", 5, pos=(0, -0.16, 0.14), rot=(20, 0, 0), scale=(0.3, 0.26, 0.14)),
        part("Hips/Spine", "Capsule", 5, pos=(0, 0.42, 0.2), scale=(0.09, 0.12, 0.09)),
    ] + horns + limbs(boots=3)


# name of the template object, key in the store, menu picture, materials, parts
MODELS = [
    ("PilotBody", "PILOT", "Pilot", [SUIT, LIMBS, VISOR, BOOTS], pilot_parts),
    ("PilotRobot", "ROBOT", "Robot", [SUIT, LIMBS, METAL, BOOTS, ("Eyes", "#40E0FF"), ("Tip", "#FF3030")],
     robot_parts),
    ("PilotAstro", "ASTRO", "Astro", [SUIT, LIMBS, ("Helmet", "#F2F2F4"), BOOTS, ("GoldVisor", "#E0B040"),
                                      ("Tanks", "#B8BEC6")], astro_parts),
    ("PilotCat", "CAT", "Cat", [SUIT, LIMBS, ("Whiskers", "#FFFFFF"), BOOTS, ("Pink", "#FF9EB5"),
                                ("CatEyes", "#5BC236")], cat_parts),
    ("PilotViking", "VIKING", "Viking", [SUIT, LIMBS, ("Iron", "#8A9096"), BOOTS, ("Horn", "#EDE3C8"),
                                         ("Beard", "#B5541D"), ("Face", "#F2C6A0")], viking_parts),
]


def pilot_model(name, key, picture, mats, parts):
    return obj(name, tag="Player", layer=MECHA_LAYER, components=[
        rigidbody(mass=1, constraints="FreezeRotation"),
        capsule(PILOT_RADIUS, 1.6, center=[0, 0.8, 0]),
        animator("Pilot"),
        comp("Character", HandRight=ref("Model/Hips/Spine/ArmR/HandRight"), Spine=ref("Model/Hips/Spine")),
        comp("Skin", key=key, sprite="Sprites/Skins/" + picture),
    ], children=[obj("Model", components=[skinned(mats, parts())], children=[skeleton()])])


# id, pilot colour, mecha colour, free from the start
COLOR_SKINS = [
    (0, "#F2A93B", "#5A86BA", True),   # the mecha's own blue and the pilot's orange
    (1, "#E53935", "#8A9099", True),
    (2, "#43A047", "#6E7D3A", False),
    (3, "#8E44AD", "#C9A227", False),
    (4, "#F5F5F5", "#33363B", False),
    (5, "#FF6FB5", "#1FA39A", False),
    (6, "#FFD23F", "#B3261E", False),
    (7, "#4DD0E1", "#2E3D9C", False),
    (8, "#3A3A3A", "#F57C00", False),
]

PANEL = framework_ui.PANEL
FRAME = "#2A3345"
GOLD = "#FFD23F"


def color_button(i, sid, pilot, mecha, free, pos):
    me = "Panel/Colors/Skin%d" % sid
    return obj("Skin%d" % sid, layer=5, components=[
        rect(pos, (240, 240)), image(FRAME, "Sprites/Panel"), comp("Button"),
        comp("SkinButton", bSelect=ref(me, "Button"), iD=sid, iSelect=ref(me, "Image"),
             iColorPlayer=ref(me + "/Pilot", "Image"), iColorMecha=ref(me + "/Mecha", "Image"),
             iLock=ref(me + "/Lock"), colorActive=GOLD, baseColor=FRAME, skinMenu=ref("", "SMUnlockRandom"),
             unlockByDefault=free)], children=[
        obj("Mecha", layer=5, components=[rect((0, -18), (180, 144)), image(mecha, "Sprites/Panel", raycast=False)]),
        obj("Pilot", layer=5, components=[rect((0, 30), (124, 124)), image(pilot, "Sprites/Character",
                                                                           raycast=False)]),
        obj("Lock", layer=5, components=[rect((68, -68), (96, 96)), image("#101521E0", "Sprites/Circle",
                                                                             raycast=False)], children=[
            obj("Icon", layer=5, components=[rect((0, 0), (64, 64)), image("#FFFFFF", "Sprites/Video",
                                                                             raycast=False)])]),
    ])


def model_button(key, picture, pos):
    me = "Panel/Pilots/Model" + key
    return obj("Model" + key, layer=5, components=[
        rect(pos, (190, 190)), image(FRAME, "Sprites/Panel"), comp("Button"),
        comp("SkinModelButton", key=key, bSelect=ref(me, "Button"), iSelect=ref(me, "Image"),
             iLock=ref(me + "/Lock"), colorActive=GOLD, baseColor=FRAME)], children=[
        obj("Picture", layer=5, components=[rect((0, 0), (170, 170)),
                                            image("#FFFFFF", "Sprites/Skins/" + picture, raycast=False)]),
        obj("Lock", layer=5, components=[rect((0, 0), (190, 190)), image("#0A0E1690", "Sprites/Panel",
                                                                           raycast=False)], children=[
            obj("Icon", layer=5, components=[rect((0, 0), (80, 80)), image("#FFFFFF", "Sprites/Lock",
                                                                             raycast=False)])]),
    ])


def skin_menu():
    """The menu of colour skins and pilot models. It fills the upper half of the screen, so the mecha and
    its pilot below show each choice at once; the rest of the screen is covered by a clear blocker, so the
    home menu's buttons wait until the menu is closed."""
    colors = [color_button(i, sid, p, m, free, ((i % 3 - 1) * 270, 440 - (i // 3) * 270))
              for i, (sid, p, m, free) in enumerate(COLOR_SKINS)]
    models = [model_button(key, picture, ((i - (len(MODELS) - 1) / 2) * 205, 0))
              for i, (_, key, picture, _, _) in enumerate(MODELS)]
    unlock = obj("bUnlock", layer=5, components=[
        rect((80, -670), (640, 140)), image(framework_ui.GREEN, "Sprites/Panel"), comp("Button")], children=[
        obj("Video", layer=5, components=[rect((-255, 0), (90, 90)), image("#FFFFFF", "Sprites/Video",
                                                                           raycast=False)]),
        framework_ui.words("NEW PILOT", 48, (480, 120), (45, 0))])
    back = obj("bBack", layer=5, components=[rect((-440, -670), (150, 140)), image(framework_ui.SLATE, "Sprites/Panel"),
                                              comp("Button")], children=[
        obj("Icon", layer=5, components=[rect((0, 0), (96, 96)), image("#FFFFFF", "Sprites/Back", raycast=False)])])
    # Below the progress strip, so no edge of it peeks out over the panel.
    panel = obj("Panel", layer=5, components=[rect((0, -1115), (1160, 1560), anchor=(0.5, 1)),
                                              image(PANEL + "FA", "Sprites/Panel")], children=[
        framework_ui.words("SKINS", 80, (700, 110), (0, 705)),
        framework_ui.words("COLOURS", 52, (700, 70), (0, 615), "#C8D2E4"),
        obj("Colors", layer=5, components=[rect((0, 0), (900, 1300))], children=colors),
        framework_ui.words("PILOTS", 52, (700, 70), (0, -305), "#C8D2E4"),
        obj("Pilots", layer=5, components=[rect((0, -450), (1100, 200))], children=models),
        unlock, back])
    return obj("SkinMenu", layer=5, active=False, components=[
        rect((0, 0), (0, 0), **framework_ui.FULL),
        comp("SMUnlockRandom", bBack=ref("Panel/bBack", "Button"), bUnlock=ref("Panel/bUnlock", "Button"))],
        children=[obj("Blocker", layer=5, components=[rect((0, 0), (0, 0), **framework_ui.FULL),
                                                      image("#00000030")]), panel])


def prefabs():
    files = {name: pilot_model(name, key, picture, mats, parts) for name, key, picture, mats, parts in MODELS}
    files["SkinMenu"] = skin_menu()
    return files
