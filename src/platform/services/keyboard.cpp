/*
 * Keeps one shared current keyboard and moves it from Visible to a final status once. Open
 * replaces the current one, while holders of the old pointer can still read its text and status.
 */
#include "platform/services/keyboard.h"

namespace platform {
namespace {
std::shared_ptr<TouchScreenKeyboard> g_current;
bool g_supported = true;
}  // namespace

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const KeyboardRequest& request) {
    if (!g_supported) return nullptr;
    if (g_current && g_current->_status == KeyboardStatus::Visible)
        g_current->Close(KeyboardStatus::LostFocus);
    auto kb = std::make_shared<TouchScreenKeyboard>();
    // The request goes in first because SetText reads its characterLimit.
    kb->_request = request;
    kb->SetText(request.text);
    g_current = kb;
    return kb;
}
std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::current() {
    return g_current && g_current->_status == KeyboardStatus::Visible ? g_current : nullptr;
}
void TouchScreenKeyboard::SetSupported(bool supported) {
    g_supported = supported;
}
void TouchScreenKeyboard::SetText(std::string t) {
    // A limit of 0 or less means no limit; with 5, "keyboard" becomes "keybo".
    if (_request.characterLimit > 0 && int(t.size()) > _request.characterLimit)
        t.resize(size_t(_request.characterLimit));
    _text = std::move(t);
}
void TouchScreenKeyboard::Close(KeyboardStatus s) {
    // The first final status stays: Cancel after Confirm leaves Done.
    if (_status != KeyboardStatus::Visible) return;
    _status = s;
}

}  // namespace platform
