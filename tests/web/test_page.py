"""The web build in a real browser: headless Chromium at a phone's viewport (390 x 844, touch) opens the
built page from a static server and checks what a player and a developer would see:

- the bot's lines through the page's address (?autoplay=3&seed=1) are the native build's
  (--headless --autoplay 3 --seed 1), for the panel and the walking bot (docs/web.md says why not the
  human model's);
- Home shows, and a finger (touch events) takes the PLAY button and runs the pilot; a hidden page is the
  app's background; on a desktop's wide window the game is a portrait column and the mouse its finger;
- progress is kept across two loads of the page (level 2 after a won level 1), and the session of that
  run reaches a real games-API receiver through the browser's fetch;
- the time to the first frame and the compressed size of the download, printed for docs/web.md.

Usage: test_page.py PAGE_DIR NATIVE_BUILD_DIR OUT_DIR (screenshots go to OUT_DIR).
"""
import contextlib
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, StaticServer  # noqa: E402

page_dir, native_dir, out_dir = sys.argv[1:4]
native = os.path.join(native_dir, "cockpit-rush")
receiver = os.path.join(native_dir, "cockpit-games-api")
os.makedirs(out_dir, exist_ok=True)
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def native_lines(*args):
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
        r = subprocess.run([native, "--headless", "--autoplay", "3", "--seed", "1", "--data-dir", data, *args],
                           capture_output=True, text=True, env=env, timeout=600)
        assert r.returncode == 0, f"the native bot failed: {r.stderr[-2000:]}"
        return r.stdout.splitlines()


def bot_lines(page):
    return [t for t in page.wait_for(lambda t: any(x.startswith("cockpit-rush: exit code") for x in t), 600,
                                     "the bot's run to end") if t.startswith("level ")]


def state(page):
    return json.loads(page.evaluate("UTF8ToString(Module._cockpit_state_json())"))


def control_at(page, name):
    """The centre of the game's control `name` in the viewport's CSS pixels (the game says where it is in
    the canvas's pixels, y up), or None when it is not up."""
    return page.evaluate(f"""(() => {{
        const name = {json.dumps(name)}, size = Module.lengthBytesUTF8(name) + 1, p = Module._malloc(size);
        Module.stringToUTF8(name, p, size);
        const at = JSON.parse(Module.UTF8ToString(Module._cockpit_control_at(p)));
        Module._free(p);
        if (!at) return null;
        const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
        return [r.left + at[0] / c.width * r.width, r.top + (1 - at[1] / c.height) * r.height];
    }})()""")


def first_frame_ms(page):
    texts = page.wait_for(lambda t: any("first frame at" in x for x in t), 120, "the first frame")
    line = next(x for x in texts if "first frame at" in x)
    return int(line.split("first frame at ")[1].split()[0])


@contextlib.contextmanager
def fresh_page(**viewport):
    """A tab of a browser with a profile of its own (a first visit: no saves), and its browser."""
    browser = Browser(**viewport)
    try:
        page = browser.new_page()
        yield page, browser
        page.close()
    finally:
        browser.close()


def errors(page):
    return [t for t in (x for _, x in page.console) if t.startswith("[error]")] + page.exceptions


# The games API: the real receiver on loopback, behind the page's own server (same site: no CORS).
sessions_dir = tempfile.mkdtemp(prefix="cockpit-web-api-")
sessions_db = os.path.join(sessions_dir, "sessions.db")
api = subprocess.Popen([receiver, "--port", "0", "--db", sessions_db], stdout=subprocess.PIPE, text=True)
listening = api.stdout.readline()  # "cockpit-games-api: listening on http://127.0.0.1:PORT/v6/..."
api_base = listening.split("listening on ")[1].split("/v")[0]


def sessions_stored():
    r = subprocess.run([receiver, "--report", "--db", sessions_db], capture_output=True, text=True)
    return json.loads(r.stdout).get("sessions", 0) if r.returncode == 0 else 0


server = StaticServer(page_dir, api=api_base)
try:
    # The bot's lines, each run on a fresh profile as the native run has a fresh data folder.
    # Not --bot human: it sees the world through the camera's projection, whose trigonometry (musl's in
    # the browser, glibc's natively) differs in the last bit, and its level 1 already ends 0.3 s apart.
    for query, extra in (("autoplay=3&seed=1", ()), ("autoplay=3&seed=1&bot=walk", ("--bot", "walk"))):
        want = native_lines(*extra)
        with fresh_page() as (page, browser):
            page.navigate(server.url("index.html?" + query))
            got = bot_lines(page)
            print(f"  native: {want}\n  web:    {got}")
            check(len(want) == 3 and got == want, f"?{query}: the bot's lines are the native build's")
            check(page.evaluate("window.cockpitExit") == 0, f"?{query}: the run ends with exit code 0")
            check(not errors(page), f"?{query}: no errors on the console {errors(page)[:3]}")

    # Home on a first visit, then a finger: a tap on PLAY starts the level, a drag runs the pilot. Then
    # the page goes to the background (another tab in front) and comes back.
    with fresh_page() as (page, browser):
        page.navigate(server.url("index.html?games-api=/v"))
        ms = first_frame_ms(page)
        print(f"  time to the first frame: {ms} ms")
        page.pump(2)
        page.screenshot(os.path.join(out_dir, "home.png"))
        s = state(page)
        check(s.get("state") == "Home" and s.get("level") == 1,
              f"a first visit opens Home at level 1 ({s.get('state')}, level {s.get('level')})")
        # A tap (down and up) where the game draws its PLAY button.
        play = control_at(page, "bPlay")
        check(play is not None and 0 < play[0] < 390 and 0 < play[1] < 844, f"PLAY is on the screen ({play})")
        page.touch("touchStart", *play)
        page.touch("touchEnd", *play)
        page.wait_for(lambda t: state(page).get("state") == "Playing", 20, "Playing after a tap on PLAY")
        print("ok   a tap on PLAY starts the level")
        before = state(page)["pilot"]["screen"]
        page.touch("touchStart", 195, 600)
        for i in range(1, 16):
            page.touch("touchMove", 195 + 4 * i, 600 - 3 * i)
            page.pump(0.05)
        page.screenshot(os.path.join(out_dir, "play.png"))
        shown = state(page)["joystick"]["shown"]
        after = state(page)["pilot"]["screen"]
        page.touch("touchEnd", 255, 555)
        check(shown, "the joystick shows under a held finger")
        # The pilot's feet on the screen, in the canvas's pixels with y up: the finger went up and right.
        check(after[0] - before[0] > 20 and after[1] - before[1] > 20,
              f"a finger dragged up and right runs the pilot that way on the screen ({before} -> {after})")
        # Hidden, the app is in the background: the session is posted at once (the receiver has it while
        # the page is still hidden); shown again, the level goes on.
        stored = sessions_stored()
        other = browser.new_page()
        browser.bring_to_front(other)
        page.wait_for(lambda t: page.evaluate("document.visibilityState") == "hidden", 10, "the page hidden")
        for _ in range(50):
            if sessions_stored() > stored:
                break
            page.pump(0.2)
        check(sessions_stored() == stored + 1, "a hidden page posts its session (the app's background)")
        browser.bring_to_front(page)
        page.wait_for(lambda t: page.evaluate("document.visibilityState") == "visible", 10, "the page shown")
        t0 = state(page)["time"]
        page.pump(1)
        s = state(page)
        check(s["state"] == "Playing" and s["time"] > t0, f"shown again, the level goes on ({s['state']}, "
              f"game time {t0:.2f} -> {s['time']:.2f} s)")
        other.close()
        check(not errors(page), f"play: no errors on the console {errors(page)[:3]}")

    # A desktop's wide window: the game stands as a portrait column in its middle, and the mouse is the
    # finger (a click on PLAY).
    with fresh_page(width=1280, height=800, phone=False) as (page, browser):
        page.navigate(server.url("index.html"))
        first_frame_ms(page)
        page.pump(2)
        page.screenshot(os.path.join(out_dir, "desktop.png"))
        box = page.evaluate("(() => { const r = document.getElementById(\"canvas\").getBoundingClientRect(); "
                            "return [r.left, r.top, r.width, r.height]; })()")
        check(abs(box[2] / box[3] - 540 / 1170) < 0.01 and abs(box[0] + box[2] / 2 - 640) < 2,
              f"a wide window shows a portrait column in its middle ({box})")
        play = control_at(page, "bPlay")
        check(play is not None and box[0] < play[0] < box[0] + box[2], f"PLAY is inside the column ({play})")
        page.click(*play)
        page.wait_for(lambda t: state(page).get("state") == "Playing", 20, "Playing after a click on PLAY")
        print("ok   a mouse click on PLAY starts the level")

    # Progress across two loads: the bot wins level 1, and the next visit opens at level 2. The run's
    # session is posted to the games API (on the page's own site) as the run quits.
    with fresh_page() as (page, browser):
        stored = sessions_stored()
        page.navigate(server.url("index.html?autoplay=1&seed=1&games-api=/v"))
        lines = bot_lines(page)
        check(len(lines) == 1 and " won " in lines[0], f"the bot won level 1 ({lines})")
        for _ in range(50):
            if sessions_stored() > stored:
                break
            page.pump(0.2)
        check(sessions_stored() == stored + 1, f"the run's session reached the receiver as it quit")
        page.navigate(server.url("index.html"))
        first_frame_ms(page)
        page.pump(2)
        s = state(page)
        page.screenshot(os.path.join(out_dir, "home-level2.png"))
        check(s.get("level") == 2, f"the next load opens at level 2 (level {s.get('level')})")
finally:
    server.close()
    api.terminate()
    api.wait()
    shutil.rmtree(sessions_dir, ignore_errors=True)

# What a player downloads: the page's files compressed as a static server would send them (gzip).
total = raw = 0
for name in sorted(os.listdir(page_dir)):
    data = open(os.path.join(page_dir, name), "rb").read()
    packed = len(gzip.compress(data, 9))
    raw += len(data)
    total += packed
    print(f"  {name}: {len(data) / 1e6:.2f} MB, {packed / 1e6:.2f} MB compressed")
print(f"  download: {raw / 1e6:.2f} MB, {total / 1e6:.2f} MB compressed (gzip -9)")

if failures:
    print(f"test-web: {len(failures)} check(s) failed", file=sys.stderr)
    sys.exit(1)
print("test-web: ok")
