// Draws the interface sprites (icons, points, panels) and the language flags as PNG files.
// Usage: gen_sprites ASSETS_DIR  (writes ASSETS_DIR/Sprites/*.png and ASSETS_DIR/Sprites/I18n/*.png)
// Shapes are inside-tests in pixel coordinates, rasterised with 4x4 supersampling and painted in order.
// Glyph icons are white on transparent so the interface can tint them; pictures (bomb, coin...) carry colour.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Angles in the callers are written in degrees and turned into radians with this constant where
// std::cos and std::sin need them.
constexpr double kPi = std::numbers::pi;

// A colour with straight (not premultiplied) alpha, each channel from 0 to 1. Leaving out the
// fourth value gives an opaque colour, so {1, 1, 1} is solid white and {} is solid black rather
// than transparent.
struct Rgba {
    double r, g, b, a = 1;
};
const Rgba kWhite{1, 1, 1};

using Shape = std::function<bool(double x, double y)>;
// A point in pixels, with y growing downwards as in the PNG rows, so smaller y is higher in the
// picture.
struct P {
    double x, y;
};

// A canvas of floating-point pixels that the drawing functions paint in layers. Later layers cover
// earlier ones, so the order of the Draw and Erase calls is part of each picture. Rounding to 8
// bits happens once, in Save, so stacked translucent layers do not build up rounding errors.
class Image {
  public:
    // Pixels are stored row by row from the top and start fully transparent, so whatever no shape
    // covers stays see-through in the PNG.
    Image(int w, int h) : _w(w), _h(h), _px(size_t(w * h), Rgba{0, 0, 0, 0}) {}
    int w() const { return _w; }
    int h() const { return _h; }

    // Paints `c` over the image where `s` holds, with coverage from 16 sub-samples per pixel.
    void Draw(const Shape& s, Rgba c) {
        // Only samples inside the canvas are tested, so a shape may reach past the edges and is
        // simply cut there. Several pictures rely on this.
        for (int y = 0; y < _h; ++y)
            for (int x = 0; x < _w; ++x) {
                int hits = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        if (s(x + (i + 0.5) / 4, y + (j + 0.5) / 4)) ++hits;
                if (!hits) continue;
                // Coverage scales the paint's own alpha: a colour of alpha 0.5 hitting 8 of the 16
                // samples is laid on at 0.25.
                double a = c.a * hits / 16.0;
                Rgba& d = _px[size_t(y * _w + x)];
                // The usual "over" blend for straight alpha. Half-covered white on opaque black
                // gives out = 0.5 + 1 * 0.5 = 1 and a grey of 0.5. On an empty pixel the result is
                // pure white at alpha 0.5, so soft edges of white icons do not darken.
                double out = a + d.a * (1 - a);
                // A paint of alpha 0 on an empty pixel leaves nothing to divide by, and the
                // divisions below would give NaN.
                if (out <= 0) continue;
                d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
                d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
                d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
                d.a = out;
            }
    }
    // Clears to transparent where `s` holds (holes through earlier layers).
    void Erase(const Shape& s) {
        // Goes through all layers painted so far, not just the last one, so it has to come after
        // the shapes it cuts and before those meant to remain in the gap. To open a hole in one
        // layer and show the layer beneath, the callers use Minus instead.
        for (int y = 0; y < _h; ++y)
            for (int x = 0; x < _w; ++x) {
                int hits = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        if (s(x + (i + 0.5) / 4, y + (j + 0.5) / 4)) ++hits;
                // Only alpha shrinks and the colour stays, so a half-cut pixel keeps its hue: 8
                // hits turn an alpha of 1 into 0.5.
                _px[size_t(y * _w + x)].a *= 1 - hits / 16.0;
            }
    }

    // Converts to 8-bit RGBA and writes the PNG, returning false if either the write or the rename
    // fails. It does not create folders, so the target's folder must exist already.
    bool Save(const std::filesystem::path& path) const {
        std::vector<uint8_t> bytes(size_t(_w * _h * 4));
        for (size_t i = 0; i < _px.size(); ++i) {
            const Rgba& p = _px[i];
            // Clamping comes before the cast because a value outside 0 to 255 would wrap in a
            // uint8_t. Rounding instead of truncating sends 0.5 to 128.
            bytes[i * 4 + 0] = uint8_t(std::lround(std::clamp(p.r, 0.0, 1.0) * 255));
            bytes[i * 4 + 1] = uint8_t(std::lround(std::clamp(p.g, 0.0, 1.0) * 255));
            bytes[i * 4 + 2] = uint8_t(std::lround(std::clamp(p.b, 0.0, 1.0) * 255));
            bytes[i * 4 + 3] = uint8_t(std::lround(std::clamp(p.a, 0.0, 1.0) * 255));
        }
        // The picture is written beside its target and then renamed over it, so a failed write
        // leaves an earlier PNG of that name untouched. Staying in the same folder keeps the
        // rename within one file system.
        auto tmp = path;
        tmp += ".tmp";
        // stb returns 0 on failure. The last argument is the length of a row in bytes, four for
        // each pixel with no padding.
        if (!stbi_write_png(tmp.c_str(), _w, _h, 4, bytes.data(), _w * 4)) return false;
        std::error_code ec;
        std::filesystem::rename(tmp, path, ec);
        return !ec;
    }

  private:
    int _w, _h;
    std::vector<Rgba> _px;
};

// ---- shapes ----

Shape Rect(double x0, double y0, double x1, double y1) {
    // The left and top edges belong to the rectangle and the right and bottom ones do not, so two
    // rectangles sharing an edge never both claim a sample on it.
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
Shape Circle(double cx, double cy, double r) {
    // Compares squared distances, which spares a square root for each of the 16 samples of every
    // pixel.
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
// The band between the inner radius r0 and the outer radius r1. Both are squared in the test, so
// r0 must not be negative.
Shape Ring(double cx, double cy, double r0, double r1) {
    return [=](double x, double y) {
        double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d >= r0 * r0 && d <= r1 * r1;
    };
}
Shape RoundRect(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        // Pulls the sample to the nearest point of the rectangle shrunk by r, then measures the
        // distance to it. On the straight sides this passes, and only the corners are cut. For a
        // 64 x 64 square with r = 20, the sample (2, 2) is pulled to (20, 20), and 18² + 18² = 648
        // exceeds 400, so it is outside. The radius must not exceed half of either side, because
        // std::clamp needs its low bound not above its high one.
        double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}
// A thick line with round ends.
Shape Capsule(P a, P b, double r) {
    return [=](double x, double y) {
        double vx = b.x - a.x, vy = b.y - a.y, wx = x - a.x, wy = y - a.y;
        // t is how far along the segment the nearest point lies, held to 0..1 so that the ends
        // come out round. The small floor avoids 0 / 0 when both ends coincide, and the shape is
        // then a circle of radius r.
        double t = std::clamp((wx * vx + wy * vy) / std::max(1e-9, vx * vx + vy * vy), 0.0, 1.0);
        double dx = wx - t * vx, dy = wy - t * vy;
        return dx * dx + dy * dy <= r * r;
    };
}
// Counts how many edges lie to the right of the sample on its row: an odd count means inside. The
// points may run either way round and the outline closes itself. Where an outline crosses itself,
// areas enclosed twice count as outside.
Shape Polygon(std::vector<P> pts) {
    return [pts = std::move(pts)](double x, double y) {
        bool in = false;
        // j trails i by one, starting at the last point so that the closing edge is tested too.
        // With no points, size() - 1 wraps round, but the loop does not run and the shape is
        // empty.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            // An edge counts only when its ends lie on different sides of the row. This skips
            // horizontal edges, so the division below cannot be by zero, and counts a vertex
            // shared by two edges consistently.
            if ((pts[i].y > y) != (pts[j].y > y) &&
                x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                in = !in;
        }
        return in;
    };
}
// Outline of an n-pointed star: 2n points alternating between the outer and inner radius.
std::vector<P> StarPoints(double cx, double cy, double outer, double inner, int n, double turnDeg = 0) {
    std::vector<P> pts;
    for (int i = 0; i < 2 * n; ++i) {
        // At a turn of 0 the first tip points straight up, as -90 degrees is up when y grows
        // downwards. Steps are 180 / n degrees, so 36 for five tips, and a positive turn goes
        // clockwise on screen.
        double a = (turnDeg - 90) * kPi / 180 + i * kPi / n;
        double r = i % 2 ? inner : outer;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}
// The notches sit at 0.4 of the outer radius whatever the number of tips, so stars of different
// sizes about one centre have the same proportions and a smaller one leaves an even-looking rim.
Shape Star(double cx, double cy, double outer, int n = 5, double turnDeg = 0) {
    return Polygon(StarPoints(cx, cy, outer, outer * 0.4, n, turnDeg));
}
// Combining shapes before drawing matters at soft edges: a union is painted in one pass, so a
// pixel where two parts meet is covered once, while two separate draws would blend there twice.
// The lambda keeps its own copies of both shapes, so the arguments may be temporaries.
Shape Union(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) || b(x, y); };
}
Shape Minus(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) && !b(x, y); };
}
Shape Intersect(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) && b(x, y); };
}
// A shape turned by `deg` about (cx, cy).
Shape Turn(Shape s, double cx, double cy, double deg) {
    // The sample is turned back by the same angle and tested against the unturned shape, hence the
    // minus signs. The shape itself appears turned clockwise on screen for a positive angle: at 90
    // degrees, the sample 10 below the centre asks about the point 10 to its right.
    double c = std::cos(-deg * kPi / 180), sn = std::sin(-deg * kPi / 180);
    return [=](double x, double y) {
        double dx = x - cx, dy = y - cy;
        return s(cx + dx * c - dy * sn, cy + dx * sn + dy * c);
    };
}

// ---- icons (128 x 128) ----

constexpr int kIcon = 128;

Image Bomb() {
    Image im(kIcon, kIcon);
    // The cap and fuse come first so that the body, drawn later, hides the lower part of the
    // tilted cap.
    im.Draw(Turn(RoundRect(72, 26, 96, 44, 4), 84, 35, 40), {0.35, 0.36, 0.4});  // cap
    im.Draw(Capsule({88, 30}, {98, 18}, 3.5), {0.85, 0.7, 0.45});                // fuse
    im.Draw(Capsule({98, 18}, {106, 16}, 3.5), {0.85, 0.7, 0.45});
    im.Draw(Star(108, 14, 12, 8), {1, 0.6, 0.1});  // spark
    im.Draw(Star(108, 14, 6, 8, 20), {1, 0.95, 0.5});
    im.Draw(Circle(58, 74, 44), {0.16, 0.17, 0.21});  // body
    im.Draw(Circle(42, 58, 11), {1, 1, 1, 0.45});     // shine
    im.Draw(Circle(36, 52, 4), {1, 1, 1, 0.6});
    return im;
}

Image Charge() {  // a lightning bolt
    Image im(kIcon, kIcon);
    // Bolt() repeats these seven points for the skill and bonus icons, so a change of outline here
    // has to be made there as well to keep them alike.
    std::vector<P> bolt = {{74, 6}, {28, 72}, {60, 72}, {48, 122}, {100, 50}, {68, 50}, {86, 6}};
    im.Draw(Polygon(bolt), {1, 0.82, 0.1});
    im.Draw(Polygon({{74, 14}, {40, 66}, {54, 66}, {70, 24}}), {1, 0.95, 0.55});
    return im;
}

Image Skip() {  // two arrow heads and a bar
    Image im(kIcon, kIcon);
    im.Draw(Polygon({{14, 28}, {58, 64}, {14, 100}}), kWhite);
    // Starts 2 px left of the first head's tip, and its own tip touches the bar at x = 100, so the
    // three parts read as one sign.
    im.Draw(Polygon({{56, 28}, {100, 64}, {56, 100}}), kWhite);
    im.Draw(RoundRect(100, 28, 114, 100, 4), kWhite);
    return im;
}

Image Back() {  // an arrow pointing left
    Image im(kIcon, kIcon);
    im.Draw(Capsule({30, 64}, {104, 64}, 10), kWhite);
    im.Draw(Capsule({26, 64}, {62, 28}, 10), kWhite);
    im.Draw(Capsule({26, 64}, {62, 100}, 10), kWhite);
    return im;
}

Image ArrowDown() {  // a thick arrow pointing down, white on a dark edge (tinted by its image)
    Image im(kIcon, kIcon);
    const Rgba edge{0.1, 0.1, 0.12};
    // The dark shapes are the same shaft and head made larger, so the white ones painted on top
    // leave a rim. The shaft's rim is 19 - 13 = 6 px at its sides. At the top the dark end would
    // begin at y = -7 and is cut by the canvas.
    im.Draw(Capsule({64, 12}, {64, 70}, 19), edge);
    im.Draw(Polygon({{12, 58}, {116, 58}, {64, 124}}), edge);
    im.Draw(Capsule({64, 16}, {64, 70}, 13), kWhite);
    im.Draw(Polygon({{26, 64}, {102, 64}, {64, 112}}), kWhite);
    return im;
}

Image Settings() {  // a gear
    Image im(kIcon, kIcon);
    Shape gear = Circle(64, 64, 40);
    // Each tooth is the upright one at the top turned by a multiple of 45 degrees about the
    // centre. Its inner end at y = 40 is 24 px from the centre, well inside the disc of radius 40,
    // so no gap opens at the root. The whole gear is one shape, so the overlaps leave no seams.
    for (int i = 0; i < 8; ++i) gear = Union(gear, Turn(RoundRect(54, 6, 74, 40, 4), 64, 64, i * 45));
    im.Draw(Minus(gear, Circle(64, 64, 17)), kWhite);
    return im;
}

Image Lock() {
    Image im(kIcon, kIcon);
    // Keeps only the ring's arch above y = 52. The two legs below take up its width exactly (64 -
    // 34 = 30 to 64 - 22 = 42 on the left) and run from 48 to 60, overlapping both the arch and
    // the body that starts at 56.
    im.Draw(Minus(Ring(64, 50, 22, 34), Rect(0, 52, kIcon, kIcon)), kWhite);  // shackle
    im.Draw(Rect(30, 48, 42, 60), kWhite);
    im.Draw(Rect(86, 48, 98, 60), kWhite);
    Shape body = RoundRect(20, 56, 108, 120, 12);
    Shape hole = Union(Circle(64, 80, 9), Polygon({{59, 84}, {69, 84}, {72, 104}, {56, 104}}));
    // The keyhole is left out of the body's shape rather than painted, so it is transparent and
    // stays so under a tint.
    im.Draw(Minus(body, hole), kWhite);
    return im;
}

Image Video() {  // a camera
    Image im(kIcon, kIcon);
    im.Draw(RoundRect(10, 34, 86, 94, 12), kWhite);
    im.Draw(Polygon({{80, 64}, {118, 38}, {118, 90}}), kWhite);
    // The play triangle is cut after the body is painted and lets the background through.
    im.Erase(Polygon({{38, 50}, {62, 64}, {38, 78}}));
    return im;
}

Image BossPoint() {  // a skull on a red disc
    Image im(kIcon, kIcon);
    im.Draw(Circle(64, 64, 60), {0.85, 0.16, 0.16});
    im.Draw(Ring(64, 64, 54, 60), {0.55, 0.06, 0.08});
    Shape skull = Union(Circle(64, 56, 30), RoundRect(46, 66, 82, 98, 6));
    // Eyes, nose and the two gaps between the teeth. They are taken out of the skull's shape
    // before it is painted, so the red disc shows through them. Erase would have cut the disc as
    // well.
    Shape holes = Union(Union(Circle(52, 58, 9), Circle(76, 58, 9)), Polygon({{64, 70}, {58, 80}, {70, 80}}));
    holes = Union(holes, Union(Rect(55, 88, 58, 98), Rect(70, 88, 73, 98)));
    im.Draw(Minus(skull, holes), kWhite);
    return im;
}

Image PointDefault() {
    Image im(kIcon, kIcon);
    im.Draw(Circle(64, 64, 56), {0.55, 0.57, 0.62});
    im.Draw(Ring(64, 64, 46, 56), kWhite);
    return im;
}

Image PointFill() {
    Image im(kIcon, kIcon);
    // The disc and rim have the same radii as in PointDefault, so the two pictures line up
    // exactly.
    im.Draw(Circle(64, 64, 56), {0.2, 0.78, 0.35});
    im.Draw(Ring(64, 64, 46, 56), kWhite);
    im.Draw(Capsule({42, 66}, {58, 82}, 7), kWhite);  // tick
    im.Draw(Capsule({58, 82}, {88, 48}, 7), kWhite);
    return im;
}

Image Coin() {
    Image im(kIcon, kIcon);
    im.Draw(Circle(64, 64, 60), {0.85, 0.6, 0.1});
    im.Draw(Circle(64, 64, 52), {1, 0.8, 0.2});
    im.Draw(Ring(64, 64, 40, 44), {0.9, 0.65, 0.12});
    // Centred 2 px low because a five-pointed star reaches further up than down: 28 px up but only
    // 28 * cos 36° = 22.7 px down. It spans about 38 to 88.7, close to even around the coin's
    // centre at 64.
    im.Draw(Star(64, 66, 28), {0.92, 0.66, 0.12});
    im.Draw(Polygon({{30, 40}, {40, 28}, {52, 24}, {40, 40}}), {1, 1, 0.8, 0.7});  // glint
    return im;
}

Image Close() {
    Image im(kIcon, kIcon);
    im.Draw(Capsule({28, 28}, {100, 100}, 11), kWhite);
    im.Draw(Capsule({100, 28}, {28, 100}, 11), kWhite);
    return im;
}

Image Play() {
    Image im(kIcon, kIcon);
    im.Draw(Polygon({{32, 16}, {112, 64}, {32, 112}}), kWhite);
    return im;
}

Image SoundEffect() {  // a loudspeaker with waves
    Image im(kIcon, kIcon);
    im.Draw(Rect(12, 46, 36, 82), kWhite);
    im.Draw(Polygon({{30, 46}, {62, 20}, {62, 108}, {30, 82}}), kWhite);
    // The waves are rings about a point by the loudspeaker's mouth, kept only where they lie both
    // right of x = 72 and within a wedge opening to the right. The wedge runs past the canvas so
    // that it cuts just the ends of the arcs.
    Shape right = Rect(72, 0, kIcon, kIcon);
    Shape cone = Polygon({{64, 64}, {140, 0}, {140, 128}});
    im.Draw(Intersect(Intersect(Ring(62, 64, 18, 28), right), cone), kWhite);
    im.Draw(Intersect(Intersect(Ring(62, 64, 40, 50), right), cone), kWhite);
    return im;
}

Image Music() {  // two beamed notes
    Image im(kIcon, kIcon);
    // The heads are tilted anticlockwise by 20 degrees, and each stem's right edge is the right
    // edge of its untilted head (x = 52 and 106). The slanted beam is drawn last, over the tops of
    // both stems.
    im.Draw(Turn(RoundRect(16, 84, 52, 110, 12), 34, 97, -20), kWhite);
    im.Draw(Turn(RoundRect(70, 74, 106, 100, 12), 88, 87, -20), kWhite);
    im.Draw(Rect(42, 26, 52, 96), kWhite);
    im.Draw(Rect(96, 16, 106, 86), kWhite);
    im.Draw(Polygon({{42, 24}, {106, 12}, {106, 32}, {42, 44}}), kWhite);
    return im;
}

Image Vibration() {  // a phone between shake marks
    Image im(kIcon, kIcon);
    im.Draw(Minus(RoundRect(40, 12, 88, 116, 10), RoundRect(48, 24, 80, 98, 4)), kWhite);
    im.Draw(Circle(64, 107, 4), kWhite);
    for (double side : {-1.0, 1.0}) {
        // The zigzag starts at x = 26 on the left and 102 on the right. Multiplying each step by
        // side mirrors it, so both marks bulge 8 px away from the phone.
        double x = 64 + side * 38;
        im.Draw(Capsule({x, 34}, {x + side * 8, 46}, 3.5), kWhite);
        im.Draw(Capsule({x + side * 8, 46}, {x, 58}, 3.5), kWhite);
        im.Draw(Capsule({x, 58}, {x + side * 8, 70}, 3.5), kWhite);
        im.Draw(Capsule({x + side * 8, 70}, {x, 82}, 3.5), kWhite);
        im.Draw(Capsule({x, 82}, {x + side * 8, 94}, 3.5), kWhite);
    }
    return im;
}

Image NoConnection() {  // signal arcs struck through
    Image im(kIcon, kIcon);
    // A wedge with its point at the source of the signal. Its upper corners lie outside the
    // canvas, so only its slanted sides trim the rings into arcs.
    Shape cone = Polygon({{64, 100}, {-40, -20}, {168, -20}});
    // Each arc is 9 px thick and lies just inside its radius: 15 to 24, 39 to 48 and 63 to 72.
    for (double r : {24.0, 48.0, 72.0}) im.Draw(Intersect(Ring(64, 100, r - 9, r), cone), kWhite);
    im.Draw(Circle(64, 100, 9), kWhite);
    // Cuts a stroke of radius 11, then paints one of radius 6 along the same line, which leaves a
    // clear gap of 5 px on each side. In the other order the stroke itself would be erased.
    im.Erase(Capsule({22, 20}, {106, 112}, 11));
    im.Draw(Capsule({22, 20}, {106, 112}, 6), kWhite);
    return im;
}

Image Privacy() {  // a shield with a tick
    Image im(kIcon, kIcon);
    std::vector<P> shield = {{64, 8}, {110, 24}, {106, 72}, {64, 120}, {22, 72}, {18, 24}};
    im.Draw(Polygon(shield), kWhite);
    // The tick is cut out of the shield as two round-ended strokes meeting at (58, 80), so it
    // shows the background and not a second colour.
    im.Erase(Capsule({44, 64}, {58, 80}, 7));
    im.Erase(Capsule({58, 80}, {86, 46}, 7));
    return im;
}

Image Character() {  // a person
    Image im(kIcon, kIcon);
    im.Draw(Circle(64, 32, 22), kWhite);
    // The shoulders are the top of a rounded rectangle that runs on to y = 150, off the canvas.
    // Cutting it at 118 gives a flat lower edge with a margin beneath.
    im.Draw(Intersect(RoundRect(22, 60, 106, 150, 40), Rect(0, 0, kIcon, 118)), kWhite);
    return im;
}

Image ControlPanel() {  // a panel of four buttons
    Image im(kIcon, kIcon);
    // Buttons of 46 px at a step of 54 leave 8 px between them and fill 14 to 114 both ways, which
    // centres the block in the 128 px canvas.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            im.Draw(RoundRect(14 + i * 54, 14 + j * 54, 60 + i * 54, 60 + j * 54, 10), kWhite);
    return im;
}

Image Infinity() {
    Image im(kIcon, kIcon);
    // The rings' centres are 48 px apart and their outer radius is 28, so they overlap from x = 60
    // to 68 and join in the middle without closing either hole.
    im.Draw(Ring(40, 64, 16, 28), kWhite);
    im.Draw(Ring(88, 64, 16, 28), kWhite);
    return im;
}

Image Check() {
    Image im(kIcon, kIcon);
    im.Draw(Capsule({20, 66}, {50, 96}, 11), kWhite);
    im.Draw(Capsule({50, 96}, {108, 32}, 11), kWhite);
    return im;
}

Image ShieldIcon() {
    Image im(kIcon, kIcon);
    std::vector<P> shield = {{64, 6}, {112, 22}, {108, 72}, {64, 122}, {20, 72}, {16, 22}};
    im.Draw(Polygon(shield), {0.2, 0.55, 0.95});
    // Covers only the right half, from the centre line at x = 64, so the shield looks folded down
    // the middle.
    im.Draw(Polygon({{64, 18}, {100, 30}, {97, 70}, {64, 108}}), {0.45, 0.75, 1});
    return im;
}

Image StarIcon() {
    Image im(kIcon, kIcon);
    // Set 4 px below the canvas centre for the same reason as the star on the coin: it spans about
    // 8 to 116.5.
    im.Draw(Star(64, 68, 60), {1, 0.78, 0.1});
    im.Draw(Star(64, 68, 38), {1, 0.88, 0.35});
    return im;
}

Image Disc() {
    Image im(kIcon, kIcon);
    // A radius of 63, not 64, keeps the soft edge inside the canvas, where it would otherwise be
    // cut flat at the four sides.
    im.Draw(Circle(64, 64, 63), kWhite);
    return im;
}

Image RingIcon() {  // a joystick base
    Image im(kIcon, kIcon);
    im.Draw(Ring(64, 64, 52, 63), kWhite);
    // The faint fill stops where the ring begins, so the ring stays at full strength and the
    // inside at a quarter.
    im.Draw(Circle(64, 64, 52), {1, 1, 1, 0.25});
    return im;
}

Image Square() {
    Image im(32, 32);
    // Covers every sample of every pixel, so the square has no soft border and can be stretched to
    // any size without a fringe.
    im.Draw(Rect(0, 0, 32, 32), kWhite);
    return im;
}

// A white rounded panel: corners of radius 20 in 64 x 64, for nine-slice stretching with 24 px borders.
Image Panel() {
    Image im(64, 64);
    // The 24 px borders must hold the whole 20 px corner curve. What gets stretched is then the
    // middle 16 px, where the edges are straight.
    im.Draw(RoundRect(0, 0, 64, 64, 20), kWhite);
    return im;
}

// The panel pressed: the same shape with a dark inset ring, so a tinted face keeps its colour and shape.
Image PanelPressed() {
    Image im(64, 64);
    im.Draw(RoundRect(0, 0, 64, 64, 20), {0.35, 0.35, 0.35});
    // The inset of 7 px and the radius of 14 end the inner curve at 21 px, still within the 24 px
    // border, so the dark ring keeps its width when the panel is stretched.
    im.Draw(RoundRect(7, 7, 57, 57, 14), kWhite);
    return im;
}

// ---- skill icons (128 x 128): a picture on a coloured disc, so the empty icon reads as a silhouette ----

void SkillDisc(Image& im, Rgba c) {
    // The rim is a larger disc at 60% of the colour's brightness, and the disc on top leaves 6 px
    // of it showing.
    im.Draw(Circle(64, 64, 62), {c.r * 0.6, c.g * 0.6, c.b * 0.6});
    im.Draw(Circle(64, 64, 56), c);
}
Shape Bolt(double dx, double dy, double s) {
    std::vector<P> pts = {{74, 6}, {28, 72}, {60, 72}, {48, 122}, {100, 50}, {68, 50}, {86, 6}};
    // Scales the outline about the icon's centre (64, 64) and then shifts it. With dx = -8, dy =
    // -4 and s = 0.72, the point (74, 6) goes to 64 + 7.2 - 8 = 63.2 and 64 - 41.76 - 4 = 18.24.
    for (P& p : pts) p = {64 + (p.x - 64) * s + dx, 64 + (p.y - 64) * s + dy};
    return Polygon(pts);
}
const Rgba kBoltYellow{1, 0.84, 0.12};

Image SkillSpareCharge() {  // a bolt with a plus badge
    Image im(kIcon, kIcon);
    SkillDisc(im, {0.18, 0.42, 0.9});
    im.Draw(Bolt(-8, -4, 0.72), kBoltYellow);
    im.Draw(Circle(92, 92, 22), {0.16, 0.7, 0.3});
    im.Draw(Ring(92, 92, 20, 23), kWhite);
    // Both bars of the plus are centred on (92, 92), the centre of the badge, so the badge and the
    // plus have to be moved together.
    im.Draw(Rect(89, 80, 95, 104), kWhite);
    im.Draw(Rect(80, 89, 104, 95), kWhite);
    return im;
}

Image SkillLongCharge() {  // a bolt trailing long speed lines
    Image im(kIcon, kIcon);
    SkillDisc(im, {0.5, 0.24, 0.78});
    // The lines end at x = 50 + 4 = 54 with their round caps, and the shifted bolt begins at 64 -
    // 36 * 0.72 + 16 = 54.08, so they stop just short of it.
    im.Draw(Capsule({16, 44}, {50, 44}, 4), {1, 1, 1, 0.85});
    im.Draw(Capsule({10, 64}, {50, 64}, 4), {1, 1, 1, 0.85});
    im.Draw(Capsule({16, 84}, {50, 84}, 4), {1, 1, 1, 0.85});
    im.Draw(Bolt(16, 0, 0.72), kBoltYellow);
    return im;
}

Image SkillSwiftPilot() {  // a running pilot with speed lines
    Image im(kIcon, kIcon);
    SkillDisc(im, {0.15, 0.62, 0.36});
    const Rgba suit{1, 0.62, 0.16};
    im.Draw(Circle(78, 30, 12), suit);              // head
    im.Draw(Capsule({72, 46}, {60, 76}, 9), suit);  // body
    im.Draw(Capsule({70, 52}, {90, 62}, 5), suit);  // front arm
    im.Draw(Capsule({68, 50}, {50, 56}, 5), suit);  // back arm
    im.Draw(Capsule({60, 76}, {82, 92}, 6), suit);  // front leg
    im.Draw(Capsule({82, 92}, {78, 112}, 6), suit);
    im.Draw(Capsule({60, 76}, {46, 98}, 6), suit);  // back leg
    im.Draw(Capsule({46, 98}, {28, 96}, 6), suit);
    im.Draw(Capsule({14, 50}, {38, 50}, 3.5), kWhite);  // speed lines
    im.Draw(Capsule({10, 66}, {40, 66}, 3.5), kWhite);
    im.Draw(Capsule({16, 82}, {36, 82}, 3.5), kWhite);
    return im;
}

Image SkillBombPouch() {  // a bomb in a pouch
    Image im(kIcon, kIcon);
    SkillDisc(im, {0.92, 0.48, 0.12});
    im.Draw(Capsule({70, 30}, {80, 18}, 3), {0.85, 0.7, 0.45});  // fuse
    im.Draw(Star(82, 16, 9, 8), {1, 0.95, 0.5});
    // The bomb goes in before the pouch and the rim, which cover it from y = 54 down, so only its
    // upper part sticks out.
    im.Draw(Circle(64, 50, 22), {0.16, 0.17, 0.21});  // bomb
    im.Draw(Circle(56, 42, 6), {1, 1, 1, 0.5});
    im.Draw(Polygon({{28, 58}, {100, 58}, {108, 110}, {20, 110}}), {0.5, 0.3, 0.14});  // pouch
    im.Draw(RoundRect(24, 54, 104, 68, 6), {0.64, 0.4, 0.2});                          // rim
    im.Draw(RoundRect(56, 74, 72, 90, 4), {0.95, 0.8, 0.3});                           // buckle
    return im;
}

Image SkillQuickReload() {  // a bolt inside a turning arrow
    Image im(kIcon, kIcon);
    SkillDisc(im, {0.1, 0.6, 0.66});
    // The polygon is a wedge from the centre to the upper right. Taking it out of the ring leaves
    // the gap where the arrow head is painted next.
    Shape arc = Minus(Ring(64, 64, 34, 44), Polygon({{64, 64}, {128, 30}, {128, 0}, {90, 0}}));
    im.Draw(arc, kWhite);
    im.Draw(Polygon({{86, 6}, {112, 34}, {78, 40}}), kWhite);  // arrow head
    // At this scale the bolt reaches about 25 px from the centre, which keeps it clear of the
    // ring's inner radius of 34.
    im.Draw(Bolt(0, 0, 0.42), kBoltYellow);
    return im;
}

// ---- skins ----

Image Shirt() {  // a T-shirt: the skin menu's glyph
    Image im(kIcon, kIcon);
    im.Draw(Polygon({{40, 18},
                     {54, 14},
                     {64, 24},
                     {74, 14},
                     {88, 18},
                     {118, 40},
                     {104, 62},
                     {92, 54},
                     {92, 112},
                     {36, 112},
                     {36, 54},
                     {24, 62},
                     {10, 40}}),
            kWhite);
    im.Erase(Circle(64, 14, 11));  // the neck
    return im;
}

// The pilot models' menu pictures (128 x 128, front view), one per model of the catalogue; each carries
// its model's own shapes: what tells the models apart in the cockpit tells them apart here.
const Rgba kSuit{0.95, 0.66, 0.23}, kLimbs{0.85, 0.54, 0.12}, kBoots{0.23, 0.23, 0.23};
const Rgba kVisor{0.11, 0.16, 0.23}, kMetal{0.6, 0.64, 0.68};

void PilotFigure(Image& im) {  // body, arms and legs shared by every model
    // The limbs come before the body so that it hides their upper ends. A model calls this after
    // what belongs behind the figure and before the head and whatever is worn in front.
    im.Draw(Capsule({42, 68}, {32, 94}, 7), kLimbs);
    im.Draw(Capsule({86, 68}, {96, 94}, 7), kLimbs);
    im.Draw(Capsule({55, 96}, {55, 112}, 8), kLimbs);
    im.Draw(Capsule({73, 96}, {73, 112}, 8), kLimbs);
    im.Draw(RoundRect(46, 110, 62, 122, 4), kBoots);
    im.Draw(RoundRect(66, 110, 82, 122, 4), kBoots);
    im.Draw(RoundRect(42, 60, 86, 102, 12), kSuit);
}

Image SkinPilot() {
    Image im(kIcon, kIcon);
    PilotFigure(im);
    im.Draw(Circle(64, 40, 21), kSuit);
    im.Draw(RoundRect(49, 34, 79, 47, 6), kVisor);
    im.Draw(RoundRect(53, 36, 62, 40, 2), {1, 1, 1, 0.5});
    return im;
}

Image SkinRobot() {
    Image im(kIcon, kIcon);
    PilotFigure(im);
    im.Draw(RoundRect(52, 66, 76, 84, 3), kMetal);  // chest panel
    im.Draw(Circle(58, 75, 3), {1, 0.25, 0.2});
    im.Draw(Circle(70, 75, 3), {0.3, 0.9, 1});
    // Painted before the head, which starts at y = 20 and so hides the antenna's foot.
    im.Draw(Capsule({64, 22}, {64, 8}, 2.5), kMetal);  // antenna
    im.Draw(Circle(64, 7, 6), {1, 0.2, 0.2});
    im.Draw(RoundRect(42, 20, 86, 58, 5), kMetal);  // the box head
    im.Draw(RoundRect(48, 28, 80, 44, 4), kVisor);
    im.Draw(Circle(56, 36, 5), {0.25, 0.88, 1});
    im.Draw(Circle(72, 36, 5), {0.25, 0.88, 1});
    im.Draw(Rect(52, 49, 76, 52), {0.2, 0.22, 0.25});  // mouth grille
    return im;
}

Image SkinAstro() {
    Image im(kIcon, kIcon);
    // Wider than the body (30 to 98 against 42 to 86), so it shows on both sides once the figure
    // is painted over it.
    im.Draw(RoundRect(30, 56, 98, 100, 10), {0.85, 0.87, 0.9});  // the backpack behind
    PilotFigure(im);
    im.Draw(Circle(64, 38, 30), {0.96, 0.96, 0.97});  // the bubble helmet
    im.Draw(Circle(64, 40, 21), {0.95, 0.72, 0.22});  // gold visor
    im.Draw(Polygon({{50, 30}, {58, 24}, {62, 28}, {54, 36}}), {1, 1, 1, 0.7});
    im.Draw(RoundRect(54, 70, 74, 80, 3), {0.85, 0.87, 0.9});  // chest unit
    return im;
}

Image SkinCat() {
    Image im(kIcon, kIcon);
    im.Draw(Capsule({84, 98}, {104, 84}, 5), kSuit);  // the tail
    im.Draw(Capsule({104, 84}, {106, 62}, 5), kSuit);
    PilotFigure(im);
    // The ears and their pink insides are painted first, and the head's circle then covers their
    // bases so that they seem to grow out of it.
    im.Draw(Polygon({{42, 36}, {44, 8}, {64, 26}}), kSuit);  // ears
    im.Draw(Polygon({{86, 36}, {84, 8}, {64, 26}}), kSuit);
    im.Draw(Polygon({{47, 30}, {48, 16}, {58, 26}}), {1, 0.62, 0.7});
    im.Draw(Polygon({{81, 30}, {80, 16}, {70, 26}}), {1, 0.62, 0.7});
    im.Draw(Circle(64, 42, 22), kSuit);
    im.Draw(Circle(55, 39, 5), {0.35, 0.8, 0.3});  // eyes
    im.Draw(Circle(73, 39, 5), {0.35, 0.8, 0.3});
    im.Draw(Rect(54, 35, 56, 43), kVisor);
    im.Draw(Rect(72, 35, 74, 43), kVisor);
    im.Draw(Polygon({{60, 48}, {68, 48}, {64, 53}}), {1, 0.55, 0.65});  // nose
    for (int side : {-1, 1}) {                                          // whiskers
        im.Draw(Capsule({64 + side * 8.0, 52}, {64 + side * 26.0, 48}, 1), kWhite);
        im.Draw(Capsule({64 + side * 8.0, 55}, {64 + side * 26.0, 57}, 1), kWhite);
    }
    return im;
}

Image SkinViking() {
    Image im(kIcon, kIcon);
    PilotFigure(im);
    const Rgba horn{0.93, 0.89, 0.78};
    im.Draw(Polygon({{44, 34}, {30, 28}, {20, 8}, {34, 16}, {48, 26}}), horn);
    im.Draw(Polygon({{84, 34}, {98, 28}, {108, 8}, {94, 16}, {80, 26}}), horn);
    im.Draw(Circle(64, 44, 20), {0.96, 0.78, 0.62});                        // face
    // The helmet is the part of a circle above y = 38. The rim painted next, from 35 to 40, hides
    // that straight cut. The circle's radius of 23 against the face's 20 makes the helmet stand
    // out a little around the head.
    im.Draw(Intersect(Circle(64, 40, 23), Rect(0, 0, kIcon, 38)), kMetal);  // the helmet
    im.Draw(Rect(40, 35, 88, 40), {0.45, 0.48, 0.52});                      // its rim
    im.Draw(Rect(62, 20, 66, 48), {0.45, 0.48, 0.52});                      // nose guard
    im.Draw(Circle(56, 45, 2.5), kVisor);
    im.Draw(Circle(72, 45, 2.5), kVisor);
    im.Draw(Polygon({{44, 50}, {84, 50}, {78, 70}, {64, 80}, {50, 70}}), {0.7, 0.36, 0.12});  // beard
    return im;
}

// ---- simulated adverts: made-up games, each with its store icon (128 x 128) and a key art (384 x 240) ----

constexpr int kArtW = 384, kArtH = 240;

// A vertical gradient in `bands` steps, top colour to bottom colour.
void Sky(Image& im, Rgba top, Rgba bottom, int bands = 24) {
    // Needs at least two bands, since the colour step divides by bands - 1. With that divisor the
    // first band has exactly the top colour and the last exactly the bottom one.
    for (int i = 0; i < bands; ++i) {
        double f = double(i) / (bands - 1);
        Rgba c{top.r + (bottom.r - top.r) * f, top.g + (bottom.g - top.g) * f,
               top.b + (bottom.b - top.b) * f};
        // Each band runs 1 px into the next, which then paints over it. Without the overlap, a
        // band edge inside a pixel would leave that pixel partly transparent.
        im.Draw(Rect(0, im.h() * double(i) / bands, im.w(), im.h() * double(i + 1) / bands + 1), c);
    }
}

// A store icon's face: a rounded square shaded from `top` to `bottom`.
void AppIcon(Image& im, Rgba top, Rgba bottom) {
    // Sixteen bands of 7.5 px fill the face from 4 to 124. Every other edge falls in mid-pixel,
    // where two half-covered bands would give an alpha of only 0.5 + 0.5 * 0.5 = 0.75. The extra 1
    // px in each band keeps the face opaque there.
    for (int i = 0; i < 16; ++i) {
        double f = double(i) / 15;
        Rgba c{top.r + (bottom.r - top.r) * f, top.g + (bottom.g - top.g) * f,
               top.b + (bottom.b - top.b) * f};
        im.Draw(Intersect(RoundRect(4, 4, 124, 124, 28), Rect(0, 4 + 7.5 * i, kIcon, 4 + 7.5 * (i + 1) + 1)),
                c);
    }
}

// The callers pick from these by a number modulo 4, so adding a colour has no effect until those
// divisors change too.
const Rgba kTileColours[] = {{0.94, 0.33, 0.36}, {0.98, 0.76, 0.22}, {0.36, 0.72, 0.96}, {0.62, 0.42, 0.9}};

void Flower(Image& im, double x, double y, double r, Rgba petal) {
    // Five petals stand at distance r from the centre, 72 degrees apart, the first to the right.
    // With their own radius of 0.75 r the flower reaches 1.75 r, or 24.5 px for r = 14. The heart
    // is painted last, over the petals' inner parts.
    for (int k = 0; k < 5; ++k) {
        double a = 2 * kPi * k / 5;
        im.Draw(Circle(x + std::cos(a) * r, y + std::sin(a) * r, r * 0.75), petal);
    }
    im.Draw(Circle(x, y, r * 0.6), {1, 0.86, 0.3});
}

Image TileGardenIcon() {
    Image im(kIcon, kIcon);
    AppIcon(im, {0.45, 0.82, 0.45}, {0.16, 0.5, 0.26});
    // The index (i + 2 * j) % 4 changes by 1 along a row and by 2 down a column, so no two
    // touching tiles share a colour.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            im.Draw(RoundRect(22 + 29 * i, 22 + 29 * j, 47 + 29 * i, 47 + 29 * j, 6),
                    kTileColours[(i + 2 * j) % 4]);
    Flower(im, 94, 94, 13, {1, 1, 1});
    return im;
}

Image TileGarden() {
    Image im(kArtW, kArtH);
    Sky(im, {0.55, 0.82, 1}, {0.85, 0.95, 1});
    im.Draw(Circle(330, 40, 26), {1, 0.9, 0.45});
    // The hills are two large circles centred below the picture, so only their tops show. The
    // ground painted next covers everything under y = 170.
    im.Draw(Union(Circle(80, 250, 170), Circle(320, 270, 160)), {0.36, 0.7, 0.32});
    im.Draw(Rect(0, 170, kArtW, kArtH), {0.3, 0.62, 0.28});
    // The board: a grid of tiles, three alike lit in a row.
    im.Draw(RoundRect(102, 52, 282, 232, 14), {0.46, 0.3, 0.18});
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            double x = 112 + 42 * i, y = 62 + 42 * j;
            // The first three tiles of the second row are forced to one colour. The fourth gets (3
            // * 3 + 1) % 4 = 2, a different one, so the run is exactly three long.
            bool match = j == 1 && i < 3;
            im.Draw(RoundRect(x, y, x + 36, y + 36, 7),
                    match ? kTileColours[1] : kTileColours[(i * 3 + j) % 4]);
            im.Draw(RoundRect(x + 5, y + 4, x + 31, y + 12, 4), {1, 1, 1, 0.35});
        }
    // The sparkles sit on the centres of the lit tiles: 112 + 18 = 130 across and 62 + 42 + 18 =
    // 122 down. They have to follow if the board moves.
    for (int i = 0; i < 3; ++i) im.Draw(Star(130 + 42 * i, 122, 10, 4), {1, 1, 1, 0.9});
    Flower(im, 44, 190, 14, {0.96, 0.45, 0.6});
    Flower(im, 330, 200, 16, {1, 1, 1});
    Flower(im, 356, 160, 10, {0.98, 0.76, 0.22});
    im.Draw(Capsule({44, 204}, {44, 236}, 3), {0.2, 0.5, 0.2});
    im.Draw(Capsule({330, 216}, {330, 240}, 3), {0.2, 0.5, 0.2});
    return im;
}

Image OrbitMinerIcon() {
    Image im(kIcon, kIcon);
    AppIcon(im, {0.3, 0.2, 0.55}, {0.08, 0.05, 0.2});
    im.Draw(Circle(58, 70, 30), {0.95, 0.6, 0.3});
    im.Draw(Circle(50, 62, 9), {0.8, 0.45, 0.2});
    im.Draw(Minus(Turn(Ring(58, 70, 38, 44), 58, 70, -20), Rect(28, 40, 88, 70)), {0.8, 0.85, 1});
    // The hull and the flame below are turned by the same angle about the same point, so the flame
    // stays fixed to the tail.
    im.Draw(Turn(RoundRect(86, 22, 104, 52, 7), 95, 37, 35), {0.92, 0.92, 0.96});
    im.Draw(Turn(Polygon({{88, 52}, {102, 52}, {95, 64}}), 95, 37, 35), {1, 0.5, 0.2});
    for (auto [x, y] : {std::pair{22.0, 24.0}, {106.0, 100.0}, {30.0, 108.0}})
        im.Draw(Star(x, y, 5, 4), kWhite);
    return im;
}

Image OrbitMiner() {
    Image im(kArtW, kArtH);
    Sky(im, {0.06, 0.04, 0.16}, {0.22, 0.12, 0.4});
    const P stars[] = {{20, 30}, {70, 80}, {150, 20}, {220, 60}, {300, 24}, {360, 90}, {40, 200}, {260, 210}};
    for (const P& p : stars) im.Draw(Star(p.x, p.y, 4, 4), {1, 1, 1, 0.9});
    im.Draw(Circle(310, 190, 90), {0.9, 0.55, 0.3});
    im.Draw(Circle(280, 160, 22), {0.78, 0.42, 0.2});
    im.Draw(Circle(340, 220, 14), {0.78, 0.42, 0.2});
    // The belt: rocks with ore.
    for (int k = 0; k < 7; ++k) {
        // The rocks are spaced evenly and rise and fall along a sine wave (k * 0.9 is in radians),
        // by at most 14 px around y = 150.
        double x = 30 + 42 * k, y = 150 - 14 * std::sin(k * 0.9);
        im.Draw(Polygon({{x - 16, y}, {x - 6, y - 14}, {x + 12, y - 10}, {x + 16, y + 6}, {x, y + 14}}),
                {0.45, 0.4, 0.5});
        im.Draw(Circle(x + 3, y - 2, 4), k % 2 ? Rgba{0.3, 0.95, 0.85} : Rgba{1, 0.85, 0.3});
    }
    // The miner ship with its drill on a rock.
    im.Draw(RoundRect(110, 70, 190, 110, 18), {0.9, 0.92, 0.96});
    im.Draw(Circle(168, 90, 10), {0.35, 0.75, 1});
    im.Draw(Polygon({{110, 80}, {92, 70}, {92, 110}, {110, 100}}), {1, 0.5, 0.2});
    // The drill's tip at (155, 134) ends just inside the rock with k = 3, whose centre is (156,
    // 144) and whose top is near y = 131. Changing the belt's spacing or wave would part them.
    im.Draw(Polygon({{150, 110}, {160, 110}, {155, 134}}), {0.75, 0.75, 0.8});
    return im;
}

Image TinyChefRushIcon() {
    Image im(kIcon, kIcon);
    AppIcon(im, {1, 0.66, 0.3}, {0.86, 0.36, 0.12});
    // The hat's three puffs are one union, and the band under them overlaps their lower halves so
    // that no gap shows between the two.
    im.Draw(Union(Union(Circle(46, 50, 18), Circle(64, 40, 20)), Circle(82, 50, 18)), kWhite);
    im.Draw(RoundRect(44, 52, 84, 80, 4), kWhite);
    im.Draw(Rect(44, 72, 84, 76), {0.9, 0.85, 0.8});
    im.Draw(Circle(64, 98, 16), {1, 0.85, 0.65});
    im.Draw(Circle(58, 96, 2.5), {0.2, 0.15, 0.1});
    im.Draw(Circle(70, 96, 2.5), {0.2, 0.15, 0.1});
    return im;
}

Image TinyChefRush() {
    Image im(kArtW, kArtH);
    Sky(im, {1, 0.92, 0.78}, {1, 0.8, 0.6});
    // Stripes 24 px wide every 48 px, in white of alpha 0.25, so the gradient behind still shows
    // through as wallpaper.
    for (int i = 0; i < 8; ++i) im.Draw(Rect(48 * i, 0, 48 * i + 24, 120), {1, 1, 1, 0.25});
    im.Draw(Rect(0, 150, kArtW, kArtH), {0.62, 0.38, 0.22});
    im.Draw(Rect(0, 146, kArtW, 156), {0.78, 0.52, 0.32});
    // A burger, a pot steaming and a pan.
    im.Draw(Intersect(Circle(90, 126, 44), Rect(40, 80, 140, 126)), {0.9, 0.6, 0.25});
    im.Draw(Rect(48, 126, 132, 134), {0.35, 0.75, 0.3});
    im.Draw(RoundRect(46, 134, 134, 146, 4), {0.5, 0.25, 0.15});
    im.Draw(RoundRect(50, 146, 130, 156, 5), {0.9, 0.6, 0.25});
    for (double x : {72.0, 90.0, 108.0}) im.Draw(Circle(x, 102, 2.5), {1, 0.95, 0.8});
    im.Draw(RoundRect(180, 96, 262, 150, 8), {0.55, 0.58, 0.65});
    im.Draw(Rect(174, 96, 268, 104), {0.7, 0.73, 0.8});
    for (double x : {200.0, 222.0, 244.0}) im.Draw(Capsule({x, 84}, {x + 6, 56}, 5), {1, 1, 1, 0.6});
    im.Draw(Circle(322, 132, 30), {0.2, 0.2, 0.24});
    im.Draw(Capsule({350, 132}, {380, 120}, 5), {0.2, 0.2, 0.24});
    // The egg is painted after the pan, its white centred 2 px above the pan's centre.
    im.Draw(Circle(322, 130, 14), {1, 0.95, 0.85});
    im.Draw(Circle(322, 130, 6), {1, 0.75, 0.15});
    im.Draw(Star(40, 40, 14, 5), {1, 0.85, 0.3});
    im.Draw(Star(344, 40, 10, 5), {1, 0.85, 0.3});
    return im;
}

Image WordLanternIcon() {
    Image im(kIcon, kIcon);
    AppIcon(im, {0.3, 0.5, 0.9}, {0.1, 0.2, 0.5});
    // The glow is painted before the lantern, so it shows only around it.
    im.Draw(Circle(64, 66, 34), {1, 0.85, 0.4, 0.35});
    im.Draw(RoundRect(46, 40, 82, 92, 10), {1, 0.8, 0.3});
    im.Draw(Rect(42, 36, 86, 42), {0.3, 0.2, 0.15});
    im.Draw(Rect(42, 90, 86, 96), {0.3, 0.2, 0.15});
    im.Draw(Ring(64, 30, 6, 9), {0.3, 0.2, 0.15});
    // A letter A drawn from strokes, glowing inside.
    im.Draw(Capsule({56, 82}, {64, 52}, 3), {0.45, 0.25, 0.1});
    im.Draw(Capsule({72, 82}, {64, 52}, 3), {0.45, 0.25, 0.1});
    im.Draw(Capsule({59, 72}, {69, 72}, 3), {0.45, 0.25, 0.1});
    return im;
}

Image WordLantern() {
    Image im(kArtW, kArtH);
    Sky(im, {0.06, 0.1, 0.3}, {0.2, 0.32, 0.62});
    for (const P& p : {P{30, 30}, P{90, 60}, P{330, 40}, P{280, 90}, P{360, 130}})
        im.Draw(Star(p.x, p.y, 4, 4), {1, 1, 1, 0.85});
    im.Draw(Rect(0, 200, kArtW, kArtH), {0.08, 0.14, 0.3});
    // The lantern's glow over a row of letter tiles.
    im.Draw(Circle(192, 86, 70), {1, 0.85, 0.4, 0.18});
    im.Draw(Circle(192, 86, 46), {1, 0.85, 0.4, 0.25});
    im.Draw(RoundRect(170, 56, 214, 118, 12), {1, 0.8, 0.3});
    im.Draw(Rect(164, 50, 220, 58), {0.3, 0.2, 0.15});
    im.Draw(Rect(164, 116, 220, 124), {0.3, 0.2, 0.15});
    im.Draw(Ring(192, 42, 7, 11), {0.3, 0.2, 0.15});
    for (int i = 0; i < 5; ++i) {
        // The tiles start at x = 82, 128, 174, 220 and 266. The letters below are placed in
        // absolute pixels to suit, as with the O centred on 128 + 19 = 147, so moving the tiles
        // means moving the strokes.
        double x = 82 + 46 * i;
        im.Draw(RoundRect(x, 152, x + 38, 190, 6), {0.96, 0.9, 0.76});
        im.Draw(RoundRect(x + 4, 184, x + 34, 190, 3), {0.8, 0.7, 0.5});
    }
    // W, O, R, D, S in strokes.
    const Rgba ink{0.25, 0.2, 0.35};
    // One pen stroke. The round caps of neighbouring strokes overlap at shared end points, which
    // closes the corners of the letters.
    auto line = [&](double x0, double y0, double x1, double y1) {
        im.Draw(Capsule({x0, y0}, {x1, y1}, 2.6), ink);
    };
    line(90, 160, 95, 180), line(95, 180, 101, 166), line(101, 166, 107, 180), line(107, 180, 112, 160);
    im.Draw(Ring(147, 170, 6, 11), ink);
    line(186, 160, 186, 181), line(186, 160, 195, 163), line(195, 163, 195, 170), line(195, 170, 186, 171),
        line(188, 171, 197, 181);
    line(232, 160, 232, 181), line(232, 160, 240, 164), line(240, 164, 243, 170), line(243, 170, 240, 177),
        line(240, 177, 232, 181);
    line(288, 162, 278, 164), line(278, 164, 279, 170), line(279, 170, 288, 172), line(288, 172, 289, 178),
        line(289, 178, 278, 180);
    return im;
}

// ---- flags (96 x 64) ----

constexpr int kFW = 96, kFH = 64;

// ---- bonus icons (128 x 128): a picture on a rounded badge with a bright rim ----

void BonusBadge(Image& im, Rgba c) {
    // The rim is the larger rectangle showing 6 px around the inner one. The inner radius is
    // smaller by 5, so the two curves stay nearly parallel.
    im.Draw(RoundRect(2, 2, 126, 126, 26), {1, 0.86, 0.3});
    im.Draw(RoundRect(8, 8, 120, 120, 21), c);
}

Image BonusFaster() {  // a running pilot and a double chevron
    Image im(kIcon, kIcon);
    BonusBadge(im, {0.12, 0.5, 0.3});
    const Rgba suit{1, 0.62, 0.16};
    im.Draw(Circle(70, 30, 11), suit);
    im.Draw(Capsule({66, 44}, {56, 72}, 8), suit);
    im.Draw(Capsule({64, 50}, {82, 60}, 5), suit);
    im.Draw(Capsule({62, 48}, {46, 54}, 5), suit);
    im.Draw(Capsule({56, 72}, {76, 86}, 6), suit);
    im.Draw(Capsule({76, 86}, {72, 106}, 6), suit);
    im.Draw(Capsule({56, 72}, {42, 92}, 6), suit);
    im.Draw(Capsule({42, 92}, {26, 90}, 6), suit);
    // Two chevrons 14 px apart, each made of two strokes. The second reaches x = 114 + 4 = 118,
    // just within the badge's face, which ends at 120.
    for (double dx : {0.0, 14.0}) {
        im.Draw(Capsule({88 + dx, 40}, {100 + dx, 52}, 4), kWhite);
        im.Draw(Capsule({100 + dx, 52}, {88 + dx, 64}, 4), kWhite);
    }
    return im;
}

Image BonusCharge() {  // a bolt over the infinity sign
    Image im(kIcon, kIcon);
    BonusBadge(im, {0.2, 0.3, 0.75});
    im.Draw(Ring(44, 92, 8, 16), {1, 1, 1, 0.9});
    im.Draw(Ring(84, 92, 8, 16), {1, 1, 1, 0.9});
    // Painted after the two rings and raised by 14 px, so its lower tip crosses them and most of
    // it stands above.
    im.Draw(Bolt(0, -14, 0.62), kBoltYellow);
    return im;
}

Image BonusDrone() {  // a drone from the front with a bomb below
    Image im(kIcon, kIcon);
    BonusBadge(im, {0.3, 0.36, 0.46});
    const Rgba grey{0.82, 0.86, 0.9};
    im.Draw(Capsule({22, 44}, {106, 44}, 4), grey);   // arms
    im.Draw(Capsule({12, 34}, {36, 34}, 3), kWhite);  // rotors
    im.Draw(Capsule({92, 34}, {116, 34}, 3), kWhite);
    im.Draw(Rect(22, 34, 26, 44), grey);
    im.Draw(Rect(102, 34, 106, 44), grey);
    im.Draw(Circle(64, 50, 20), {0.91, 0.69, 0.19});  // body
    im.Draw(RoundRect(52, 46, 76, 56, 4), {0.11, 0.16, 0.23});
    im.Draw(Circle(64, 96, 16), {0.14, 0.15, 0.19});  // bomb
    // The cord spans y = 72 to 80, from just under the drone's body (50 + 20 = 70) to the top of
    // the bomb (96 - 16 = 80).
    im.Draw(Capsule({64, 80}, {64, 72}, 2.5), {0.85, 0.7, 0.45});
    im.Draw(Circle(58, 90, 4), {1, 1, 1, 0.5});
    return im;
}

Image BonusInvincible() {  // a gleaming star
    Image im(kIcon, kIcon);
    BonusBadge(im, {0.62, 0.2, 0.55});
    im.Draw(Star(64, 66, 50, 5), {1, 0.84, 0.2});
    im.Draw(Star(64, 66, 30, 5), {1, 0.95, 0.6});
    im.Draw(Star(100, 26, 12, 4), kWhite);
    im.Draw(Star(26, 100, 8, 4), kWhite);
    return im;
}

Image BonusShield() {  // a shield bubble
    Image im(kIcon, kIcon);
    BonusBadge(im, {0.1, 0.3, 0.55});
    std::vector<P> shield = {{64, 16}, {102, 28}, {99, 70}, {64, 112}, {29, 70}, {26, 28}};
    im.Draw(Polygon(shield), {0.3, 0.7, 1});
    // As on the plain shield icon, only the right half is lightened.
    im.Draw(Polygon({{64, 26}, {92, 35}, {90, 68}, {64, 100}}), {0.6, 0.87, 1});
    im.Draw(Ring(64, 64, 50, 55), {0.75, 0.92, 1, 0.8});
    return im;
}

Image BonusShockwave() {  // a foot stamping rings into the ground
    Image im(kIcon, kIcon);
    BonusBadge(im, {0.55, 0.32, 0.12});
    // Rings about a point on the ground line at y = 96, with everything below it taken away, leave
    // two arches. The leg and foot painted later cover the middle of them.
    im.Draw(Minus(Ring(64, 96, 34, 40), Rect(0, 96, 128, 128)), {1, 0.9, 0.6});
    im.Draw(Minus(Ring(64, 96, 48, 53), Rect(0, 96, 128, 128)), {1, 0.9, 0.6, 0.7});
    im.Draw(RoundRect(50, 24, 78, 78, 6), {0.37, 0.47, 0.65});  // leg
    im.Draw(RoundRect(40, 74, 88, 92, 6), {0.18, 0.29, 0.42});  // foot
    im.Draw(Rect(10, 96, 118, 100), {1, 1, 1, 0.9});
    return im;
}

Rgba Hex(uint32_t v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

Image Plain(Rgba c) {
    Image im(kFW, kFH);
    im.Draw(Rect(0, 0, kFW, kFH), c);
    return im;
}

// Stripes from top to bottom, each with a weight that is its share of the height. Weights of 2, 1
// and 2 on 64 px give 25.6, 12.8 and 25.6. At least one band is needed, and the weights must not
// add up to zero.
Image Horizontal(std::vector<std::pair<Rgba, double>> bands) {
    Image im(kFW, kFH);
    double total = 0, y = 0;
    for (auto& b : bands) total += b.second;
    // Under the bands, a solid field: edges that split a pixel between two bands must not let the back
    // through.
    im.Draw(Rect(0, 0, kFW, kFH), bands.front().first);
    for (auto& b : bands) {
        double h = kFH * b.second / total;
        // The extra 0.01 guards against rounding between one band's end and the next one's start.
        // It is far less than the 0.125 from a pixel's edge to its first sample, so a band ending
        // on a whole pixel does not spill into the next.
        im.Draw(Rect(0, y, kFW, y + h + 0.01), b.first);
        y += h;
    }
    return im;
}
// Stripes of equal width from left to right. The list must not be empty, since its size is a
// divisor and its first colour fills the ground. Three bands are 32 px each and meet on whole
// pixels.
Image Vertical(std::vector<Rgba> bands) {
    Image im(kFW, kFH);
    double w = double(kFW) / double(bands.size());
    im.Draw(Rect(0, 0, kFW, kFH), bands.front());
    for (size_t i = 0; i < bands.size(); ++i) im.Draw(Rect(i * w, 0, (i + 1) * w + 0.01, kFH), bands[i]);
    return im;
}
// A cross set towards the hoist, as on the northern flags; `inner` draws a narrower cross of a second colour.
Image Nordic(Rgba field, Rgba cross, double width, Rgba inner = {}, double innerWidth = 0) {
    Image im(kFW, kFH);
    im.Draw(Rect(0, 0, kFW, kFH), field);
    // The upright bar is centred at 34 of 96 px, left of the middle, while the level bar runs
    // along the middle of the height.
    const double cx = 34, cy = kFH / 2.0;
    im.Draw(Rect(cx - width / 2, 0, cx + width / 2, kFH), cross);
    im.Draw(Rect(0, cy - width / 2, kFW, cy + width / 2), cross);
    // The default inner width of 0 leaves the second cross out, and its colour is then not used.
    // With widths of 14 and 7 the outer colour shows 3.5 px on each side of the inner one.
    if (innerWidth > 0) {
        im.Draw(Rect(cx - innerWidth / 2, 0, cx + innerWidth / 2, kFH), inner);
        im.Draw(Rect(0, cy - innerWidth / 2, kFW, cy + innerWidth / 2), inner);
    }
    return im;
}

const Rgba kFWhite = Hex(0xFFFFFF), kBlack = Hex(0x111111);

Image FlagEN() {
    Image im = Plain(Hex(0x012169));
    auto diag = [&](double r) {
        // The strokes start and end 4 px beyond the corners, so their round caps fall entirely
        // outside the canvas and the diagonals run cleanly into the corners.
        return Union(Capsule({-4, -4}, {kFW + 4, kFH + 4}, r), Capsule({-4, kFH + 4}, {kFW + 4, -4}, r));
    };
    // Painted from the bottom up: wide white diagonals, narrow red ones, then the upright cross,
    // white before red. The white cross is 20 px wide and the red 12, which leaves 4 px of white
    // on each side.
    im.Draw(diag(7), kFWhite);
    im.Draw(diag(2.5), Hex(0xC8102E));
    im.Draw(Union(Rect(kFW / 2.0 - 10, 0, kFW / 2.0 + 10, kFH), Rect(0, kFH / 2.0 - 10, kFW, kFH / 2.0 + 10)),
            kFWhite);
    im.Draw(Union(Rect(kFW / 2.0 - 6, 0, kFW / 2.0 + 6, kFH), Rect(0, kFH / 2.0 - 6, kFW, kFH / 2.0 + 6)),
            Hex(0xC8102E));
    return im;
}

Image FlagAF() {  // a horizontal Y on red and blue, with a black hoist triangle
    Image im = Horizontal({{Hex(0xE03C31), 1}, {Hex(0x001489), 1}});
    const double c = kFH / 2.0;
    // The Y for a given half-width: two arms from beyond the left corners to (36, 32), then a bar
    // to the right edge. Drawing it at 13 and then at 8 leaves a white border of 5 px along the
    // green.
    auto y = [&](double r) {
        return Union(Union(Capsule({-6, -6}, {36, c}, r), Capsule({-6, kFH + 6}, {36, c}, r)),
                     Rect(36, c - r, kFW, c + r));
    };
    im.Draw(y(13), kFWhite);
    im.Draw(y(8), Hex(0x007749));
    // The black triangle painted next lies inside this one and leaves a gold edge on its slanted
    // sides. Both cover the fork of the Y at the left edge.
    im.Draw(Polygon({{0, 10}, {26, c}, {0, kFH - 10}}), Hex(0xFFB81C));
    im.Draw(Polygon({{0, 16}, {20, c}, {0, kFH - 16}}), kBlack);
    return im;
}

Image FlagAR() {  // red, white, black with a green hoist triangle
    Image im = Horizontal({{Hex(0xCE1126), 1}, {kFWhite, 1}, {kBlack, 1}});
    im.Draw(Polygon({{0, 0}, {34, kFH / 2.0}, {0, kFH}}), Hex(0x007A3D));
    return im;
}

Image FlagZH() {
    Image im = Plain(Hex(0xEE1C25));
    im.Draw(Star(16, 16, 10), Hex(0xFFFF00));
    // The four small stars share one turn of 20 degrees, and their positions curve around the
    // right side of the large one.
    const P small[] = {{32, 6}, {38, 12}, {38, 22}, {32, 28}};
    for (P p : small) im.Draw(Star(p.x, p.y, 3.5, 5, 20), Hex(0xFFFF00));
    return im;
}

Image FlagCS() {
    Image im = Horizontal({{kFWhite, 1}, {Hex(0xD7141A), 1}});
    im.Draw(Polygon({{0, 0}, {44, kFH / 2.0}, {0, kFH}}), Hex(0x11457E));
    return im;
}

Image FlagEL() {
    std::vector<std::pair<Rgba, double>> stripes;
    // Even stripes are blue, so the nine begin and end with blue.
    for (int i = 0; i < 9; ++i) stripes.push_back({i % 2 ? kFWhite : Hex(0x0D5EAF), 1});
    Image im = Horizontal(stripes);
    // The corner square is as high as five stripes, 64 * 5 / 9 = 35.6 px, so it ends on a stripe's
    // edge. The arms of its cross are s / 5 = 7.1 px wide, exactly one stripe.
    const double s = kFH * 5 / 9.0;
    im.Draw(Rect(0, 0, s, s), Hex(0x0D5EAF));
    im.Draw(Rect(s / 2 - s / 10, 0, s / 2 + s / 10, s), kFWhite);
    im.Draw(Rect(0, s / 2 - s / 10, s, s / 2 + s / 10), kFWhite);
    return im;
}

Image FlagIW() {
    Image im = Plain(kFWhite);
    const Rgba blue = Hex(0x0038B8);
    im.Draw(Rect(0, 6, kFW, 14), blue);
    im.Draw(Rect(0, kFH - 14, kFW, kFH - 6), blue);
    const double cx = kFW / 2.0, cy = kFH / 2.0, r = 15;
    // Corners of an equilateral triangle about the centre, pointing up at a turn of 0 and down at
    // 180.
    auto tri = [&](double turn) {
        std::vector<P> p;
        for (int i = 0; i < 3; ++i) {
            double a = (turn - 90 + i * 120) * kPi / 180;
            p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        return p;
    };
    // Takes a triangle shrunk to 0.72 out of the full one. The sides lie 7.5 px from the centre
    // outside and 5.4 inside, so the line is 2.1 px thick. The two outlines, one of them upside
    // down, make the six-pointed star.
    auto outline = [&](double turn) {
        auto outer = tri(turn);
        std::vector<P> inner;
        for (P p : outer) inner.push_back({cx + (p.x - cx) * 0.72, cy + (p.y - cy) * 0.72});
        return Minus(Polygon(outer), Polygon(inner));
    };
    im.Draw(Union(outline(0), outline(180)), blue);
    return im;
}

Image FlagJA() {
    Image im = Plain(kFWhite);
    im.Draw(Circle(kFW / 2.0, kFH / 2.0, 19), Hex(0xBC002D));
    return im;
}

Image FlagKO() {
    Image im = Plain(kFWhite);
    const double cx = kFW / 2.0, cy = kFH / 2.0, r = 16;
    // The two interlocking halves: red above, blue below, each with a bulge into the other.
    Shape red = Union(Minus(Intersect(Circle(cx, cy, r), Rect(0, 0, kFW, cy)), Circle(cx + r / 2, cy, r / 2)),
                      Circle(cx - r / 2, cy, r / 2));
    im.Draw(Turn(Circle(cx, cy, r), cx, cy, 0), Hex(0x0047A0));
    im.Draw(Turn(red, cx, cy, 33), Hex(0xCD2E3A));
    // Trigrams, simplified to three bars in each corner.
    const P corners[] = {{16, 12}, {kFW - 16, 12}, {16, kFH - 12}, {kFW - 16, kFH - 12}};
    const double turns[] = {-33, 33, 33, -33};
    for (int k = 0; k < 4; ++k)
        for (int i = -1; i <= 1; ++i) {
            P c = corners[k];
            // The three bars are first stacked 4 px apart around the corner's point and then
            // turned about that same point, so they stay parallel and evenly spaced at any angle.
            im.Draw(
                Turn(Rect(c.x - 8, c.y + i * 4 - 1.3, c.x + 8, c.y + i * 4 + 1.3), c.x, c.y, turns[k] + 90),
                kBlack);
        }
    return im;
}

Image FlagPT() {
    Image im = Plain(Hex(0xDA291C));
    // The green part ends at 38.4 px, inside a pixel. The red field beneath covers the whole
    // canvas, so that column blends the two and stays opaque. The emblem is centred on the same
    // 0.4 of the width.
    im.Draw(Rect(0, 0, kFW * 0.4, kFH), Hex(0x046A38));
    im.Draw(Ring(kFW * 0.4, kFH / 2.0, 10, 14), Hex(0xFFE900));
    im.Draw(RoundRect(kFW * 0.4 - 7, kFH / 2.0 - 8, kFW * 0.4 + 7, kFH / 2.0 + 9, 5), kFWhite);
    im.Draw(RoundRect(kFW * 0.4 - 5, kFH / 2.0 - 6, kFW * 0.4 + 5, kFH / 2.0 + 7, 4), Hex(0xDA291C));
    return im;
}

Image FlagSH() {  // blue, white, red with a red star edged in gold
    Image im = Horizontal({{Hex(0x003893), 1}, {kFWhite, 1}, {Hex(0xDE0000), 1}});
    // Two stars about one centre with radii 19 and 15: the smaller leaves the gold showing as an
    // edge.
    im.Draw(Star(kFW / 2.0, kFH / 2.0 + 1, 19), Hex(0xFCD116));
    im.Draw(Star(kFW / 2.0, kFH / 2.0 + 1, 15), Hex(0xDE0000));
    return im;
}

Image FlagSK() {
    Image im = Horizontal({{kFWhite, 1}, {Hex(0x0B4EA2), 1}, {Hex(0xEE1C25), 1}});
    // The shield is a rectangle closed by a circle as wide as it is (12 px each side of x = 32).
    // The red one inside is the same shape drawn in by 2 px, which leaves the white border.
    Shape shield = Union(Rect(20, 14, 44, 36), Circle(32, 36, 12));
    im.Draw(shield, kFWhite);
    im.Draw(Union(Rect(22, 16, 42, 36), Circle(32, 36, 10)), Hex(0xEE1C25));
    im.Draw(Rect(30.5, 20, 33.5, 42), kFWhite);
    im.Draw(Rect(26, 24, 38, 27), kFWhite);
    im.Draw(Rect(24, 30, 40, 33), kFWhite);
    return im;
}

Image FlagSL() {
    Image im = Horizontal({{kFWhite, 1}, {Hex(0x005DA4), 1}, {Hex(0xED1C24), 1}});
    im.Draw(Union(Rect(18, 10, 36, 26), Circle(27, 26, 9)), kFWhite);
    im.Draw(Union(Rect(20, 12, 34, 26), Circle(27, 26, 7)), Hex(0x005DA4));
    // The peaks are painted last, over the blue shield, and their base spans its full inner width
    // from 20 to 34.
    im.Draw(Polygon({{20, 28}, {24, 22}, {27, 26}, {30, 22}, {34, 28}}), kFWhite);
    return im;
}

Image FlagTH() {
    // The middle band has twice the weight of the others, so of the six parts of 64 px it takes
    // 21.3 and each of the rest 10.7.
    return Horizontal(
        {{Hex(0xA51931), 1}, {Hex(0xF4F5F8), 1}, {Hex(0x2D2A4A), 2}, {Hex(0xF4F5F8), 1}, {Hex(0xA51931), 1}});
}

Image FlagTR() {
    Image im = Plain(Hex(0xE30A17));
    // The crescent is a disc with a smaller one, shifted 4 px right, taken out. It is 7 px thick
    // on the left (20 to 27), and since the cut reaches x = 53, past the disc's end at 52, it is
    // open on the right.
    im.Draw(Minus(Circle(36, kFH / 2.0, 16), Circle(40, kFH / 2.0, 13)), kFWhite);
    // The turn of -90 degrees points one tip to the left, into the crescent's opening.
    im.Draw(Star(58, kFH / 2.0, 8, 5, -90), kFWhite);
    return im;
}

Image FlagVI() {
    Image im = Plain(Hex(0xDA251D));
    im.Draw(Star(kFW / 2.0, kFH / 2.0 + 2, 20), Hex(0xFFFF00));
    return im;
}

// Pairs a file name, without folder or extension, with the function that draws it. The picture is
// made only when the function is called, so just one is held in memory at a time. A name used
// twice in a list would overwrite the first file.
struct Entry {
    std::string name;
    std::function<Image()> make;
};

}  // namespace

// Makes the folders, then draws and saves every picture. A failure is reported and counted and the
// rest are still written. It returns 0 when all were written, 1 if some failed and 2 for a wrong
// command line, before touching the disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_sprites ASSETS_DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path sprites = fs::path(argv[1]) / "Sprites";
    fs::path flags = sprites / "I18n";
    std::error_code ec;
    // Also makes the Sprites folder above it. Errors from these calls are not reported here: a
    // folder that could not be made shows up as a failed Save for each picture meant for it.
    fs::create_directories(flags, ec);
    fs::path skins = sprites / "Skins";
    fs::create_directories(skins, ec);
    fs::path ads = sprites / "Ads";
    fs::create_directories(ads, ec);

    const std::vector<Entry> icons = {
        {"Bomb", Bomb},
        {"Charge", Charge},
        {"Skip", Skip},
        {"Back", Back},
        {"ArrowDown", ArrowDown},
        {"Settings", Settings},
        {"Lock", Lock},
        {"Video", Video},
        {"BossPoint", BossPoint},
        {"PointDefault", PointDefault},
        {"PointFill", PointFill},
        {"Coin", Coin},
        {"Close", Close},
        {"Play", Play},
        {"SoundEffect", SoundEffect},
        {"Music", Music},
        {"Vibration", Vibration},
        {"Privacy", Privacy},
        {"NoConnection", NoConnection},
        {"Character", Character},
        {"ControlPanel", ControlPanel},
        {"Infinity", Infinity},
        {"Check", Check},
        {"Shield", ShieldIcon},
        {"Star", StarIcon},
        {"Circle", Disc},
        {"Ring", RingIcon},
        {"Square", Square},
        {"Panel", Panel},
        {"PanelPressed", PanelPressed},
        {"SkillSpareCharge", SkillSpareCharge},
        {"SkillLongCharge", SkillLongCharge},
        {"SkillSwiftPilot", SkillSwiftPilot},
        {"SkillBombPouch", SkillBombPouch},
        {"SkillQuickReload", SkillQuickReload},
        {"BonusFaster", BonusFaster},
        {"BonusCharge", BonusCharge},
        {"BonusDrone", BonusDrone},
        {"BonusInvincible", BonusInvincible},
        {"BonusShield", BonusShield},
        {"BonusShockwave", BonusShockwave},
    };
    // Flags that are nothing but stripes or a cross are built in place by the shared helpers, and
    // those with further shapes have a function of their own.
    const std::vector<Entry> flagList = {
        {"AF", FlagAF},
        {"AR", FlagAR},
        {"BG",
         [] {
             return Horizontal({{kFWhite, 1}, {Hex(0x00966E), 1}, {Hex(0xD62612), 1}});
         }},
        {"CS", FlagCS},
        {"DA", [] { return Nordic(Hex(0xC8102E), kFWhite, 8); }},
        {"DE",
         [] {
             return Horizontal({{kBlack, 1}, {Hex(0xDD0000), 1}, {Hex(0xFFCE00), 1}});
         }},
        {"EL", FlagEL},
        {"EN", FlagEN},
        {"ES",
         [] {
             return Horizontal({{Hex(0xAA151B), 1}, {Hex(0xF1BF00), 2}, {Hex(0xAA151B), 1}});
         }},
        {"ET",
         [] {
             return Horizontal({{Hex(0x0072CE), 1}, {kBlack, 1}, {kFWhite, 1}});
         }},
        {"FI", [] { return Nordic(kFWhite, Hex(0x002F6C), 12); }},
        {"FO", [] { return Nordic(kFWhite, Hex(0x0065BD), 14, Hex(0xEF303E), 7); }},
        {"FR",
         [] {
             return Vertical({Hex(0x0055A4), kFWhite, Hex(0xEF4135)});
         }},
        {"HU",
         [] {
             return Horizontal({{Hex(0xCE2939), 1}, {kFWhite, 1}, {Hex(0x477050), 1}});
         }},
        {"IN",
         [] {
             return Horizontal({{Hex(0xCE1126), 1}, {kFWhite, 1}});
         }},
        {"IS", [] { return Nordic(Hex(0x02529C), kFWhite, 14, Hex(0xDC1E35), 7); }},
        {"IT",
         [] {
             return Vertical({Hex(0x009246), kFWhite, Hex(0xCE2B37)});
         }},
        {"IW", FlagIW},
        {"JA", FlagJA},
        {"KO", FlagKO},
        {"LT",
         [] {
             return Horizontal({{Hex(0xFDB913), 1}, {Hex(0x006A44), 1}, {Hex(0xC1272D), 1}});
         }},
        {"LV",
         [] {
             return Horizontal({{Hex(0x9E3039), 2}, {kFWhite, 1}, {Hex(0x9E3039), 2}});
         }},
        {"NL",
         [] {
             return Horizontal({{Hex(0xAE1C28), 1}, {kFWhite, 1}, {Hex(0x21468B), 1}});
         }},
        {"NO", [] { return Nordic(Hex(0xBA0C2F), kFWhite, 14, Hex(0x00205B), 7); }},
        {"PL",
         [] {
             return Horizontal({{kFWhite, 1}, {Hex(0xDC143C), 1}});
         }},
        {"PT", FlagPT},
        {"RO",
         [] {
             return Vertical({Hex(0x002B7F), Hex(0xFCD116), Hex(0xCE1126)});
         }},
        {"RU",
         [] {
             return Horizontal({{kFWhite, 1}, {Hex(0x0039A6), 1}, {Hex(0xD52B1E), 1}});
         }},
        {"SH", FlagSH},
        {"SK", FlagSK},
        {"SL", FlagSL},
        {"SV", [] { return Nordic(Hex(0x006AA7), Hex(0xFECC00), 10); }},
        {"TH", FlagTH},
        {"TR", FlagTR},
        {"VI", FlagVI},
        {"ZH", FlagZH},
    };
    const std::vector<Entry> adPictures = {
        {"TileGarden", TileGarden},     {"TileGardenIcon", TileGardenIcon},
        {"OrbitMiner", OrbitMiner},     {"OrbitMinerIcon", OrbitMinerIcon},
        {"TinyChefRush", TinyChefRush}, {"TinyChefRushIcon", TinyChefRushIcon},
        {"WordLantern", WordLantern},   {"WordLanternIcon", WordLanternIcon},
    };
    const std::vector<Entry> skinPictures = {
        {"Pilot", SkinPilot}, {"Robot", SkinRobot},   {"Astro", SkinAstro},
        {"Cat", SkinCat},     {"Viking", SkinViking},
    };
    int failures = 0;
    // Saved by itself as it belongs with the icons directly under Sprites, while the models'
    // pictures go into the Skins folder.
    if (!Shirt().Save(sprites / "Shirt.png")) {
        std::fprintf(stderr, "gen_sprites: cannot write Shirt\n");
        ++failures;
    }
    for (const Entry& e : adPictures)
        if (!e.make().Save(ads / (e.name + ".png"))) {
            std::fprintf(stderr, "gen_sprites: cannot write advert %s\n", e.name.c_str());
            ++failures;
        }
    for (const Entry& e : skinPictures)
        if (!e.make().Save(skins / (e.name + ".png"))) {
            std::fprintf(stderr, "gen_sprites: cannot write skin %s\n", e.name.c_str());
            ++failures;
        }
    for (const Entry& e : icons)
        if (!e.make().Save(sprites / (e.name + ".png"))) {
            std::fprintf(stderr, "gen_sprites: cannot write %s\n", e.name.c_str());
            ++failures;
        }
    for (const Entry& e : flagList)
        if (!e.make().Save(flags / (e.name + ".png"))) {
            std::fprintf(stderr, "gen_sprites: cannot write flag %s\n", e.name.c_str());
            ++failures;
        }
    // The count is reduced to 1 because an exit status keeps only its low 8 bits on POSIX systems,
    // where 256 failures would read as success.
    return failures ? 1 : 0;
}
