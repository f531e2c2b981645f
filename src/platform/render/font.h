#pragma once
// Font: a TrueType face whose glyphs are rasterised on demand into one shared atlas, and the layout of
// text into glyph quads (alignment, word wrap, bold runs). The default face is DejaVu Sans, shipped in the
// assets as Fonts/DejaVuSans (the environment variables COCKPIT_FONT and COCKPIT_FONT_BOLD name other files).
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace platform {

// The single-channel image every glyph lives in, shared by all fonts so texts batch together.
class GlyphAtlas {
  public:
    // 1 MB: its GPU copy is resident whole from the start, and the texts of any of the game's screens take
    // under 200 of its rows; a full atlas is emptied and filled again with the glyphs still drawn.
    static constexpr int kSize = 1024;
    static GlyphAtlas& Shared();

    // kSize * kSize bytes, rows from the top. Rows never written stay untouched zero pages of memory.
    const uint8_t* pixels() const { return _pixels.get(); }
    // Grows whenever pixels are added; a GPU copy older than this needs refreshing.
    uint64_t version() const { return _version; }
    // The rows [first, last) changed since `version`: all a GPU copy made at that version must take.
    void RowsChangedSince(uint64_t version, int& first, int& last) const;
    // Grows when the atlas was emptied (full); glyph places of older generations are void.
    uint64_t generation() const { return _generation; }

    // A free w x h place (with a spare pixel around), or false when the atlas is full.
    bool Reserve(int w, int h, int& x, int& y);
    void Write(int x, int y, int w, int h, const uint8_t* src);
    void Clear();

  private:
    GlyphAtlas();
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> _pixels;
    std::vector<uint64_t> _rowVersion;  // the version that last wrote each row
    int _shelfX = 1, _shelfY = 1, _shelfHeight = 0;
    uint64_t _version = 1, _generation = 1;
};

class Font {
  public:
    // Null with a log line when the file is missing or not a TrueType font.
    static std::shared_ptr<Font> Load(const std::string& path);
    static std::shared_ptr<Font> FromBytes(std::string name, std::string bytes);
    // The regular and bold faces used when a text names no font; their files can be changed before use.
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> DefaultBold();
    static void SetDefaultPaths(std::string regular, std::string bold);
    static const std::string& defaultPath();

    ~Font();
    const std::string& name() const { return _name; }

    // Metrics for text of `size` units per em.
    float Ascent(float size) const { return _ascent * size; }
    float Descent(float size) const { return _descent * size; }  // below the baseline: negative
    float LineHeight(float size) const { return _lineHeight * size; }
    // Horizontal advance of a character, with the kerning towards `next` (0: none).
    float Advance(uint32_t codepoint, uint32_t next, float size) const;
    bool HasGlyph(uint32_t codepoint) const;

    // A glyph's image in the shared atlas, rasterised for about `pixelsPerEm` pixels per em. Offsets and
    // sizes are fractions of the em, from the pen position on the baseline, y up.
    struct Glyph {
        bool visible = false;  // false for spaces and characters the face lacks
        glm::vec2 offset{0}, size{0};
        glm::vec2 uvMin{0}, uvMax{0};
    };
    Glyph AtlasGlyph(uint32_t codepoint, float pixelsPerEm);

  private:
    struct Face;
    Font() = default;
    std::string _name;
    std::string _bytes;
    std::unique_ptr<Face> _face;
    float _ascent = 0, _descent = 0, _lineHeight = 0;   // per em
    std::map<std::pair<uint32_t, int>, Glyph> _glyphs;  // by codepoint and raster size
    uint64_t _generation = 0;
};

// One stretch of text in one face; `style` is handed back on its quads (e.g. a rich-text run's colour).
struct TextSpan {
    std::string_view text;
    bool bold = false;
    int style = 0;
};

struct GlyphQuad {
    glm::vec2 min{0}, max{0};  // in the text's units, y up
    glm::vec2 uvMin{0}, uvMax{0};
    int style = 0;
};

struct TextLayoutSettings {
    float size = 40;          // units per em
    float pixelsPerUnit = 1;  // how large a unit is on screen (chooses the raster size)
    glm::vec2 rectMin{0};     // the rect to lay out in, y up
    glm::vec2 rectSize{0};
    glm::vec2 alignment{0, 1};  // fractions: x 0 left .. 1 right, y 0 bottom .. 1 top
    bool wrap = true;           // break lines at the rect's width, between words where possible
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    int lines = 0;
    glm::vec2 size{0};  // of the laid-out block
};

// Lays out spans; `bold` may be null (bold spans use `regular` then). Characters the face lacks are skipped.
TextLayout LayoutText(const std::vector<TextSpan>& spans, Font& regular, Font* bold,
                      const TextLayoutSettings& s);

// Next code point of UTF-8 text at `i` (advanced past it); malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace platform
