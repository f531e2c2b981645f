#pragma once
// The platform's on-screen keyboard: one open at a time; answered by the window's text input or a script.
#include <memory>
#include <string>

namespace platform {

enum class KeyboardStatus { Visible, Done, Canceled, LostFocus };

struct KeyboardRequest {
    std::string text;
    int keyboardType = 0;
    bool autocorrection = true, multiline = false, secure = false, alert = false;
    std::string textPlaceholder;
    int characterLimit = 0;
};

class TouchScreenKeyboard {
  public:
    // Opens a keyboard (closing one already open as LostFocus). Returns null when keyboards are unsupported.
    static std::shared_ptr<TouchScreenKeyboard> Open(const KeyboardRequest& request);
    static std::shared_ptr<TouchScreenKeyboard> current();
    static void SetSupported(bool supported);

    KeyboardStatus status() const { return _status; }
    const std::string& text() const { return _text; }
    const KeyboardRequest& request() const { return _request; }
    void SetText(std::string t);  // truncated to characterLimit when it is set
    void Confirm() { Close(KeyboardStatus::Done); }
    void Cancel() { Close(KeyboardStatus::Canceled); }

  private:
    void Close(KeyboardStatus s);
    KeyboardRequest _request;
    std::string _text;
    KeyboardStatus _status = KeyboardStatus::Visible;
};

}  // namespace platform
