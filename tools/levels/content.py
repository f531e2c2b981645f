"""Builders for prefab JSON (docs/content-format.md): objects, the engine's components and the game's."""


def obj(name, pos=None, rot=None, scale=None, tag=None, layer=None, active=None, components=None, children=None,
        prefab=None, overrides=None):
    o = {}
    if prefab:
        o["prefab"] = prefab
    if name:
        o["name"] = name
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [round(float(v), 4) for v in pos]
    if rot is not None:
        o["rotation"] = [round(float(v), 4) for v in rot]
    if scale is not None:
        o["scale"] = scale if isinstance(scale, (int, float)) else [round(float(v), 4) for v in scale]
    if overrides:
        o["overrides"] = overrides
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def ref(path, component=None):
    r = {"ref": path}
    if component:
        r["component"] = component
    return r


def asset(path):
    return {"asset": path}


def comp(type_, **fields):
    c = {"type": type_}
    c.update({k: v for k, v in fields.items() if v is not None})
    return c


# ---- engine components -------------------------------------------------------------------------------------

def rigidbody(mass=1.0, kinematic=False, gravity=True, constraints=None):
    return comp("Rigidbody", mass=mass, isKinematic=kinematic, useGravity=gravity, constraints=constraints)


def box(size=None, center=None, trigger=None):
    return comp("BoxCollider", size=size, center=center, isTrigger=trigger)


def sphere(radius, center=None, trigger=None):
    return comp("SphereCollider", radius=radius, center=center, isTrigger=trigger)


def capsule(radius, height, center=None):
    return comp("CapsuleCollider", radius=radius, height=height, center=center)


def mesh(kind, color, name="Default"):
    return comp("MeshRenderer", mesh=kind, materials=[{"name": name, "color": color}])


def part(bone, kind, material, pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1)):
    return {"bone": bone, "mesh": kind, "material": material, "position": list(pos), "rotation": list(rot),
            "scale": list(scale)}


def skinned(materials, parts):
    return comp("SkinnedMeshRenderer", materials=[{"name": n, "color": c} for n, c in materials], parts=parts)


def animator(controller):
    return comp("Animator", controller=asset("Animators/" + controller))


def particles(**fields):
    return comp("ParticleSystem", **fields)


# ---- UI ----------------------------------------------------------------------------------------------------

def rect(pos, size, anchor=(0.5, 0.5), pivot=(0.5, 0.5), anchor_max=None):
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor_max or anchor), pivot=list(pivot),
                sizeDelta=list(size), anchoredPosition=list(pos))


# Rounded panels are nine-sliced, so their corners stay round on a face of any shape.
SLICED = {"Sprites/Panel": [24, 24, 24, 24], "Sprites/PanelPressed": [24, 24, 24, 24]}


def image(color, sprite=None, filled=False, raycast=None):
    c = comp("Image", color=color, sprite=sprite, raycastTarget=raycast)
    if filled:
        c["imageType"] = "Filled"
        c["fillMethod"] = "Radial360"
    elif sprite in SLICED:
        c["imageType"] = "Sliced"
        c["border"] = SLICED[sprite]
    return c


def text(value, size=40, color="#FFFFFF", align="MiddleCenter"):
    return comp("Text", text=value, fontSize=size, color=color, alignment=align, raycastTarget=False)


def label(value, size=40, box_size=(200, 60)):
    # A word on a control is a localisation key: I18nElement shows it in the player's language.
    words = [rect((0, 0), box_size), text(value, size)]
    if any(ch.isalpha() for ch in value):
        words.append(comp("I18nElement"))
    return obj("Label", components=words)
