"""A headless Chromium driven over its DevTools protocol, and a static web server for a page folder.

Only what the web build's checks need: open a page at a phone's viewport with touch, read its console,
run a line of JavaScript, send touches, take a screenshot. Chromium is found on PATH or in $CHROMIUM.
"""
import base64
import functools
import http.server
import json
import os
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request

import websocket  # Debian's python3-websocket


class StaticServer:
    """Serves a folder on loopback, as any static web server would (no special headers). With `api`
    ("http://127.0.0.1:PORT"), requests under /v are passed on to that server, as a site that serves the
    page and its games API from one address does."""

    def __init__(self, folder, api=None):
        handler = functools.partial(_QuietHandler, directory=folder)
        _QuietHandler.api = api
        self._server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self._server.daemon_threads = True
        self.port = self._server.server_address[1]
        threading.Thread(target=self._server.serve_forever, daemon=True).start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def close(self):
        self._server.shutdown()
        self._server.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".data": "application/octet-stream"}

    api = None

    def log_message(self, *args):
        pass

    def _pass_on(self):
        body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
        req = urllib.request.Request(self.api + self.path, data=body or None, method=self.command,
                                     headers={k: v for k, v in self.headers.items()
                                              if k.lower() in ("content-type",)})
        try:
            with urllib.request.urlopen(req, timeout=30) as r:
                status, data, kind = r.status, r.read(), r.headers.get("Content-Type", "")
        except urllib.error.HTTPError as e:
            status, data, kind = e.code, e.read(), e.headers.get("Content-Type", "")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        if self.api and self.path.startswith("/v"):
            return self._pass_on()
        self.send_error(405)


class Browser:
    """One headless Chromium with a fresh profile (kept across pages: the page's storage lives in it)."""

    def __init__(self, width=390, height=844, profile=None, phone=True):
        exe = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            raise RuntimeError("no chromium on PATH (scripts/setup --web installs it), nor in $CHROMIUM")
        self._own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="cockpit-web-")
        self.width, self.height, self.phone = width, height, phone
        args = [exe, "--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--no-default-browser-check", f"--user-data-dir={self.profile}",
                "--remote-debugging-port=0", f"--window-size={width},{height}", "about:blank"]
        # Chromium refuses to start as root with its sandbox; a normal user keeps the sandbox.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self._proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self._proc.poll() is not None or time.time() > deadline:
                raise RuntimeError("chromium did not start its DevTools endpoint")
            time.sleep(0.1)
        self._port = int(open(port_file).read().split()[0])

    def new_page(self):
        req = urllib.request.Request(f"http://127.0.0.1:{self._port}/json/new?about:blank", method="PUT")
        target = json.load(urllib.request.urlopen(req, timeout=10))
        page = Page(target["webSocketDebuggerUrl"], self.width, self.height, self.phone)
        page.target_id = target["id"]
        return page

    def bring_to_front(self, page):
        """Shows `page`'s tab; the tab shown before is hidden (its page's visibility turns "hidden")."""
        urllib.request.urlopen(f"http://127.0.0.1:{self._port}/json/activate/{page.target_id}", timeout=10)

    def close(self):
        self._proc.terminate()
        try:
            self._proc.wait(10)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        if self._own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """A tab: commands, the console lines it wrote, and uncaught exceptions."""

    def __init__(self, ws_url, width, height, phone):
        self._ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self._next = 0
        self.console = []     # (seconds since navigate, text)
        self.exceptions = []  # texts of uncaught exceptions
        self._t0 = time.time()
        self.call("Runtime.enable")
        self.call("Page.enable")
        # A phone's viewport: CSS pixels, a touch screen, and the mobile meta viewport honoured; otherwise a
        # desktop window with a mouse.
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=phone)
        if phone:
            self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def call(self, method, **params):
        self._next += 1
        my_id = self._next
        self._ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            msg = self._receive(None)
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})

    def _receive(self, timeout):
        self._ws.settimeout(timeout)
        msg = json.loads(self._ws.recv())
        self._record(msg)
        return msg

    def _record(self, msg):
        method = msg.get("method")
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in msg["params"]["args"])
            for line in text.splitlines() or [""]:
                self.console.append((time.time() - self._t0, line))
        elif method == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            self.exceptions.append(d.get("exception", {}).get("description") or d.get("text", ""))

    def navigate(self, url):
        self.console.clear()
        self.exceptions.clear()
        self._t0 = time.time()
        self.call("Page.navigate", url=url)

    def pump(self, seconds):
        """Reads events for up to `seconds`."""
        end = time.time() + seconds
        while time.time() < end:
            try:
                self._receive(max(0.05, end - time.time()))
            except websocket.WebSocketTimeoutException:
                break

    def wait_for(self, predicate, timeout, what):
        """Reads events until predicate(console texts) is true; raises with the console's tail if not."""
        end = time.time() + timeout
        while True:
            texts = [t for _, t in self.console]
            if predicate(texts):
                return texts
            if self.exceptions:
                raise AssertionError(f"the page threw while waiting for {what}: {self.exceptions[0]}")
            if time.time() > end:
                tail = "\n  ".join(texts[-15:])
                raise AssertionError(f"timed out after {timeout} s waiting for {what}; console:\n  {tail}")
            self.pump(min(1.0, max(0.05, end - time.time())))

    def evaluate(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails'].get('text')}")
        return r["result"].get("value")

    def touch(self, kind, x, y):
        """kind: touchStart, touchMove or touchEnd, at CSS pixels of the viewport."""
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def click(self, x, y):
        """A left mouse button pressed and released at CSS pixels of the viewport."""
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.call("Page.close")
        except Exception:
            pass
        self._ws.close()
