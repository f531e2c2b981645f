"""The framework's own screens: the settings panel, the consent screen, the no-connection screen and the
rating popup. Every word on them is a localisation key (I18n/<CODE>.json) carried by an I18nElement."""
from content import asset, comp, obj, rect, ref, image

PANEL = "#1F2A3D"
DIM = "#000000B0"
BLUE = "#2C63B8"     # white labels on it: 6:1
GREEN = "#2E7D32"    # 5.1:1
SLATE = "#44546E"    # 7.1:1
WHITE = "#FFFFFF"
FULL = dict(anchor=(0, 0), anchor_max=(1, 1))


def canvas(order):
    return comp("Canvas", referenceResolution=[1248, 2688], matchWidthOrHeight=1, sortingOrder=order)


def words(key, size=56, box=(800, 100), pos=(0, 0), color=WHITE, align="MiddleCenter", name="Label"):
    """A translated text: its initial text is the key."""
    return obj(name, layer=5, components=[
        rect(pos, box),
        comp("Text", text=key, fontSize=size, color=color, alignment=align, raycastTarget=False),
        comp("I18nElement")])


def button(name, key, pos, size=(720, 170), color=BLUE, label_size=60):
    return obj(name, layer=5, components=[rect(pos, size), image(color, "Sprites/Panel"), comp("Button")],
               children=[words(key, label_size, (size[0] - 40, size[1] - 20))])


def icon_button(name, sprite, pos, size=(200, 200), color=WHITE):
    return obj(name, layer=5, components=[rect(pos, size), image(color, sprite), comp("Button")])


def toggle_button(name, sprite):
    """A settings switch: its icon, and a slash across it while its feature is off (the code shows it)."""
    b = icon_button(name, sprite, (0, 0))
    b["children"] = [obj("Off", layer=5, rot=(0, 0, 45), active=False,
                         components=[rect((0, 0), (22, 240)), image("#E04848", raycast=False)])]
    return b


def backdrop(name="Backdrop", clickable=False):
    comps = [rect((0, 0), (0, 0), **FULL), image(DIM)]
    if clickable:
        comps.append(comp("Button"))
    return obj(name, layer=5, components=comps)


def panel(name, size, children, pos=(0, 0)):
    return obj(name, layer=5, components=[rect(pos, size), image(PANEL, "Sprites/Panel")], children=children)


def settings_panel():
    p = "Canvas/Panel/"
    bts = "Canvas/Panel/panelBts/"
    manager = comp(
        "SettingManager",
        bClose=ref(p + "bClose", "Button"),
        bCloseBlackBG=ref("Canvas/bCloseBlackBG", "Button"),
        bDataPrivacy=ref(p + "bDataPrivacy", "Button"),
        bSoundEffect=ref(bts + "bSoundEffect", "Button"),
        bSoundMusic=ref(bts + "bSoundMusic", "Button"),
        bVibration=ref(bts + "bVibration", "Button"),
        bLang=ref(bts + "bLang", "Button"),
        panelBts=ref(p + "panelBts"),
        tVersion=ref(p + "bVersion/tVersion", "Text"),
        bVersion=ref(p + "bVersion", "Button"),
        debugPanel=ref("Canvas/DebugPanel"),
        tDebug=ref("Canvas/DebugPanel/Panel/tDebug", "Text"),
        bDebugClose=ref("Canvas/DebugPanel/Panel/bDebugClose", "Button"))
    debug = obj("DebugPanel", layer=5, active=False, components=[rect((0, 0), (0, 0), **FULL)], children=[
        backdrop(),
        panel("Panel", (1100, 1300), [
            obj("tDebug", layer=5, components=[
                rect((0, 80), (1000, 1000)),
                comp("Text", text="", fontSize=44, color="#DDE4F0", alignment="UpperLeft", raycastTarget=False)]),
            button("bDebugClose", "CLOSE", (0, -520), (500, 150), SLATE, 56)])])
    row = obj("panelBts", layer=5, components=[
        rect((0, 200), (920, 240)),
        comp("HorizontalLayoutGroup", spacing=30, childAlignment="MiddleCenter")], children=[
        toggle_button("bSoundEffect", "Sprites/SoundEffect"),
        toggle_button("bSoundMusic", "Sprites/Music"),
        toggle_button("bVibration", "Sprites/Vibration"),
        obj("bLang", layer=5, components=[
            rect((0, 0), (200, 200)), comp("Image", color=WHITE, sprite="Sprites/I18n/EN", preserveAspect=True),
            comp("Button")])])
    version = obj("bVersion", layer=5, components=[rect((0, -560), (900, 100)), image("#FFFFFF00"), comp("Button")],
                  children=[obj("tVersion", layer=5, components=[
                      rect((0, 0), (900, 100)),
                      comp("Text", text="", fontSize=40, color="#C8D2E4", alignment="MiddleCenter",
                           raycastTarget=False)])])
    body = panel("Panel", (1040, 1400), [
        words("SETTINGS", 72, (660, 130), (0, 560)),  # centred: the close button stands clear at its right
        icon_button("bClose", "Sprites/Close", (420, 600), (140, 140)),
        row,
        words("SETTINGS_HINT", 44, (900, 110), (0, 20), "#C8D2E4"),
        button("bDataPrivacy", "PRIVACY", (0, -220)),
        version])
    return obj("SettingsPanel", layer=5, components=[rect((0, 0), (0, 0), **FULL), manager],
               children=[obj("Canvas", layer=5, components=[rect((0, 0), (0, 0), **FULL), canvas(50)],
                             children=[backdrop("bCloseBlackBG", clickable=True), body, debug])])


def privacy_button():
    """One partner: its name (a company's, the same in every language) and under it what it does for the
    game, both written by the code."""
    return obj("BPrivacy", layer=5, components=[rect((0, 0), (460, 110)), image(SLATE, "Sprites/Panel"),
                                                comp("Button")],
               children=[obj("Label", layer=5, components=[
                   rect((0, 16), (430, 56)),
                   comp("Text", text="", fontSize=36, color=WHITE, alignment="MiddleCenter", bold=True,
                        raycastTarget=False)]),
                         obj("Role", layer=5, components=[
                   rect((0, -26), (430, 42)),
                   comp("Text", text="", fontSize=30, color="#C8D2E4", alignment="MiddleCenter",
                        raycastTarget=False)])])


def toggle_row(name, key, y):
    return obj(name + "Row", layer=5, components=[rect((0, y), (900, 170))], children=[
        words(key, 50, (620, 150), (-130, 0), align="MiddleLeft"),
        obj(name, layer=5, components=[
            rect((330, 0), (150, 150)), image(SLATE, "Sprites/Panel"),
            comp("Toggle", graphic=ref("Canvas/step3/Panel/" + name + "Row/" + name + "/Check", "Image"))],
            children=[obj("Check", layer=5, components=[rect((0, 0), (110, 110)), image(WHITE, "Sprites/Check")])])])


def gdpr_screen():
    s1, s2, s3 = "Canvas/step1/Panel/", "Canvas/step2/Panel/", "Canvas/step3/Panel/"
    manager = comp(
        "GdprManager",
        canvas=ref("Canvas"),
        pfBPrivacy=asset("Prefabs/PrivacyButton"),
        gridPrivacies=ref(s2 + "gridPrivacies"),
        step1=ref("Canvas/step1"), step2=ref("Canvas/step2"), step3=ref("Canvas/step3"),
        bS1Accept=ref(s1 + "bS1Accept", "Button"), bS1No=ref(s1 + "bS1No", "Button"),
        bS2Accept=ref(s2 + "bS2Accept", "Button"), bS2Next=ref(s2 + "bS2Next", "Button"),
        bS3Accept=ref(s3 + "bS3Accept", "Button"), bS3Back=ref(s3 + "bS3Back", "Button"),
        togAnalytics=ref(s3 + "togAnalyticsRow/togAnalytics", "Toggle"),
        togAds=ref(s3 + "togAdsRow/togAds", "Toggle"),
        texts=[ref(s1 + "Body", "Text"), ref(s2 + "Body", "Text"), ref(s3 + "Body", "Text")])

    def step(name, children):
        return obj(name, layer=5, active=False, components=[rect((0, 0), (0, 0), **FULL)],
                   children=[panel("Panel", (1120, 2000), children)])

    step1 = step("step1", [
        words("GDPR_TITLE", 80, (1000, 130), (0, 840)),
        words("GDPR_STEP1_TEXT", 48, (1000, 900), (0, 250), "#DDE4F0", "UpperCenter", "Body"),
        button("bS1Accept", "ACCEPT_ALL", (0, -560), color=GREEN),
        button("bS1No", "MORE_OPTIONS", (0, -780), color=SLATE)])
    step2 = step("step2", [
        words("GDPR_PARTNERS_TITLE", 72, (1000, 120), (0, 880)),
        words("GDPR_STEP2_TEXT", 44, (1000, 260), (0, 690), "#DDE4F0", "UpperCenter", "Body"),
        obj("gridPrivacies", layer=5, components=[rect((0, 40), (1000, 1000))]),
        button("bS2Accept", "ACCEPT_ALL", (0, -640), (500, 160), GREEN, 54),
        button("bS2Next", "CHOOSE", (0, -830), (500, 160), SLATE, 54)])
    step3 = step("step3", [
        words("GDPR_CHOICE_TITLE", 72, (1000, 120), (0, 860)),
        words("GDPR_STEP3_TEXT", 44, (1000, 300), (0, 620), "#DDE4F0", "UpperCenter", "Body"),
        toggle_row("togAnalytics", "GDPR_ANALYTICS_LABEL", 260),
        toggle_row("togAds", "GDPR_ADS_LABEL", 40),
        button("bS3Accept", "CONFIRM", (0, -560), color=GREEN),
        button("bS3Back", "BACK", (0, -780), color=SLATE)])
    return obj("GdprScreen", layer=5, components=[rect((0, 0), (0, 0), **FULL), manager], children=[
        obj("Canvas", layer=5, active=False, components=[rect((0, 0), (0, 0), **FULL), canvas(60)],
            children=[backdrop(), step1, step2, step3])])


def no_internet_canvas():
    return obj("Canvas", layer=5, components=[rect((0, 0), (0, 0), **FULL), canvas(70)], children=[
        obj("Backdrop", layer=5, components=[rect((0, 0), (0, 0), **FULL), image("#0E1522")]),
        obj("Icon", layer=5, components=[rect((0, 380), (320, 320)), image("#8FA3C0", "Sprites/NoConnection")]),
        words("NO_CONNECTION_TITLE", 80, (1100, 140), (0, 80)),
        words("NO_CONNECTION_TEXT", 50, (1000, 300), (0, -180), "#C8D2E4", "UpperCenter")])


def rate_popup():
    p = "Canvas/Panel/"
    stars = [obj("Star%d" % i, layer=5, components=[rect((-320 + 160 * i, 60), (140, 140)),
                                                    image("#6A7890", "Sprites/Star"), comp("Button")])
             for i in range(5)]
    manager = comp("RatePopup", canvas=ref("Canvas"), bRate=ref(p + "bRate", "Button"),
                   bLater=ref(p + "bLater", "Button"),
                   stars=[ref(p + "Stars/Star%d" % i, "Button") for i in range(5)])
    body = panel("Panel", (1000, 1000), [
        words("RATE_TITLE", 70, (900, 120), (0, 360)),
        words("RATE_TEXT", 46, (880, 160), (0, 210), "#C8D2E4"),
        obj("Stars", layer=5, components=[rect((0, 0), (900, 300))], children=stars),
        button("bRate", "RATE", (0, -200), (600, 150), GREEN, 58),
        button("bLater", "LATER", (0, -380), (600, 150), SLATE, 58)])
    rate = comp("RateManager", popup=ref("", "RatePopup"))
    return obj("RatePopup", layer=5, components=[rect((0, 0), (0, 0), **FULL), manager, rate], children=[
        obj("Canvas", layer=5, active=False, components=[rect((0, 0), (0, 0), **FULL), canvas(65)],
            children=[backdrop(), body])])


def prefabs():
    return {
        "SettingsPanel": settings_panel(),
        "GdprScreen": gdpr_screen(),
        "PrivacyButton": privacy_button(),
        "NoInternetScreen": obj("NoInternetScreen", layer=5, components=[
            rect((0, 0), (0, 0), **FULL), comp("NoInternetManager", canvas=ref("Canvas"))],
            children=[no_internet_canvas()]),
        "RatePopup": rate_popup(),
    }
