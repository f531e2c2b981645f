#pragma once
// Window: the desktop window (or an offscreen surface) with its GLES 3 context, and the per-frame event pump
// that turns window-system events into pointer, key and application events. It only makes the context;
// what is drawn into it, and what GL it turned out to be, is the renderer's business.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/core/event.h"
#include "platform/input/pointer.h"

namespace platform {

class Engine;

struct WindowSettings {
    int width = 540;  // in window points; a high-DPI drawable may hold more pixels
    int height = 1170;
    std::string title = "Cockpit Rush";
    // No window on screen: SDL's offscreen driver renders into a pbuffer (works with no display at all).
    bool headless = false;
    bool resizable = true;
    bool vsync = true;
};

// A key by name: "Space", "Left", "Right", "Up", "Down", "A" ... "Z", "Escape", "Return" ("Escape" also
// for a phone's back button).
struct WindowKeyEvent {
    std::string name;
    bool down = true;
    bool repeat = false;
};

class Window {
  public:
    explicit Window(Engine& engine);
    ~Window();

    // The user's first preferred locale as the window system reports it ("fr_CA", "de"); empty when it
    // says nothing. Needs no open window.
    static std::string PreferredLocale();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window and a GLES 3.0 context, current on this thread. False with a log line when no video
    // driver or no GLES 3 context is available; the window stays closed then. The renderer checks the
    // context's version when it attaches.
    bool Open(const WindowSettings& settings = {});
    void Close();
    bool isOpen() const { return _impl != nullptr; }
    // True when nothing reaches a screen (headless, or SDL fell back to its offscreen driver).
    bool offscreen() const { return _offscreen; }
    const std::string& videoDriver() const { return _driver; }
    // True when showing a frame waits for the display's refresh (the frame loop need not pace itself).
    bool vsync() const { return _vsync; }

    // Size of the drawable in pixels (what the renderer fills and pointer coordinates refer to).
    int pixelWidth() const { return _pixelWidth; }
    int pixelHeight() const { return _pixelHeight; }

    // Drains the window-system queue; call once per frame before Engine::Frame. Pointers (the mouse while its
    // left button is held, id -1; fingers 0, 1, ... each once) and keys are queued on the engine's Input and
    // raised to the listeners below; focus loss or minimising pauses the engine, regaining resumes it,
    // closing quits it (held pointers are cancelled first), a resize sets the engine's screen size. A phone's
    // lifecycle events take the same paths: going to the background pauses, coming back resumes,
    // termination quits, and a low-memory warning reaches Engine::ApplicationLowMemory.
    // waitMs > 0: sleeps up to that long for the first event (an app in the background does not spin).
    void PumpEvents(int waitMs = 0);
    void MakeCurrent();
    void SwapBuffers();

    Event<const PointerEvent&> onPointer;
    Event<const WindowKeyEvent&> onKey;
    // Raised before the GL context goes away, while it is still current (renderers free their objects).
    Event<> onClosing;

    bool IsKeyDown(const std::string& name) const { return _keysDown.count(name) > 0; }

  private:
    struct Impl;
    void HandleEvent(const void* sdlEvent);
    void Pointer(const PointerEvent& e);
    void UpdateSize();
    void SetFocus(bool focused, bool minimized);
    float ToPixelX(float windowX) const;
    float ToPixelY(float windowY) const;

    Engine& _engine;
    std::unique_ptr<Impl> _impl;
    bool _offscreen = false;
    bool _vsync = false;
    std::string _driver;
    int _windowWidth = 0, _windowHeight = 0, _pixelWidth = 0, _pixelHeight = 0;
    bool _focused = true, _minimized = false, _pausedByWindow = false;
    bool _mouseDown = false;
    std::unordered_map<int64_t, int> _fingers;  // SDL finger id -> our pointer id
    std::set<std::string> _keysDown;
};

}  // namespace platform
