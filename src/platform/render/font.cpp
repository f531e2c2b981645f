#include "platform/render/font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/data/resources.h"

// A private copy of the implementation: no clash with any other user of stb in the program.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace platform {

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas atlas;
    return atlas;
}

// calloc: the operating system hands out zero pages as they are first written, so an atlas holding a few
// hundred glyphs costs memory for those rows only (a zero-filled vector would hold all of it).
GlyphAtlas::GlyphAtlas()
    : _pixels(static_cast<uint8_t*>(std::calloc(size_t(kSize) * kSize, 1))), _rowVersion(kSize, 0) {}

// Gives one span that may take in unchanged rows: changes in rows 10 to 19 and 50 to 59 give [10,
// 60). With no change, first is kSize and last is 0, so callers must treat first >= last as empty.
void GlyphAtlas::RowsChangedSince(uint64_t version, int& first, int& last) const {
    first = kSize;
    last = 0;
    for (int y = 0; y < kSize; ++y)
        if (_rowVersion[size_t(y)] > version) {
            first = std::min(first, y);
            last = y + 1;
        }
}

// Shelves: glyphs fill rows left to right; a row is as tall as its tallest glyph.
bool GlyphAtlas::Reserve(int w, int h, int& x, int& y) {
    // The 2 stands for the spare pixel on either side. Anything larger would not fit even in an
    // empty atlas.
    if (w + 2 > kSize || h + 2 > kSize) return false;
    if (_shelfX + w + 1 > kSize) {
        // Closes the shelf: one that starts at 1 and is 40 tall puts the next at 1 + 40 + 1 = 42.
        // The room left at its right end stays unused until Clear.
        _shelfY += _shelfHeight + 1;
        _shelfX = 1;
        _shelfHeight = 0;
    }
    if (_shelfY + h + 1 > kSize) return false;
    x = _shelfX;
    y = _shelfY;
    _shelfX += w + 1;
    _shelfHeight = std::max(_shelfHeight, h);
    return true;
}

// `src` holds w bytes per row without padding. The place must come from Reserve, as the bounds
// aren't checked here.
void GlyphAtlas::Write(int x, int y, int w, int h, const uint8_t* src) {
    // Raised before the rows are stamped, so a copy made at the previous version sees them as
    // newer.
    ++_version;
    for (int row = 0; row < h; ++row) {
        std::copy_n(src + size_t(row) * size_t(w), size_t(w),
                    _pixels.get() + size_t(y + row) * kSize + size_t(x));
        _rowVersion[size_t(y + row)] = _version;
    }
}

void GlyphAtlas::Clear() {
    ++_version;
    for (int y = 0; y < kSize; ++y)
        if (_rowVersion[size_t(y)] > 0) {
            // Rows at version 0 were never written and are passed over, so their memory stays
            // untouched. The others get the new version, so that GPU copies pick up the blanks
            // too.
            std::fill_n(_pixels.get() + size_t(y) * kSize, size_t(kSize), uint8_t(0));
            _rowVersion[size_t(y)] = _version;
        }
    _shelfX = _shelfY = 1;
    _shelfHeight = 0;
    // Each Font compares this with its own number and drops its cached glyphs at its next
    // AtlasGlyph call.
    ++_generation;
}

// Defined here so that stb's types stay out of the header.
struct Font::Face {
    stbtt_fontinfo info;
    float emScale = 1;  // font units to ems
};

// Has to stand where Face is complete, since the unique_ptr deletes it.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::string name, std::string bytes) {
    auto font = std::shared_ptr<Font>(new Font());
    font->_name = std::move(name);
    font->_bytes = std::move(bytes);
    font->_face = std::make_unique<Face>();
    // stb keeps this pointer and reads the tables through it later, so the bytes are moved into
    // the font first and must not change while the face is in use.
    const auto* data = reinterpret_cast<const unsigned char*>(font->_bytes.data());
    int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (font->_bytes.size() < 12 || offset < 0 || !stbtt_InitFont(&font->_face->info, data, offset)) {
        PLOG_WARN("render", "not a TrueType font: " << font->_name);
        return nullptr;
    }
    Face& f = *font->_face;
    // The factor is one over the units per em: with 2048 units, an ascent of 1536 becomes 0.75 em.
    f.emScale = stbtt_ScaleForMappingEmToPixels(&f.info, 1.f);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    font->_ascent = float(ascent) * f.emScale;
    font->_descent = float(descent) * f.emScale;
    // Descent is negative below the baseline, so subtracting it adds to the height.
    font->_lineHeight = float(ascent - descent + gap) * f.emScale;
    return font;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        PLOG_WARN("render", "cannot read font " << path);
        return nullptr;
    }
    // The font is named after the file without folder or extension: "Fonts/Title.ttf" gives
    // "Title".
    return FromBytes(std::filesystem::path(path).stem().string(), std::move(bytes));
}

namespace {
// The default faces ship with the assets (Fonts/); COCKPIT_FONT and COCKPIT_FONT_BOLD name other files.
constexpr const char* kRegularResource = "Fonts/DejaVuSans";
constexpr const char* kBoldResource = "Fonts/DejaVuSans-Bold";
// The shipped face: through the current asset roots, else through the program's own (a test may have
// pointed the roots at fixtures that carry no fonts).
std::shared_ptr<Font> LoadShipped(const char* resource, bool logMissing) {
    if (auto f = Resources::TryLoad<Font>(resource)) return f;
    std::string looked;
    for (const auto& root : Resources::FindRoots({}, looked)) {
        std::filesystem::path file = root / (std::string(resource) + ".ttf");
        // With an error code, a path that can't be examined counts as no file instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return Font::Load(file.string());
    }
    if (logMissing) PLOG_WARN("render", "no font " << resource << ".ttf in the assets; texts draw nothing");
    return nullptr;
}
std::string FromEnvironment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
// The members are initialised in order, and boldShipped reads bold, so it must stay below it.
struct Defaults {
    std::string regular = FromEnvironment("COCKPIT_FONT");  // empty: the shipped face
    std::string bold = FromEnvironment("COCKPIT_FONT_BOLD");
    bool boldShipped = bold.empty();
    std::shared_ptr<Font> regularFont, boldFont;
    bool regularTried = false, boldTried = false;
    std::string resolved;
};
// Built on the first call, which is when the environment is read; later changes to it have no
// effect.
Defaults& TheDefaults() {
    static Defaults d;
    return d;
}
}  // namespace

// An empty regular path goes back to the shipped face, but an empty bold path means no bold face
// at all. Fonts already handed out live on with their holders; the next Default or DefaultBold
// call loads again.
void Font::SetDefaultPaths(std::string regular, std::string bold) {
    Defaults& d = TheDefaults();
    d.regular = std::move(regular);
    d.bold = std::move(bold);
    d.boldShipped = false;
    d.regularFont.reset();
    d.boldFont.reset();
    d.regularTried = d.boldTried = false;
}

// The reference is to a shared string that the next call overwrites, so copy it to keep it.
const std::string& Font::defaultPath() {
    Defaults& d = TheDefaults();
    d.resolved = d.regular.empty() ? Resources::FindFile(typeid(Font), kRegularResource).string() : d.regular;
    if (d.resolved.empty()) d.resolved = std::string(kRegularResource) + ".ttf (not in the assets)";
    return d.resolved;
}

// Loaded once; a missing file is reported once, and texts then draw nothing.
std::shared_ptr<Font> Font::Default() {
    Defaults& d = TheDefaults();
    if (!d.regularTried) {
        d.regularTried = true;
        d.regularFont = d.regular.empty() ? LoadShipped(kRegularResource, true) : Load(d.regular);
    }
    return d.regularFont;
}

std::shared_ptr<Font> Font::DefaultBold() {
    Defaults& d = TheDefaults();
    if (!d.boldTried) {
        d.boldTried = true;
        // A missing bold face is said once (bold texts then use the regular one); none asked for, nothing.
        if (d.boldShipped) {
            d.boldFont = LoadShipped(kBoldResource, false);
            if (!d.boldFont && Default())
                PLOG_WARN("render", "no font " << kBoldResource
                                               << ".ttf in the assets; bold texts use the regular face");
        } else if (!d.bold.empty()) {
            d.boldFont = Load(d.bold);
        }
    }
    return d.boldFont;
}

bool Font::HasGlyph(uint32_t codepoint) const {
    // Index 0 is TrueType's glyph for missing characters.
    return stbtt_FindGlyphIndex(&_face->info, int(codepoint)) != 0;
}

float Font::Advance(uint32_t codepoint, uint32_t next, float size) const {
    const stbtt_fontinfo& info = _face->info;
    int g = stbtt_FindGlyphIndex(&info, int(codepoint));
    // A missing character takes no width, so the text closes up around it.
    if (!g) return 0;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, g, &advance, &bearing);
    int kern = 0;
    if (next) {
        int n = stbtt_FindGlyphIndex(&info, int(next));
        if (n) kern = stbtt_GetGlyphKernAdvance(&info, g, n);
    }
    // With 2048 units per em, an advance of 1229 and a kerning of -100 at size 40 give 1129 / 2048
    // * 40, about 22.05.
    return float(advance + kern) * _face->emScale * size;
}

Font::Glyph Font::AtlasGlyph(uint32_t codepoint, float pixelsPerEm) {
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    // The atlas may have been emptied on behalf of another font, which makes every place cached
    // here wrong.
    if (_generation != atlas.generation()) {
        _glyphs.clear();
        _generation = atlas.generation();
    }
    // Raster sizes come in steps of about 10%, rounded up so glyphs are drawn no larger than rasterised.
    float px = std::clamp(pixelsPerEm, 4.f, 256.f);
    // For 40 pixels the logarithm is about 38.7, so step 39 and a raster of about 41.1. The small
    // subtraction keeps an exact power of 1.1 from slipping to the next step. Text above 256
    // pixels per em uses the raster for 256 and is enlarged.
    int step = int(std::ceil(std::log(px) / std::log(1.1f) - 1e-4f));
    auto key = std::make_pair(codepoint, step);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;

    const stbtt_fontinfo& info = _face->info;
    float raster = std::pow(1.1f, float(step));
    float scale = _face->emScale * raster;
    Glyph glyph;
    int g = stbtt_FindGlyphIndex(&info, int(codepoint));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (g) stbtt_GetGlyphBitmapBox(&info, g, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (g && w > 0 && h > 0) {
        int ax = 0, ay = 0;
        if (!atlas.Reserve(w, h, ax, ay)) {
            // Full: start over. Glyphs already handed out this frame may show wrong for one frame.
            PLOG_DEBUG("render", "glyph atlas full; emptied");
            atlas.Clear();
            _glyphs.clear();
            _generation = atlas.generation();
            if (!atlas.Reserve(w, h, ax, ay)) return glyph;
        }
        std::vector<uint8_t> bitmap(size_t(w) * size_t(h));
        stbtt_MakeGlyphBitmap(&info, bitmap.data(), w, h, w, scale, scale, g);
        atlas.Write(ax, ay, w, h, bitmap.data());
        glyph.visible = true;
        // stb's boxes grow downwards from the baseline; ours grow up.
        glyph.offset = {float(x0) / raster, float(-y1) / raster};
        // Dividing by the raster size gives fractions of the em, so the same glyph serves all text
        // sizes that share its step.
        glyph.size = {float(w) / raster, float(h) / raster};
        const float k = 1.f / float(GlyphAtlas::kSize);
        // Texture rows run as the atlas rows: v grows downwards in the atlas image.
        glyph.uvMin = {float(ax) * k, float(ay + h) * k};
        glyph.uvMax = {float(ax + w) * k, float(ay) * k};
    }
    // Invisible glyphs are kept too, so spaces and missing characters aren't looked up in the face
    // each time.
    _glyphs.emplace(key, glyph);
    return glyph;
}

// Needs i < s.size(). The lead byte tells how many continuation bytes follow, each adding six
// bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC. On malformed input it moves on by a single
// byte, so callers' loops still end and a valid character right after it is still found.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    uint8_t c = uint8_t(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
        extra = 1, cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07u;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The last byte needed is at i + extra, so a sequence cut off by the end of the text stops
    // here before anything is read past it.
    if (i + size_t(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        uint8_t b = uint8_t(s[i + size_t(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    i += size_t(extra) + 1;
    return cp;
}

// Works in passes: flatten the spans to characters, measure them, split them into lines, then
// place the quads. Lines are split over the flattened list, so a word made of several spans still
// wraps as one.
TextLayout LayoutText(const std::vector<TextSpan>& spans, Font& regular, Font* bold,
                      const TextLayoutSettings& s) {
    struct Item {
        uint32_t cp;
        Font* font;
        int style;
        float advance;
    };
    std::vector<Item> items;
    for (const TextSpan& span : spans) {
        Font* font = span.bold && bold ? bold : &regular;
        for (size_t i = 0; i < span.text.size();) {
            uint32_t cp = NextCodepoint(span.text, i);
            // Dropped so that a CR LF pair makes one line break.
            if (cp == '\r') continue;
            if (cp == '\t') cp = ' ';
            items.push_back({cp, font, span.style, 0});
        }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        if (it.cp == '\n') continue;
        // Kerning needs both glyphs in the same face, so none applies where the font changes.
        uint32_t next = i + 1 < items.size() && items[i + 1].font == it.font ? items[i + 1].cp : 0;
        it.advance = it.font->Advance(it.cp, next, s.size);
    }

    // Greedy line breaking: at the last space that fits, else before the character that overflows.
    struct Line {
        size_t begin, end;  // items, trailing spaces excluded
        float width;
    };
    std::vector<Line> lines;
    const float maxWidth = s.wrap ? s.rectSize.x : INFINITY;
    const size_t n = items.size();
    // Each pass adds one line, even for empty text, which therefore counts as one line high.
    for (size_t i = 0;;) {
        const size_t begin = i;
        size_t lastSpace = SIZE_MAX;
        bool newline = false;
        for (float x = 0; i < n; ++i) {
            if (items[i].cp == '\n') {
                newline = true;
                break;
            }
            if (items[i].cp == ' ') {
                // Spaces never overflow a line themselves; they run past the edge and are trimmed
                // below.
                lastSpace = i;
            } else if (i > begin && x + items[i].advance > maxWidth + 1e-3f) {
                // With width 100 and characters 10 wide, "hello world" overflows at the "d" and
                // goes back to the space: the line is "hello", 50 wide, and the next starts at
                // "world". A break needs i > begin, so each line takes at least one character,
                // however narrow the rect.
                if (lastSpace != SIZE_MAX && lastSpace > begin) i = lastSpace;
                break;
            }
            x += items[i].advance;
        }
        size_t end = i;
        while (end > begin && items[end - 1].cp == ' ') --end;
        float width = 0;
        for (size_t k = begin; k < end; ++k) width += items[k].advance;
        lines.push_back({begin, end, width});
        if (i >= n) break;
        if (newline) {
            ++i;  // a newline at the very end still opens an empty last line
            continue;
        }
        while (i < n && items[i].cp == ' ') ++i;  // the spaces a wrapped line broke at
        if (i >= n) break;
    }

    TextLayout out;
    out.lines = int(lines.size());
    // Metrics come from the regular face even for bold spans, so mixed runs share one baseline.
    const float lineHeight = regular.LineHeight(s.size), ascent = regular.Ascent(s.size);
    float blockHeight = lineHeight * float(lines.size());
    float blockWidth = 0;
    for (auto& l : lines) blockWidth = std::max(blockWidth, l.width);
    out.size = {blockWidth, blockHeight};
    // In a rect from 0 to 100, a block 40 high has its top at 100, 70 or 40 for alignment 1, 0.5
    // or 0. A block taller than the rect sticks out below, on both sides or above.
    float top = s.rectMin.y + s.rectSize.y - (s.rectSize.y - blockHeight) * (1.f - s.alignment.y);
    // This only selects the raster, hence the sharpness; the quads are sized by s.size.
    const float pixels = s.size * s.pixelsPerUnit;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float x = s.rectMin.x + (s.rectSize.x - l.width) * s.alignment.x;
        float baseline = top - ascent - lineHeight * float(li);
        for (size_t k = l.begin; k < l.end; ++k) {
            const Item& it = items[k];
            Font::Glyph g = it.font->AtlasGlyph(it.cp, pixels);
            if (g.visible) {
                GlyphQuad q;
                q.min = glm::vec2(x, baseline) + g.offset * s.size;
                q.max = q.min + g.size * s.size;
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                q.style = it.style;
                out.quads.push_back(q);
            }
            // The pen moves on for invisible glyphs too, which is what leaves room for spaces.
            x += it.advance;
        }
    }
    return out;
}

namespace {
// Serves both registered extensions. The font takes the asset's name, and a file that can't be
// read gives null after a log line.
std::shared_ptr<Font> LoadFontAsset(const AssetFile& f) {
    std::string bytes;
    if (!ReadWholeFile(f.file, bytes)) {
        PLOG_WARN("data", "cannot read font " << f.path);
        return nullptr;
    }
    return Font::FromBytes(f.name, std::move(bytes));
}
}  // namespace

}  // namespace platform

// Texts may name a font resource ("Fonts/Title") in place of the default face.
PLATFORM_REGISTER_ASSET_LOADER(platform::Font, &platform::LoadFontAsset, ".ttf", ".otf");
