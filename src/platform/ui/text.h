#pragma once
// Texts drawn on a canvas: AText holds what both kinds share; Text draws a plain string, RichText one
// with simple style tags parsed into runs.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/recttransform.h"

namespace platform {

class AText : public Graphic {
  public:
    // A font's resource name; empty is the default font.
    std::string font;
    int fontSize = 40;  // in canvas units
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;

    const std::string& text() const { return _text; }
    virtual void SetText(std::string value) { _text = std::move(value); }

  protected:
    AText() = default;
    std::string _text;
};

class Text final : public AText {
  public:
    Text() = default;
};

// A stretch of rich text with one style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool hasColor = false;  // false: drawn in the text's own colour
    Color color;
    bool operator==(const TextRun&) const = default;
};

// Parses <b>…</b> and <color=#RRGGBB>, <color=#RRGGBBAA> or <color=NAME>…</color> (names: black, blue,
// cyan, gray, grey, green, magenta, orange, red, white, yellow), nested. Anything else between angle
// brackets, and a closing tag with nothing open, stays as literal text; an open tag runs to the end.
std::vector<TextRun> ParseRichText(std::string_view text);

class RichText final : public AText {
  public:
    RichText() = default;
    void SetText(std::string value) override;
    // The styled runs of the text, in order; adjacent runs of one style are merged.
    const std::vector<TextRun>& runs() const { return _runs; }
    // The text without its tags.
    std::string plainText() const;
    // A run's colour to draw with: its tag's colour (alpha times the text's alpha) or the text's colour.
    Color RunColor(const TextRun& run) const;

  private:
    std::vector<TextRun> _runs;
};

}  // namespace platform
