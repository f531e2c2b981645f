#include "platform/window/window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/services/browser.h"

namespace platform {

namespace {
// The system browser is reached through SDL, so the window layer gives Browser its way there.
[[maybe_unused]] const bool g_browserOpener =
    (Browser::SetSystemOpener([](const std::string& url, std::string& error) {
         // SDL_OpenURL returns 0 on success, and the error text is written on failure alone.
         if (SDL_OpenURL(url.c_str()) == 0) return true;
         error = SDL_GetError();
         return false;
     }),
     true);
}  // namespace

// Keeps the SDL types out of the header. It has no destructor that frees the handles, so Close and
// the failure paths of Open must do that by hand.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

Window::Window(Engine& engine) : _engine(engine) {}

// Joins the first locale's language and country: "fr" with "CA" gives "fr_CA", and "de" without a
// country stays "de".
std::string Window::PreferredLocale() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    std::string out;
    // SDL ends the list with an entry whose language is null, so an empty list falls through to
    // the empty string.
    if (locales[0].language) {
        out = locales[0].language;
        if (locales[0].country) out += std::string("_") + locales[0].country;
    }
    // The strings belong to the same allocation as the list, so they are copied into the result
    // before this call.
    SDL_free(locales);
    return out;
}

Window::~Window() {
    Close();
}

bool Window::Open(const WindowSettings& s) {
    if (_impl) return true;
#ifdef __EMSCRIPTEN__
    // A page has its canvas only. A headless run (a fixed step: the bot, a replay) draws into it at the size
    // a native headless run has, so both play the same game; a player's canvas follows the page's layout.
    const bool fixedSize = s.headless;
#else
    const bool fixedSize = false;
    if (s.headless) {
        // Headless runs never show a window, even when a display exists.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
#endif
    // Each finger arrives once as a touch event; no mouse events synthesised from touches or vice versa.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A phone's back key arrives as SDLK_AC_BACK (the game's Escape) instead of closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        PLOG_ERROR("window", "no video driver: " << SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    _driver = driver ? driver : "";
    _offscreen = _driver == "offscreen" || _driver == "dummy";
    if (!s.headless && _offscreen)
        PLOG_WARN("window", "no display available; video driver '" << _driver << "' renders offscreen");
    else
        PLOG_INFO("window", "video driver '" << _driver << "'");

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int w = std::max(1, s.width), h = std::max(1, s.height);
#ifndef __EMSCRIPTEN__  // a page lays its canvas out itself
    if (!_offscreen) {
        // A portrait window taller than the screen is shrunk, keeping its shape.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 9 / 10) {
            float k = float(usable.h * 9 / 10) / float(h);
            w = std::max(1, int(std::lround(w * k)));
            h = std::max(1, int(std::lround(h * k)));
        }
    }
#endif
    Uint32 flags = SDL_WINDOW_OPENGL | (fixedSize ? 0 : SDL_WINDOW_ALLOW_HIGHDPI);
    if (s.resizable && !_offscreen && !fixedSize) flags |= SDL_WINDOW_RESIZABLE;
    auto impl = std::make_unique<Impl>();
    impl->window =
        SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) {
        PLOG_ERROR("window", "cannot create a window: " << SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        PLOG_ERROR("window", "no OpenGL ES 3 context: " << SDL_GetError());
        SDL_DestroyWindow(impl->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    _vsync = false;
    if (!_offscreen && s.vsync) {
        _vsync = SDL_GL_SetSwapInterval(1) == 0;
        if (!_vsync) PLOG_DEBUG("window", "no vsync: " << SDL_GetError());
    }
    _impl = std::move(impl);
    _focused = true;
    _minimized = false;
    _pausedByWindow = false;
    UpdateSize();
    return true;
}

// The context is made current before onClosing so that listeners can delete their GL objects, and
// _impl is reset after it, so isOpen() still holds while they run.
void Window::Close() {
    if (!_impl) return;
    SDL_GL_MakeCurrent(_impl->window, _impl->context);
    onClosing.Invoke();
    SDL_GL_DeleteContext(_impl->context);
    SDL_DestroyWindow(_impl->window);
    _impl.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _fingers.clear();
    _keysDown.clear();
    _mouseDown = false;
}

void Window::MakeCurrent() {
    if (_impl) SDL_GL_MakeCurrent(_impl->window, _impl->context);
}

void Window::SwapBuffers() {
    if (_impl && !_offscreen) SDL_GL_SwapWindow(_impl->window);
}

// Reads the size twice because a high-DPI window of 540 x 1170 points may have 1080 x 2340 pixels.
// If no drawable size is reported, one point counts as one pixel.
void Window::UpdateSize() {
    if (!_impl) return;
    SDL_GetWindowSize(_impl->window, &_windowWidth, &_windowHeight);
    SDL_GL_GetDrawableSize(_impl->window, &_pixelWidth, &_pixelHeight);
    if (_pixelWidth <= 0 || _pixelHeight <= 0) {
        _pixelWidth = _windowWidth;
        _pixelHeight = _windowHeight;
    }
    _engine.SetScreenSize(_pixelWidth, _pixelHeight);
}

float Window::ToPixelX(float windowX) const {
    return _windowWidth > 0 ? windowX * float(_pixelWidth) / float(_windowWidth) : windowX;
}
// Window y grows downwards and pointer y upwards, so the scaled value is taken from the pixel
// height: at 1170 points and 2340 pixels, y = 100 gives 2340 - 200 = 2140.
float Window::ToPixelY(float windowY) const {
    float scale = _windowHeight > 0 ? float(_pixelHeight) / float(_windowHeight) : 1.f;
    return float(_pixelHeight) - windowY * scale;
}

// The engine runs while the window is focused and not minimised, and hears of a change in that
// combined state alone. Minimising may bring both a focus loss and a minimise event; the second
// finds the state already paused and returns.
void Window::SetFocus(bool focused, bool minimized) {
    _focused = focused;
    _minimized = minimized;
    bool paused = !_focused || _minimized;
    if (paused == _pausedByWindow) return;
    _pausedByWindow = paused;
    if (paused) {
        // Releases happen elsewhere now: end held pointers rather than leave them pressed.
        std::vector<int> held;
        // The ids are copied and sorted because the map has no fixed order, and the held state is
        // cleared before listeners run. A held mouse and fingers 1 and 0 are cancelled as -1, 0,
        // 1.
        for (auto& [finger, id] : _fingers) held.push_back(id);
        std::sort(held.begin(), held.end());
        if (_mouseDown) held.insert(held.begin(), -1);
        _fingers.clear();
        _mouseDown = false;
        // The position in a cancel is a placeholder, not where the pointer last was.
        for (int id : held) Pointer({PointerPhase::Cancel, id, {0, 0}});
    }
    _engine.ApplicationPause(paused);
}

// Mouse, touch and cancel events all leave here: queued on Input first, then raised to listeners
// at once, while the pump is still running.
void Window::Pointer(const PointerEvent& e) {
    _engine.System<Input>().Queue(e);
    onPointer.Invoke(e);
}

void Window::PumpEvents(int waitMs) {
    if (!_impl) return;
    SDL_Event ev;
    // The wait removes the event it returns, so that event is handled here before the loop drains
    // the rest. A timeout simply goes on to the loop.
    if (waitMs > 0 && SDL_WaitEventTimeout(&ev, waitMs)) HandleEvent(&ev);
    while (SDL_PollEvent(&ev)) HandleEvent(&ev);
}

void Window::HandleEvent(const void* raw) {
    const SDL_Event& ev = *static_cast<const SDL_Event*>(raw);
    switch (ev.type) {
        case SDL_QUIT:
            _engine.ApplicationQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    _engine.ApplicationQuit();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSize();
                    break;
#ifdef __EMSCRIPTEN__
                // A page is in the background when it is hidden (another tab, the phone's home screen), not
                // when another window has the focus.
                case SDL_WINDOWEVENT_HIDDEN:
                    SetFocus(_focused, true);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    SetFocus(_focused, false);
                    break;
#else
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetFocus(false, _minimized);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetFocus(true, _minimized);
                    break;
#endif
                case SDL_WINDOWEVENT_MINIMIZED:
                    SetFocus(_focused, true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    SetFocus(_focused, false);
                    break;
                default:
                    break;
            }
            break;
        // Phones announce the background through these rather than window events.
        case SDL_APP_WILLENTERBACKGROUND:
            SetFocus(false, _minimized);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetFocus(true, _minimized);
            break;
        case SDL_APP_TERMINATING:
            _engine.ApplicationQuit();
            break;
        case SDL_APP_LOWMEMORY:
            _engine.ApplicationLowMemory();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            if (down == _mouseDown) break;
            _mouseDown = down;
            PointerEvent p;
            p.phase = down ? PointerPhase::Down : PointerPhase::Up;
            p.pointerId = -1;
            p.position = {ToPixelX(float(ev.button.x)), ToPixelY(float(ev.button.y))};
            Pointer(p);
            break;
        }
        case SDL_MOUSEMOTION: {
            // Only drags matter: gestures and controls follow a pressed pointer.
            if (ev.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
            PointerEvent p;
            p.phase = PointerPhase::Move;
            p.pointerId = -1;
            p.position = {ToPixelX(float(ev.motion.x)), ToPixelY(float(ev.motion.y))};
            Pointer(p);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            PointerEvent p;
            // Touch coordinates arrive normalised to the window.
            p.position = {ev.tfinger.x * float(_pixelWidth), (1.f - ev.tfinger.y) * float(_pixelHeight)};
            auto it = _fingers.find(ev.tfinger.fingerId);
            if (ev.type == SDL_FINGERDOWN) {
                if (it != _fingers.end()) break;  // a repeated down for a finger already held
                // The lowest id no held finger uses, so ids stay small and are reused.
                int id = 0;
                while (
                    std::any_of(_fingers.begin(), _fingers.end(), [id](auto& f) { return f.second == id; }))
                    ++id;
                _fingers[ev.tfinger.fingerId] = id;
                p.phase = PointerPhase::Down;
                p.pointerId = id;
            } else {
                if (it == _fingers.end()) break;  // a finger that landed before the window existed
                p.pointerId = it->second;
                if (ev.type == SDL_FINGERUP) {
                    p.phase = PointerPhase::Up;
                    _fingers.erase(it);
                } else {
                    p.phase = PointerPhase::Move;
                }
            }
            Pointer(p);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            std::string name = SDL_GetKeyName(ev.key.keysym.sym);
            if (ev.key.keysym.sym == SDLK_AC_BACK) name = "Escape";
            if (name.empty()) break;
            WindowKeyEvent k;
            k.name = name;
            k.down = ev.type == SDL_KEYDOWN;
            k.repeat = ev.key.repeat != 0;
            if (k.down)
                _keysDown.insert(name);
            else
                _keysDown.erase(name);
            // A held key's repeats are not new presses.
            if (!k.repeat) _engine.System<Input>().QueueKey(k.name, k.down);
            onKey.Invoke(k);
            break;
        }
        default:
            break;
    }
}

}  // namespace platform
