#include "platform/render/uipass.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/render/font.h"
#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"
#include "platform/ui/recttransform.h"
#include "platform/ui/text.h"
#include "platform/ui/uisystem.h"

namespace platform {

bool UiPass::Create() {
    if (!_batch.Create()) return false;
    glGenTextures(1, &_atlas);
    glBindTexture(GL_TEXTURE_2D, _atlas);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    _atlasVersion = 0;
    return true;
}

void UiPass::Destroy() {
    _batch.Destroy();
    glDeleteTextures(1, &_atlas);
    _atlas = 0;
    for (auto& [key, t] : _textures)
        if (t.id) glDeleteTextures(1, &t.id);
    _textures.clear();
    if (_spriteAtlas) glDeleteTextures(1, &_spriteAtlas);
    _spriteAtlas = 0;
    _spriteAtlasSize = 0;
    ClearAtlas();
    _sprites.clear();
    _fonts.clear();
}

std::shared_ptr<Sprite> UiPass::FindSprite(const std::string& name) {
    auto it = _sprites.find(name);
    if (it != _sprites.end()) return it->second;
    auto s = Resources::TryLoad<Sprite>(name);
    if (!s) PLOG_WARN("render", "no sprite '" << name << "'; drawn as a plain rect");
    _sprites.emplace(name, s);
    return s;
}

std::shared_ptr<Font> UiPass::FindFont(const std::string& name, bool bold) {
    if (name.empty()) {
        if (bold)
            if (auto b = Font::DefaultBold()) return b;
        return Font::Default();
    }
    auto it = _fonts.find(name);
    if (it == _fonts.end()) {
        auto f = Resources::TryLoad<Font>(name);
        if (!f) PLOG_WARN("render", "no font '" << name << "'; the default face is used");
        it = _fonts.emplace(name, f).first;
    }
    return it->second ? it->second : Font::Default();
}

namespace {
// The shared sprite atlas starts at 1 MB, room for every icon and panel of the home screen, and grows once
// to 4 MB when it fills (the texture is resident whole from its first upload). Larger sprites (backgrounds,
// pictures) keep a texture of their own.
constexpr int kSpriteAtlasFirstSize = 512;
constexpr int kSpriteAtlasMaxSize = 1024;
constexpr int kMaxAtlasSprite = 256;
}  // namespace

bool UiPass::PlaceInAtlas(Texture& t, const Sprite& s) {
    // Each sprite sits in a frame one pixel wide that repeats its edge pixels, so bilinear filtering at
    // its edges reads what clamping to the edge of its own texture would: the picture does not change.
    int w = s.width() + 2, h = s.height() + 2;
    if (w > kMaxAtlasSprite || h > kMaxAtlasSprite || _spriteAtlasFull) return false;
    if (_spriteAtlasSize == 0) _spriteAtlasSize = kSpriteAtlasFirstSize;
    if (_shelfX + w > _spriteAtlasSize) {
        _shelfY += _shelfHeight;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    if (_shelfY + h > _spriteAtlasSize) {
        PLOG_DEBUG("render", "sprite atlas full; '" << s.name() << "' gets a texture of its own");
        _spriteAtlasFull = true;
        return false;
    }
    if (!_spriteAtlas) {
        glGenTextures(1, &_spriteAtlas);
        glBindTexture(GL_TEXTURE_2D, _spriteAtlas);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _spriteAtlasSize, _spriteAtlasSize, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    t.inAtlas = true;
    t.x = _shelfX + 1;
    t.y = _shelfY + 1;
    t.w = s.width();
    t.h = s.height();
    _shelfX += w;
    _shelfHeight = std::max(_shelfHeight, h);
    return true;
}

void UiPass::ClearAtlas() {
    for (auto& [key, t] : _textures)
        if (t.inAtlas) {
            t.inAtlas = false;
            t.version = 0;  // uploaded again when next drawn
        }
    _shelfX = _shelfY = _shelfHeight = 0;
    _spriteAtlasFull = false;
    _deadPlaces = 0;
}

// A larger atlas, filled again from the next sprite drawn: the ones that found no place in the full one
// move in too.
void UiPass::GrowAtlas() {
    if (_spriteAtlas) glDeleteTextures(1, &_spriteAtlas);
    _spriteAtlas = 0;
    _spriteAtlasSize = std::min(2 * _spriteAtlasSize, kSpriteAtlasMaxSize);
    ClearAtlas();
    for (auto& [key, t] : _textures) t.version = 0;
}

UiPass::SpriteUv UiPass::SpriteTexture(const std::shared_ptr<Sprite>& s) {
    Texture& t = _textures[s.get()];
    if (t.version != s->version() || t.sprite.expired()) {
        t.sprite = s;
        t.version = s->version();
        bool placed = t.inAtlas && t.w == s->width() && t.h == s->height();
        if (!placed) {
            if (t.inAtlas) ++_deadPlaces;  // resized: its old place stays unused until the atlas is emptied
            t.inAtlas = false;
            placed = PlaceInAtlas(t, *s);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (placed) {
            if (t.id) glDeleteTextures(1, &t.id);
            t.id = 0;
            const int w = s->width(), h = s->height();
            const size_t row = size_t(w) * 4, framedRow = row + 8;
            std::vector<uint8_t> framed(framedRow * size_t(h + 2));
            for (int y = 0; y < h + 2; ++y) {
                const uint8_t* src = s->pixels().data() + size_t(std::clamp(y - 1, 0, h - 1)) * row;
                uint8_t* dst = framed.data() + size_t(y) * framedRow;
                std::copy_n(src, 4, dst);
                std::copy_n(src, row, dst + 4);
                std::copy_n(src + row - 4, 4, dst + 4 + row);
            }
            glBindTexture(GL_TEXTURE_2D, _spriteAtlas);
            glTexSubImage2D(GL_TEXTURE_2D, 0, t.x - 1, t.y - 1, w + 2, h + 2, GL_RGBA, GL_UNSIGNED_BYTE,
                            framed.data());
        } else {
            if (!t.id) glGenTextures(1, &t.id);
            glBindTexture(GL_TEXTURE_2D, t.id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->width(), s->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         s->pixels().data());
            // No mipmaps: UI sprites are small and drawn near their own size, where bilinear filtering
            // looks the same, and building mipmaps on a software rasteriser held up the first frame by a
            // tenth of a second.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }
    if (!t.inAtlas) return {t.id, glm::vec2(0), glm::vec2(1)};
    const float size = float(_spriteAtlasSize);
    return {_spriteAtlas, glm::vec2(float(t.x), float(t.y)) / size, glm::vec2(float(t.w), float(t.h)) / size};
}

// Textures of sprites nobody holds any more go with them.
void UiPass::DropUnused() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.sprite.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            if (it->second.inAtlas) ++_deadPlaces;
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

// The corners of a rect's part, given as fractions of the rect, mapped to the screen.
struct RectMap {
    glm::mat4 toScreen;
    glm::vec2 min, size;
    glm::vec2 Screen(glm::vec2 f) const { return glm::vec2(toScreen * glm::vec4(min + f * size, 0, 1)); }
};

// Sprite rows are stored from the top; fractions count from the bottom.
glm::vec2 Uv(glm::vec2 f) {
    return {f.x, 1.f - f.y};
}

// The part of the unit square a radial fill shows: a fan from the centre, from the origin's direction
// through `amount` of a turn, corners included so the edges stay straight.
std::vector<glm::vec2> RadialFill(float amount, int origin, bool clockwise) {
    std::vector<glm::vec2> pts;
    if (amount <= 0.f) return pts;
    const float startAngles[4] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
    float start = startAngles[std::clamp(origin, 0, 3)];
    float sweep = amount * 360.f * (clockwise ? -1.f : 1.f);
    auto edgePoint = [](float degrees) {
        float a = glm::radians(degrees);
        glm::vec2 d(std::cos(a), std::sin(a));
        return glm::vec2(0.5f) + d * (0.5f / std::max(std::abs(d.x), std::abs(d.y)));
    };
    pts.push_back({0.5f, 0.5f});
    pts.push_back(edgePoint(start));
    // Corners lie at 45 + 90k degrees; add those strictly inside the sweep, in sweep order.
    float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
    std::vector<float> corners;
    for (float c = std::ceil((lo - 45.f) / 90.f) * 90.f + 45.f; c < hi; c += 90.f)
        if (c > lo) corners.push_back(c);
    if (clockwise) std::reverse(corners.begin(), corners.end());
    for (float c : corners) pts.push_back(edgePoint(c));
    pts.push_back(edgePoint(start + sweep));
    return pts;
}

// The three columns (or rows) of a nine-slice along one axis: where they start in the rect and in the
// sprite, as fractions. Edges that do not fit the rect shrink by the same factor.
std::array<float, 4> SliceStops(float lo, float hi, float length) {
    float sum = lo + hi;
    float scale = sum > length && sum > 0.f ? length / sum : 1.f;
    if (length <= 0.f) return {0.f, 0.f, 1.f, 1.f};
    return {0.f, lo * scale / length, 1.f - hi * scale / length, 1.f};
}

template <typename Part>
void DrawSliced(const Image& image, const Sprite& sprite, glm::vec2 size, Part& part) {
    glm::vec4 b = glm::max(image.border, glm::vec4(0.f));
    std::array<float, 4> xs = SliceStops(b.x, b.z, size.x), ys = SliceStops(b.y, b.w, size.y);
    float sw = float(sprite.width()), sh = float(sprite.height());
    std::array<float, 4> us = {0.f, std::min(b.x / sw, 1.f), std::max(1.f - b.z / sw, 0.f), 1.f};
    std::array<float, 4> vs = {0.f, std::min(b.y / sh, 1.f), std::max(1.f - b.w / sh, 0.f), 1.f};
    for (size_t j = 0; j < 3; ++j)
        for (size_t i = 0; i < 3; ++i)
            part({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
}

}  // namespace

void UiPass::DrawImage(const Image& image) {
    Color color = image.drawColor();
    if (color.a <= 0.f) return;
    RectTransform* rt = image.rectTransform();
    Rect r = rt->rect();
    std::shared_ptr<Sprite> sprite = image.sprite.empty() ? nullptr : FindSprite(image.sprite);
    if (sprite && (sprite->width() <= 0 || sprite->height() <= 0)) sprite.reset();
    if (sprite && image.preserveAspect && r.size.x > 0 && r.size.y > 0) {
        // Shrink one side to the sprite's shape, keeping the pivot where it is.
        float spriteAspect = float(sprite->width()) / float(sprite->height());
        glm::vec2 size = r.size;
        if (size.x / size.y > spriteAspect)
            size.x = size.y * spriteAspect;
        else
            size.y = size.x / spriteAspect;
        glm::vec2 pivot = rt->pivot();
        r.min += (r.size - size) * pivot;
        r.size = size;
    }
    RectMap map{image.transform()->localToWorldMatrix(), r.min, r.size};
    Batch2D::Fill fill = sprite ? Batch2D::Fill::Sprite : Batch2D::Fill::Flat;
    SpriteUv texture = sprite ? SpriteTexture(sprite) : SpriteUv{};

    // A part of the rect (fractions lo..hi) showing a part of the sprite (fractions tlo..thi).
    auto part = [&](glm::vec2 lo, glm::vec2 hi, glm::vec2 tlo, glm::vec2 thi) {
        if (hi.x <= lo.x || hi.y <= lo.y) return;
        std::array<glm::vec2, 4> f = {lo, glm::vec2(hi.x, lo.y), hi, glm::vec2(lo.x, hi.y)};
        std::array<glm::vec2, 4> t = {tlo, glm::vec2(thi.x, tlo.y), thi, glm::vec2(tlo.x, thi.y)};
        std::array<glm::vec2, 4> p, uv;
        for (int i = 0; i < 4; ++i) {
            p[size_t(i)] = map.Screen(f[size_t(i)]);
            uv[size_t(i)] = texture(Uv(t[size_t(i)]));
        }
        _batch.Quad(p.data(), uv.data(), color, fill, texture.texture);
    };
    auto quad = [&](glm::vec2 lo, glm::vec2 hi) { part(lo, hi, lo, hi); };

    if (image.type == Image::Type::Simple || (image.type == Image::Type::Sliced && !sprite)) {
        quad({0, 0}, {1, 1});
        return;
    }
    if (image.type == Image::Type::Sliced) {
        DrawSliced(image, *sprite, r.size, part);
        return;
    }
    float amount = image.fillAmount();
    switch (image.fillMethod) {
        case Image::FillMethod::Horizontal:
            if (image.fillOrigin == Image::OriginRight)
                quad({1 - amount, 0}, {1, 1});
            else
                quad({0, 0}, {amount, 1});
            break;
        case Image::FillMethod::Vertical:
            if (image.fillOrigin == Image::OriginTop)
                quad({0, 1 - amount}, {1, 1});
            else
                quad({0, 0}, {1, amount});
            break;
        case Image::FillMethod::Radial360: {
            if (amount >= 1.f) {
                quad({0, 0}, {1, 1});
                break;
            }
            std::vector<glm::vec2> f = RadialFill(amount, image.fillOrigin, image.fillClockwise);
            if (f.size() < 3) break;
            std::vector<glm::vec2> p(f.size()), uv(f.size());
            for (size_t i = 0; i < f.size(); ++i) {
                p[i] = map.Screen(f[i]);
                uv[i] = texture(Uv(f[i]));
            }
            _batch.Polygon(p.data(), uv.data(), int(p.size()), color, fill, texture.texture);
            break;
        }
    }
}

void UiPass::DrawText(const AText& text) {
    Color color = text.drawColor();
    if (color.a <= 0.f || text.text().empty()) return;
    std::shared_ptr<Font> regular = FindFont(text.font, false);
    if (!regular) return;  // no face at all: reported when the default failed to load
    std::shared_ptr<Font> bold = text.font.empty() ? Font::DefaultBold() : nullptr;

    // Styles: 0 is the text's colour; rich-text runs with their own colour get one each.
    std::vector<TextSpan> spans;
    std::vector<Color> styles{color};
    if (auto* rich = dynamic_cast<const RichText*>(&text)) {
        for (const TextRun& run : rich->runs()) {
            int style = 0;
            if (run.hasColor) {
                // The tint of the control the text is the face of (its disabled look) applies to
                // coloured runs too: it is what drawColor() added to the text's own colour.
                const Color& base = text.color;
                auto tint = [](float drawn, float own) { return own > 0 ? drawn / own : 1.f; };
                Color c = rich->RunColor(run);
                c = {c.r * tint(color.r, base.r), c.g * tint(color.g, base.g), c.b * tint(color.b, base.b),
                     c.a * tint(color.a, base.a)};
                styles.push_back(c);
                style = int(styles.size()) - 1;
            }
            spans.push_back({run.text, run.bold || text.bold, style});
        }
    } else {
        spans.push_back({text.text(), text.bold, 0});
    }

    RectTransform* rt = text.rectTransform();
    Rect r = rt->rect();
    const glm::mat4& m = text.transform()->localToWorldMatrix();
    TextLayoutSettings s;
    s.size = float(std::max(1, text.fontSize));
    s.pixelsPerUnit = glm::length(glm::vec3(m[1]));  // screen pixels per unit, vertically
    s.rectMin = r.min;
    s.rectSize = r.size;
    s.alignment = AnchorFraction(text.alignment);
    TextLayout layout = LayoutText(spans, *regular, bold.get(), s);
    for (const GlyphQuad& q : layout.quads) {
        std::array<glm::vec2, 4> local = {q.min, glm::vec2(q.max.x, q.min.y), q.max,
                                          glm::vec2(q.min.x, q.max.y)};
        std::array<glm::vec2, 4> uv = {q.uvMin, glm::vec2(q.uvMax.x, q.uvMin.y), q.uvMax,
                                       glm::vec2(q.uvMin.x, q.uvMax.y)};
        std::array<glm::vec2, 4> p;
        for (int i = 0; i < 4; ++i) p[size_t(i)] = glm::vec2(m * glm::vec4(local[size_t(i)], 0, 1));
        _batch.Quad(p.data(), uv.data(), styles[size_t(q.style)], Batch2D::Fill::Glyph);
    }
}

int UiPass::Draw(Engine& engine, int& drawn) {
    drawn = 0;
    UISystem* ui = engine.FindSystem<UISystem>();
    if (!ui) return 0;
    std::vector<Graphic*> graphics = ui->DrawList();
    if (graphics.empty()) return 0;
    // Between frames, when no batch refers to the atlas: a full one grows, or at its largest is emptied of
    // sprites that are gone.
    if (_spriteAtlasFull && _spriteAtlasSize < kSpriteAtlasMaxSize)
        GrowAtlas();
    else if (_spriteAtlasFull && _deadPlaces > 0)
        ClearAtlas();
    _batch.Begin(engine.screenWidth(), engine.screenHeight());
    for (Graphic* g : graphics) {
        if (auto* image = dynamic_cast<Image*>(g)) {
            DrawImage(*image);
            ++drawn;
        } else if (auto* text = dynamic_cast<AText*>(g)) {
            DrawText(*text);
            ++drawn;
        }
    }
    // Laying out the texts may have added glyphs.
    const GlyphAtlas& atlas = GlyphAtlas::Shared();
    if (atlas.version() != _atlasVersion) {
        // Only the rows written since the last copy: a new word costs a strip, not the whole atlas. One
        // more row above and below: filtering at a glyph's edge reads into the blank row beside its shelf,
        // which must hold zeros here too.
        int first = 0, last = 0;
        atlas.RowsChangedSince(_atlasVersion, first, last);
        first = std::max(0, first - 1);
        last = std::min(GlyphAtlas::kSize, last + 1);
        if (first < last) {
            glBindTexture(GL_TEXTURE_2D, _atlas);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphAtlas::kSize, last - first, GL_RED,
                            GL_UNSIGNED_BYTE, atlas.pixels() + size_t(first) * GlyphAtlas::kSize);
        }
        _atlasVersion = atlas.version();
    }
    int calls = _batch.End(_atlas);
    DropUnused();
    return calls;
}

}  // namespace platform
