"""The bonus catalogue (one prefab a bonus: its kind, key and icon) and what the bonuses bring into a level:
the drone that hovers above the pilot, the shield bubble round the mecha, the invincibility sparkle."""
from content import asset, comp, mesh, obj, particles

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
    return obj("Drone", components=[comp("DroneBomb", bomb=asset("Prefabs/Bomb"))], children=[
        obj("Body", scale=(0.9, 0.5, 0.9), components=[mesh("Sphere", "#E8B030")]),
        obj("Eye", pos=(0, -0.1, -0.42), scale=(0.35, 0.2, 0.1), components=[mesh("Cube", "#1C2A3A")]),
        obj("Light", pos=(0, 0.3, 0), scale=0.2, components=[mesh("Sphere", "#FF4040")]),
    ] + arms + rotors)


def shield_bubble():
    # Translucent, round the whole mecha; its scale pulses between 15 and 16.
    return obj("ShieldBubble", scale=15, components=[mesh("Sphere", "#60C0FF40")])


def invincible_fx():
    return obj("FxInvincible", components=[particles(
        looping=True, rateOverTime=30, startLifetime=[0.6, 1.0], startSpeed=[2, 4], startSize=[0.3, 0.6],
        startColor={"min": "#FFE070E0", "max": "#FFFFFFC0"}, shape="Sphere", shapeRadius=5,
        endSizeMultiplier=0.2, endAlphaMultiplier=0)])


def prefabs():
    files = {"Bonus" + kind: bonus(kind, key, sprite) for kind, key, sprite in CATALOGUE}
    files.update({"Drone": drone(), "ShieldBubble": shield_bubble(), "FxInvincible": invincible_fx()})
    return files


def catalogue():
    """The module's catalogue field: the templates in order."""
    return [asset("Prefabs/Bonus" + kind) for kind, _, _ in CATALOGUE]
