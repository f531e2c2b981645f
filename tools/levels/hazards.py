"""Builders of the hazards' prefabs (walls, bullets, bombs, explosions, rocks and spawners, props, piece
spawners), used by prefabs.py. World frame: the mecha at the origin facing +z; a prefab's origin is the
centre of its base on the ground, except a wall's (its middle, where a break blows its pieces from) and a
rock's (the ball's centre).

Layers: 10 ground (rocks and pieces land on it), 11 obstacles, 12 a wall's pieces, 13 projectiles (bullets,
bombs, the drill's reach), 15 armour (stops bullets only)."""
from constants import LAYERS
from content import box, comp, mesh, obj, particles, ref, rigidbody, sphere

OBSTACLE_LAYER = LAYERS["Obstacles"]
DEBRIS_LAYER = LAYERS["Debris"]
PROJECTILE_LAYER = LAYERS["Projectiles"]
ARMOUR_LAYER = LAYERS["Armour"]

# A wall: 8 wide, 13 high (too tall to fly over), 2 deep, broken in advance into 4 x 4 pieces. Its origin is
# its middle, WALL_H / 2 above the ground.
WALL_W, WALL_H, WALL_D = 8.0, 13.0, 2.0
MID = WALL_H / 2
WALL_COLS, WALL_ROWS = 4, 4
# The trigger volume reaches this far in front of the wall's face (towards the mecha), so a bullet or the
# drill's reach arrives in it before touching the wall.
WALL_REACH = 2.0
SPIKE_LENGTH = 6.0  # a spiked wall keeps the mecha farther off than the drill reaches


def wall_model(color, seam):
    """The intact wall drawn as bricks."""
    kids = [obj("Face", scale=(WALL_W, WALL_H, WALL_D), components=[mesh("Cube", color)])]
    for r in range(1, WALL_ROWS):
        kids.append(obj("Seam%d" % r, pos=(0, r * WALL_H / WALL_ROWS - MID, -WALL_D / 2 - 0.02),
                        scale=(WALL_W, 0.15, 0.05), components=[mesh("Cube", seam)]))
    for c in range(1, WALL_COLS):
        x = -WALL_W / 2 + c * WALL_W / WALL_COLS
        kids.append(obj("Joint%d" % c, pos=(x, 0, -WALL_D / 2 - 0.02),
                        scale=(0.15, WALL_H, 0.05), components=[mesh("Cube", seam)]))
    return kids


def wall_pieces(color):
    pw, ph = WALL_W / WALL_COLS, WALL_H / WALL_ROWS
    pieces = []
    for r in range(WALL_ROWS):
        for c in range(WALL_COLS):
            x = -WALL_W / 2 + (c + 0.5) * pw
            y = (r + 0.5) * ph - MID
            # Every other piece a shade darker, so the burst reads as bricks.
            shade = color if (r + c) % 2 == 0 else "#A9825A"
            pieces.append(obj("Piece%d" % (r * WALL_COLS + c), pos=(x, y, 0), layer=DEBRIS_LAYER, components=[
                rigidbody(mass=0.25), box(size=[pw * 0.95, ph * 0.95, WALL_D * 0.95]),
                mesh("Cube", shade)]))
    return pieces


def wall(name, extras=None, color="#C9A27A", seam="#7A5A3A"):
    """A breakable wall. Its first collider is the trigger volume; the model's box (tag "Obstacles") hurts
    the mecha; the fractures are real rigid bodies that a break blows apart. The model has a body of its
    own, so that only what enters the trigger volume itself reaches the wall's component (a body's
    contacts reach the behaviours on the body's object)."""
    model = obj("Model", tag="Obstacles", layer=OBSTACLE_LAYER,
                components=[rigidbody(mass=5, constraints="FreezeAll"),
                            box(size=[WALL_W, WALL_H, WALL_D])],
                children=wall_model(color, seam) + (extras or []))
    depth = WALL_D + WALL_REACH
    return obj(name, tag="Obstacle", layer=OBSTACLE_LAYER, components=[
        box(size=[WALL_W + 0.4, WALL_H, depth], center=[0, 0, (WALL_D - depth) / 2], trigger=True),
        rigidbody(mass=5, constraints="FreezeAll"),
        comp("BreakableWall", model=ref("Model"), fractures=ref("Fractures"))],
        children=[model, obj("Fractures", active=False, children=wall_pieces(color))])


def spiked_wall():
    """Stakes in front keep the mecha beyond the drill's reach: only bullets (or a blast) break it. The
    stakes are part of the model, so they go with it."""
    stakes = []
    for i, x in enumerate((-3, -1, 1, 3)):
        stakes.append(obj("Stake%d" % i, tag="Obstacles", layer=OBSTACLE_LAYER,
                          pos=(x, 1.6 - MID, -WALL_D / 2 - SPIKE_LENGTH / 2), components=[
                              box(size=[0.5, 0.5, SPIKE_LENGTH])], children=[
                              obj("Shaft", rot=(90, 0, 0), scale=(0.45, SPIKE_LENGTH / 2, 0.45),
                                  components=[mesh("Cylinder", "#606060")]),
                              obj("Tip", pos=(0, 0, -SPIKE_LENGTH / 2), scale=0.6,
                                  components=[mesh("Sphere", "#E03030")])]))
    return wall("WallSpiked", stakes, color="#C98A6A")


def armoured_wall():
    """A steel grille stops bullets (layer 15 meets only projectiles); the drill reaches through it. Its box
    lies ahead of the trigger volume and is deep enough that no bullet passes it within one step."""
    z = -WALL_D / 2 - WALL_REACH - 0.3
    bars = []
    for i in range(5):
        bars.append(obj("Bar%d" % i, pos=(-WALL_W / 2 + 0.4 + i * (WALL_W - 0.8) / 4, 0, 0),
                        scale=(0.35, WALL_H, 0.35), components=[mesh("Cube", "#AEB8C2")]))
    for i in range(4):
        bars.append(obj("Rail%d" % i, pos=(0, 1.5 + i * 3.3 - MID, 0), scale=(WALL_W, 0.35, 0.35),
                        components=[mesh("Cube", "#AEB8C2")]))
    grille = obj("Armour", layer=ARMOUR_LAYER, pos=(0, 0, z),
                 components=[box(size=[WALL_W + 0.4, WALL_H, 2.5], center=[0, 0, -1.25])], children=bars)
    return wall("WallArmoured", [grille], color="#8F9AA6", seam="#4A525C")


def bullet():
    return obj("Bullet", tag="Destroyer", layer=PROJECTILE_LAYER, components=[
        rigidbody(mass=2, gravity=False), sphere(0.4), comp("Bullet")], children=[
        obj("Ball", scale=0.8, components=[mesh("Sphere", "#FFB020")])])


def bomb():
    # Kinematic: jumps and rides are tweens; it still meets what it flies into.
    return obj("Bomb", layer=PROJECTILE_LAYER, components=[
        rigidbody(kinematic=True, gravity=False), sphere(0.45), comp("Bomb", Explosion={"asset": "Prefabs/Explosion"})],
        children=[obj("Shell", scale=0.7, components=[mesh("Sphere", "#202020")]),
                  obj("Fuse", pos=(0, 0.4, 0), scale=(0.1, 0.15, 0.1), components=[mesh("Cylinder", "#E0A040")])])


def explosion():
    """The blast and its effect; the effect removes the whole copy once its particles are gone."""
    fire = particles(looping=False, duration=0.9, rateOverTime=0, bursts=[{"time": 0, "count": 70}],
                     startLifetime=[0.5, 0.9], startSpeed=[7, 15], startSize=[1.2, 2.6],
                     startColor={"min": "#FFD040", "max": "#FF5010"}, shape="Sphere", shapeRadius=1.5,
                     endSizeMultiplier=0.4, endAlphaMultiplier=0, stopAction="Destroy", simulationSpace="World")
    smoke = particles(looping=False, duration=1.4, rateOverTime=0, bursts=[{"time": 0.1, "count": 30}],
                      startLifetime=[0.9, 1.4], startSpeed=[2, 5], startSize=[2, 3.5],
                      startColor={"min": "#303030C0", "max": "#606060A0"}, shape="Sphere", shapeRadius=2,
                      gravityModifier=-0.1, endSizeMultiplier=1.8, endAlphaMultiplier=0, simulationSpace="World")
    return obj("Explosion", components=[comp("Explosion"), fire], children=[obj("Smoke", components=[smoke])])


def rock():
    # Its origin is the ball's centre, so it rolls round it (a rock placed on the ground stands at y 1.5).
    return obj("Rock", tag="Obstacles", layer=OBSTACLE_LAYER, components=[
        rigidbody(mass=10), sphere(1.5), comp("Rock")], children=[
        obj("Stone", scale=3, components=[mesh("Sphere", "#7A6E62")]),
        obj("Lump", pos=(0.9, 0.7, 0.4), scale=1.3, components=[mesh("Sphere", "#6A5E52")]),
        obj("Lump2", pos=(-0.8, -0.5, -0.7), scale=1.1, components=[mesh("Sphere", "#8A7E70")])])


def cannon(color):
    """A barrel pointing towards the mecha (-z) with the muzzle and the spawn point in front of it."""
    return [obj("Barrel", pos=(0, 0, -1.2), rot=(90, 0, 0), scale=(2.2, 1.6, 2.2), components=[mesh("Cylinder", color)]),
            obj("Breech", scale=(2.6, 2.6, 2.6), components=[mesh("Sphere", "#404850")]),
            obj("Mouth", pos=(0, 0, -2.8), rot=(90, 0, 0), scale=(1.8, 0.05, 1.8), components=[mesh("Cylinder", "#101010")])]


def rock_spawner(fire_rate=4.0, first=2.0, force=3000.0):
    """Unlimited: hangs from a gantry (Gantry), high above even a flying mecha, and fires for the whole
    level. The rocks drop onto the road and roll at the mecha."""
    return obj("RockSpawner", pos=(0, 18, 0), components=[comp(
        "RockSpawner", objectToSpawn={"asset": "Prefabs/Rock"}, fireRate=fire_rate, firstShoot=first,
        forceThrow=force, lifeTimeObject=10, shootNb=-1, spawnPos=ref("SpawnPos", "Transform"),
        hole=ref("Hole"))], children=cannon("#B04030") + [
        obj("SpawnPos", pos=(0, -1.5, -4.5), rot=(0, 180, 0)),
        obj("Hole", active=False)])


def gantry():
    """The frame an unlimited spawner hangs from, outside the mecha's reach on both sides."""
    return obj("Gantry", children=[
        obj("PostL", pos=(-25, 10.5, 0), scale=(1.5, 21, 1.5), components=[mesh("Cube", "#50565E")]),
        obj("PostR", pos=(25, 10.5, 0), scale=(1.5, 21, 1.5), components=[mesh("Cube", "#50565E")]),
        obj("Beam", pos=(0, 21, 0), scale=(51.5, 1.5, 1.5), components=[mesh("Cube", "#50565E")])])


def rock_spawner_limited(shots=3, fire_rate=3.0, first=2.0, force=3000.0):
    """Limited: a turret on a tower that stands in the road (it hurts like any block), fires `shots` rocks
    and then sinks into the ground, leaving its hole."""
    return obj("RockSpawnerLimited", tag="Obstacles", layer=OBSTACLE_LAYER, components=[
        rigidbody(mass=20, constraints="FreezeAll"), box(size=[4, 8, 4], center=[0, 4, 0]),
        comp("RockSpawner", objectToSpawn={"asset": "Prefabs/Rock"}, fireRate=fire_rate, firstShoot=first,
             forceThrow=force, lifeTimeObject=10, shootNb=shots, spawnPos=ref("SpawnPos", "Transform"),
             hole=ref("Hole"), endPos=ref("EndPos", "Transform"))], children=[
        obj("Tower", pos=(0, 3, 0), scale=(3.6, 6, 3.6), components=[mesh("Cube", "#6A4A3A")]),
        obj("Turret", pos=(0, 7, 0), children=cannon("#D08030")),
        obj("SpawnPos", pos=(0, 5.5, -5), rot=(0, 180, 0)),
        obj("EndPos", pos=(0, -12, 0)),
        obj("Hole", pos=(0, 0.03, 0), scale=(5.5, 0.05, 5.5), children=[
            obj("Pit", components=[mesh("Cylinder", "#151515")])])])


def windmill():
    """A spinning prop beside the road."""
    blades = [obj("Blade%d" % i, rot=(0, 0, 90 * i), children=[
        obj("Sail", pos=(0, 3, 0), scale=(1.2, 6, 0.2), components=[mesh("Cube", "#E8E0D0")])]) for i in range(4)]
    return obj("Windmill", children=[
        obj("Mast", pos=(0, 7, 0), scale=(1.2, 14, 1.2), components=[mesh("Cylinder", "#8A6A4A")]),
        obj("Hub", pos=(0, 14, -1), components=[comp("AutoRotate", angle=[0, 0, 90])],
            children=[obj("Cap", scale=1.4, components=[mesh("Sphere", "#C04040")])] + blades)])


def small_piece():
    """The pilot's small piece: what piece spawners scatter; it lands and stays."""
    return obj("SmallPiece", components=[box(size=[0.6, 0.6, 0.6])], children=[
        obj("Gem", scale=(0.6, 0.6, 0.6), rot=(45, 45, 0), components=[mesh("Cube", "#40E0F0")])])


def piece_spawner():
    """A dispenser beside the road that scatters small pieces three times a level."""
    return obj("PieceSpawner", components=[comp("PieceSpawner")], children=[
        obj("Base", pos=(0, 0.75, 0), scale=(2.5, 1.5, 2.5), components=[mesh("Cube", "#3A6A8A")]),
        obj("Top", pos=(0, 1.6, 0), scale=(1.6, 0.3, 1.6), components=[mesh("Cylinder", "#40E0F0")])])


def piece_container():
    return obj("PieceContainer", components=[comp("PieceContainer")], children=[
        obj("Crate", pos=(0, 1, 0), scale=2, components=[mesh("Cube", "#3A6A8A")])])


def prefabs():
    return {
        "Wall": wall("Wall"),
        "WallSpiked": spiked_wall(),
        "WallArmoured": armoured_wall(),
        "Bullet": bullet(),
        "Bomb": bomb(),
        "Explosion": explosion(),
        "Rock": rock(),
        "RockSpawner": rock_spawner(),
        "RockSpawnerLimited": rock_spawner_limited(),
        "Gantry": gantry(),
        "Windmill": windmill(),
        "SmallPiece": small_piece(),
        "PieceSpawner": piece_spawner(),
        "PieceContainer": piece_container(),
    }
