"""The bonus catalogue (one prefab a bonus: its kind, key and icon) and what the bonuses bring into a level:
the drone that hovers above the pilot, the shield bubble round the mecha, the invincibility sparkle."""
from content import asset, comp, image, mesh, obj, particles, rect, ref

# Catalogue order: kind, key (also the localisation key of its name), icon.
CATALOGUE = [
    ("CharacterFaster", "FAST_PILOT", "Sprites/BonusFaster"),
    ("Charge", "ENDLESS_CHARGE", "Sprites/BonusCharge"),
    ("Drone", "DRONE", "Sprites/BonusDrone"),
    ("Invincible", "INVINCIBLE", "Sprites/BonusInvincible"),
    ("Shield", "SHIELD", "Sprites/BonusShield"),
    ("Shockwave", "SHOCKWAVE", "Sprites/BonusShockwave"),
]


def bonus(kind, key, sprite):
    return obj("Bonus" + kind, components=[comp(kind, key=key, sprite=sprite, cost=0)])


def drone():
    # A round body with four arms and spinning rotors; it throws the pilot's bombs.
    arms, rotors = [], []
    for i, (x, z) in enumerate([(1, 1), (-1, 1), (1, -1), (-1, -1)]):
        arms.append(obj("Arm%d" % i, pos=(0.55 * x, 0, 0.55 * z), rot=(0, 45 * x * z, 0), scale=(1.2, 0.12, 0.18),
                        components=[mesh("Cube", "#3A4452")]))
        rotors.append(obj("Rotor%d" % i, pos=(1.0 * x, 0.18, 1.0 * z), components=[comp("AutoRotate", angle=[0, 900, 0])],
                          children=[obj("Blade", scale=(1.0, 0.04, 0.14), components=[mesh("Cube", "#D0D8E0")]),
                                    obj("Blade2", rot=(0, 90, 0), scale=(1.0, 0.04, 0.14),
                                        components=[mesh("Cube", "#D0D8E0")])]))
    return obj("Drone", scale=0.7, components=[comp("DroneBomb", bomb=asset("Prefabs/Bomb"))], children=[
        obj("Body", scale=(0.9, 0.5, 0.9), components=[mesh("Sphere", "#E8B030")]),
        obj("Eye", pos=(0, -0.1, -0.42), scale=(0.35, 0.2, 0.1), components=[mesh("Cube", "#1C2A3A")]),
        obj("Light", pos=(0, 0.3, 0), scale=0.2, components=[mesh("Sphere", "#FF4040")]),
    ] + arms + rotors)


def shield_bubble():
    # Translucent, round the whole mecha; its scale pulses between 15 and 16.
    return obj("ShieldBubble", scale=15, components=[mesh("Sphere", "#3AA8FF38")])


def invincible_fx():
    return obj("FxInvincible", components=[particles(
        looping=True, rateOverTime=30, startLifetime=[0.6, 1.0], startSpeed=[2, 4], startSize=[0.3, 0.6],
        startColor={"min": "#FFE070E0", "max": "#FFFFFFC0"}, shape="Sphere", shapeRadius=5,
        endSizeMultiplier=0.2, endAlphaMultiplier=0)])


# ---- the home screen's offer -------------------------------------------------------------------------------

OFFER_BLUE = "#2C63B8"   # white names on it: 6:1
NO_THANKS_GREY = "#44546E"
FULL = dict(anchor=(0, 0), anchor_max=(1, 1))


def words(name, value, size, box, pos=(0, 0), color="#FFFFFF", translated=True, bold=False):
    t = comp("Text", text=value, fontSize=size, color=color, alignment="MiddleCenter", raycastTarget=False)
    if bold:
        t["bold"] = True
    comps = [rect(pos, box), t]
    if translated:
        comps.append(comp("I18nElement"))
    return obj(name, layer=5, components=comps)


def bonus_button():
    """One offered bonus: its icon and name on a button that plays a rewarded ad, marked with the video
    icon until the bonus is earned. The name is written by the code (the bonus's key, translated). Tall and
    narrow: the offer stands at the sides of the screen, clear of the boss and the cockpit."""
    return obj("BonusButton", layer=5, components=[
        rect((0, 0), (300, 620)),
        comp("BonusButton", bActivate=ref("bActivate", "Button"), tName=ref("bActivate/tName", "Text"),
             iIcon=ref("bActivate/iIcon", "Image"), chest=ref("", "UI_ChestButton")),
        comp("UI_ChestButton", _videoImage=ref("bActivate/Video", "Image"))], children=[
        obj("bActivate", layer=5, components=[rect((0, 0), (0, 0), **FULL), image(OFFER_BLUE, "Sprites/Panel"),
                                              comp("Button")], children=[
            obj("iIcon", layer=5, components=[rect((0, 100), (220, 220)), image("#FFFFFF", raycast=False)]),
            words("tName", "", 44, (280, 200), (0, -130), translated=False, bold=True),
            obj("Video", layer=5, components=[rect((95, 250), (80, 80)),
                                              image("#FFD04A", "Sprites/Video", raycast=False)])])])


def bonus_menu():
    """The home menu's offer (as placed in Scenes/Main): a header over the title, up to two offer buttons
    at the sides of the screen (one stands at the left), and the decline button where the play button
    stands, under the cockpit, so that the pilot, the stations and a boss stay in sight."""
    return obj("BonusMenu", layer=5, active=False, components=[
        rect((0, 0), (0, 0), **FULL),
        comp("BMReward", bNoThanks=ref("Canvas/MenuHome/BonusMenu/bNoThanks", "Button"),
             _content=ref("Canvas/MenuHome/BonusMenu/Offer/Content", "Transform"),
             _pfBonusButton=asset("Prefabs/BonusButton"), persistence=2)], children=[
        obj("Offer", layer=5, components=[rect((0, -563), (1120, 200), anchor=(0.5, 1)),
                                          image("#101826", "Sprites/Panel", raycast=False)], children=[
            words("Title", "FREE_BONUS", 60, (1040, 90), (0, 45), "#FFD94D", bold=True),
            words("Hint", "BONUS_HINT", 40, (1040, 70), (0, -48), "#DDE4F0"),
            obj("Content", layer=5, components=[
                rect((0, -586), (1216, 700)),
                comp("HorizontalLayoutGroup", spacing=616, childAlignment="MiddleLeft")])]),
        obj("bNoThanks", layer=5, components=[rect((0, 313), (600, 190), anchor=(0.5, 0)),
                                              image(NO_THANKS_GREY, "Sprites/Panel"), comp("Button")],
            children=[words("Label", "NO_THANKS", 64, (560, 170))])])


def prefabs():
    files = {"Bonus" + kind: bonus(kind, key, sprite) for kind, key, sprite in CATALOGUE}
    files.update({"Drone": drone(), "ShieldBubble": shield_bubble(), "FxInvincible": invincible_fx(),
                  "BonusButton": bonus_button()})
    return files


def catalogue():
    """The module's catalogue field: the templates in order."""
    return [asset("Prefabs/Bonus" + kind) for kind, _, _ in CATALOGUE]
