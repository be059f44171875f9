/*
 * Paints the interface's pictures in code and packs them into atlas pages. Shapes are signed
 * distance functions, which a Canvas turns into antialiased, premultiplied colour; a drawing
 * function lays several such fills over one another, back to front. SpriteLibrary::Build walks the
 * recipe table, runs each drawing function on a canvas of its own, and copies the result into a
 * page as 8-bit straight-alpha texels with its edges extruded. Lookups read the state Build left
 * behind, and until Build has run, or after Clear, they give null or empty results.
 */
#include "engine/ui/ui_sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace bw {

namespace {

using glm::vec2;
using glm::vec4;

// A sprite must fit a fresh page with padding on both sides, so its width and height may be at
// most 1024 - 2 × 4 = 1016 pixels.
constexpr int kPageSize = 1024;
// Neighbours on a shelf are this far apart, and both extrude their edges into the gap, so it has
// to be at least twice kEdgeExtrusion: 2 + 2 texels just fill the 4.
constexpr int kSpritePadding = 4;
constexpr int kEdgeExtrusion = 2;  // edge texels copied outwards, so filtering never reads a neighbour
constexpr float kPi = 3.14159265f;

// Expects "#RRGGBB" in either letter case and checks nothing, so the text needs all seven
// characters. "#9A5B0C" starts with 9 × 16 + 10 = 154, which gives a red of about 0.604. Alpha is
// 1.
vec4 Hex(const char* text) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return c - 'A' + 10;
    };
    const auto channel = [&](int k) { return static_cast<float>(digit(text[1 + k]) * 16 + digit(text[2 + k])) / 255.0f; };
    return {channel(0), channel(2), channel(4), 1.0f};
}

vec4 Grey(float value, float alpha = 1.0f) { return {value, value, value, alpha}; }

// Signed distances in pixels (negative inside). Pixel (x, y) is sampled at its centre, y down.
float Circle(vec2 p, vec2 centre, float radius) { return glm::length(p - centre) - radius; }

// The half size includes the rounded corners. With half (24, 44) and radius 9, the point 24 to the
// right of the centre has q = (9, -35), so the result is 9 + 0 - 9 = 0, right on the edge. The min
// term gives the depth where both parts of q are negative; without it the inside would be flat at
// -radius.
float RoundedBox(vec2 p, vec2 centre, vec2 half, float radius) {
    const vec2 q = glm::abs(p - centre) - half + radius;
    return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Distance to the nearest point of the segment from a to b, less the radius; h is how far along
// the segment that point lies. The ends must differ, since equal ones divide zero by zero.
float Capsule(vec2 p, vec2 a, vec2 b, float radius) {
    const vec2 pa = p - a;
    const vec2 ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

// The outline is exact but the distance is an approximation, scaled by the smaller radius, so it
// comes out too short along the longer axis. With radii (48, 6), a point 12 pixels beyond the long
// end measures 0.25 × 6 = 1.5. An outline made by subtracting a width is therefore thicker at the
// long ends.
float Ellipse(vec2 p, vec2 centre, vec2 radii) {
    const vec2 q = (p - centre) / radii;
    return (glm::length(q) - 1.0f) * std::min(radii.x, radii.y);
}

// Takes the distance to the nearest edge, then the sign from the even-odd rule: an odd number of
// edges crossed on one side of p means inside. Corners may run either way round and the shape may
// be concave; the last corner joins the first. Consecutive corners must differ, or the division by
// the edge's squared length fails.
float Polygon(vec2 p, const vec2* v, int count) {
    float distance = glm::dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    for (int i = 0, j = count - 1; i < count; j = i, ++i) {
        const vec2 e = v[j] - v[i];
        const vec2 w = p - v[i];
        const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        // Squared lengths are compared here, which leaves a single square root for the end.
        distance = std::min(distance, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        // One comparison includes equality and the other does not, so a corner exactly at p's
        // height is not counted for both of its edges.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(distance);
}

float Polygon(vec2 p, std::initializer_list<vec2> points) {
    return Polygon(p, points.begin(), static_cast<int>(points.size()));
}

// Distances combine by minimum and maximum. The zero outline stays right, but away from it the
// value can be smaller than the true distance, for example outside a corner made by Intersect.
// That is enough for a one-pixel edge and for the tile test in ForEachTile.
float Union(float a, float b) { return std::min(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }
float Intersect(float a, float b) { return std::max(a, b); }
// Blends the joint over a width of k. Where both distances are equal the result is k / 4 deeper
// than either, 1.5 pixels for k = 6; where they differ by k or more it is the plain minimum.
float SmoothUnion(float a, float b, float k) {
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1.0f - h);
}

// The angle is in radians. With y pointing down, positive angles turn clockwise on screen: (0,
// -1), which is up, turned by a quarter circle becomes (1, 0), which is right.
vec2 Rotate(vec2 v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// The clamp lets gradients hold their end colours beyond their range, so callers can give a range
// shorter than the shape.
vec4 Mix(vec4 a, vec4 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Colour from top (y0) to bottom (y1).
struct VerticalGradient {
    // The two heights must differ, as their difference is a divisor. With y0 = 6 and y1 = 122, a
    // pixel at height 64 is halfway between the colours.
    vec4 top;
    vec4 bottom;
    float y0;
    float y1;
    vec4 operator()(vec2 p) const { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); }
};

// A sprite being drawn: premultiplied colour, composited front over back.
class Canvas {
public:
    // Starts fully transparent. Pixels lie row by row with the top row first, the same order in
    // which Build copies them to the page.
    Canvas(int width, int height) : width(width), height(height), pixels(static_cast<size_t>(width) * height, vec4(0.0f)) {}

    // Covers the shape (distance below 0) with a colour; the edge is one pixel of linear ramp.
    template <class Shape, class Shade>
    void FillShaded(const Shape& shape, const Shade& shade, float edge = 1.0f) {
        // Passing half the edge width both ways makes the tile shortcuts agree with the ramp: from
        // that distance outwards coverage is 0, and from that depth inwards it is 1.
        ForEachTile(shape, 0.5f * edge, 0.5f * edge, [&](vec2 p, float* distance) {
            // With an edge of 1, a pixel centre on the outline gets 0.5, one 0.25 outside gets
            // 0.25, and one half a pixel inside is fully covered.
            const float coverage = distance ? std::clamp(0.5f - *distance / edge, 0.0f, 1.0f) : 1.0f;
            if (coverage > 0.0f) Blend(At(p), shade(p), coverage);
        });
    }

    template <class Shape>
    void Fill(const Shape& shape, vec4 color, float edge = 1.0f) {
        FillShaded(shape, [color](vec2) { return color; }, edge);
    }

    // The shape grown by width in a dark colour, then the shape itself.
    template <class Shape, class Shade>
    void FillOutlined(const Shape& shape, const Shade& shade, vec4 outline, float width) {
        // The outline colour also lies under the whole shape, so the shape's soft edge blends into
        // the outline instead of into transparency. A translucent shade would let it show through.
        Fill([&](vec2 p) { return shape(p) - width; }, outline);
        FillShaded(shape, shade);
    }

    // A soft shadow: coverage falls off like a blurred edge of this sigma.
    template <class Shape>
    void FillBlurred(const Shape& shape, vec4 color, float sigma) {
        // Three sigmas is where the fall-off may be cut: coverage there is about 0.00135, already
        // under the 0.002 limit below, so no step shows at tile borders. On the outline itself
        // coverage is 0.5, and one sigma outside it is about 0.16.
        ForEachTile(shape, 3.0f * sigma, 3.0f * sigma, [&](vec2 p, float* distance) {
            const float coverage = distance ? 0.5f * std::erfc(*distance / (sigma * 1.41421356f)) : 1.0f;
            if (coverage > 0.002f) Blend(At(p), color, std::min(coverage, 1.0f));
        });
    }

    int width;
    int height;
    std::vector<vec4> pixels;

private:
    // Expects a pixel centre inside the canvas; cutting off the fraction gives the index, so (3.5,
    // 2.5) is column 3 of row 2.
    vec4& At(vec2 p) { return pixels[static_cast<size_t>(p.y) * width + static_cast<size_t>(p.x)]; }

    // Visits pixels in 8 × 8 tiles, measuring a tile's distance at its centre first: a tile
    // farther out than outside is skipped, one deeper in than inside is visited without
    // measuring each pixel (distance null). The margin is twice the tile's half-diagonal, since
    // a few shapes (wavy bands) change faster than one pixel per pixel.
    template <class Shape, class Visit>
    void ForEachTile(const Shape& shape, float outside, float inside, const Visit& visit) {
        constexpr int kTile = 8;
        // 5.657 is half the diagonal of an 8 × 8 tile, so the margin is about 11.3. A shape whose
        // value changes by more than 2 per pixel could lose pixels or gain solid ones, because its
        // centre value would no longer speak for the whole tile.
        constexpr float kMargin = 2.0f * 5.657f;
        for (int ty = 0; ty < height; ty += kTile) {
            for (int tx = 0; tx < width; tx += kTile) {
                // Tiles at the right and bottom may be cut short, and are then measured at their
                // own centre: a canvas 420 wide ends in a column of tiles 4 pixels wide.
                const int xEnd = std::min(width, tx + kTile);
                const int yEnd = std::min(height, ty + kTile);
                const float tileDistance = shape(vec2((tx + xEnd) * 0.5f, (ty + yEnd) * 0.5f));
                if (tileDistance - kMargin >= outside) continue;
                // For an edge of 1, the tile's centre has to be at least 0.5 + 11.3 pixels deep
                // before its pixels skip their own measurement.
                const bool solid = tileDistance + kMargin <= -inside;
                for (int y = ty; y < yEnd; ++y) {
                    for (int x = tx; x < xEnd; ++x) {
                        const vec2 p{x + 0.5f, y + 0.5f};
                        if (solid) {
                            visit(p, nullptr);
                        } else {
                            float distance = shape(p);
                            visit(p, &distance);
                        }
                    }
                }
            }
        }
    }

    // Takes a straight colour and composites it over a premultiplied destination. White at half
    // coverage over opaque black adds 0.5 and keeps half of the black: grey 0.5 with alpha 0.5 +
    // 0.5 = 1.
    static void Blend(vec4& destination, vec4 color, float coverage) {
        const float alpha = color.a * coverage;
        const vec4 source{color.r * alpha, color.g * alpha, color.b * alpha, alpha};
        destination = source + destination * (1.0f - alpha);
    }
};

vec2 Centre(const Canvas& canvas) { return {canvas.width * 0.5f, canvas.height * 0.5f}; }

// Set during static initialization along with this file's other globals, so drawing functions that
// use it must not run before that.
const vec4 kInk = Hex("#2B3440");
const vec4 kWhite{1.0f};

// ---- Tintable shapes: white or neutral, so the interface's colour tints them ----

void DrawWhite(Canvas& c) { c.Fill([](vec2) { return -10.0f; }, kWhite); }

void DrawPanel(Canvas& c) {
    // The pixel left free around the shape holds the outer half of the soft edge. The corners end
    // 1 + 32 = 33 pixels in, inside the recipe's border of 36, so stretching leaves them alone.
    const vec2 half = Centre(c) - 1.0f;
    c.Fill([&](vec2 p) { return RoundedBox(p, Centre(c), half, 32.0f); }, kWhite);
}

void DrawPanelShadow(Canvas& c) {
    // Room for the blur: on the 160 pixel canvas the box starts 24 pixels in, and with sigma 9
    // coverage has dropped to about 0.4 percent at the canvas edge. The corners end at 24 + 32 =
    // 56, within the border of 62.
    const vec2 half = Centre(c) - 24.0f;
    c.FillBlurred([&](vec2 p) { return RoundedBox(p, Centre(c), half, 32.0f); }, Grey(0.0f), 9.0f);
}

void DrawButton(Canvas& c) {
    const vec2 centre = Centre(c);
    const vec2 half = centre - 1.0f;
    // The lip: the whole shape in a darker shade, the face raised above it.
    c.Fill([&](vec2 p) { return RoundedBox(p, centre, half, 32.0f); }, Grey(0.74f));
    // Moving the centre up by 4 and shortening the half height by 4 keeps the top edge where it
    // was and lifts the bottom by 8. On 128 pixels the face runs from 1 to 119 and the lip shows
    // down to 127, which is why this recipe's bottom border is 40 and not 36.
    const vec2 faceCentre = centre - vec2(0.0f, 4.0f);
    const vec2 faceHalf = half - vec2(0.0f, 4.0f);
    c.FillShaded([&](vec2 p) { return RoundedBox(p, faceCentre, faceHalf, 30.0f); },
                 [&](vec2 p) { return Mix(Grey(1.0f), Grey(0.92f), (p.y - 6.0f) / 24.0f); });
}

void DrawPill(Canvas& c) {
    // A radius equal to the half height makes the ends semicircles. On 128 × 72 they finish 1 + 35
    // = 36 pixels in, exactly the recipe's border; a change of size has to change both.
    const vec2 half = Centre(c) - 1.0f;
    c.Fill([&](vec2 p) { return RoundedBox(p, Centre(c), half, half.y); }, kWhite);
}

void DrawBarBack(Canvas& c) {
    // The ends finish 1 + 23 = 24 pixels in on the 96 × 48 canvas, matching the border. The
    // gradient runs from dark to light between heights 2 and 28.8, which shades the upper part
    // like a recess.
    const vec2 half = Centre(c) - 1.0f;
    c.FillShaded([&](vec2 p) { return RoundedBox(p, Centre(c), half, half.y); },
                 VerticalGradient{Grey(0.78f), Grey(0.97f), 2.0f, c.height * 0.6f});
}

void DrawBarFill(Canvas& c) {
    // The shade jumps on purpose at 0.42 of the height, about 20 pixels down: a nearly white gloss
    // above, a flat 0.86 grey below. The outline is the same as in DrawBarBack, so a fill lies
    // exactly over its back at equal size.
    const vec2 half = Centre(c) - 1.0f;
    c.FillShaded([&](vec2 p) { return RoundedBox(p, Centre(c), half, half.y); },
                 [&](vec2 p) { return p.y < c.height * 0.42f ? Mix(Grey(1.0f), Grey(0.97f), p.y / (c.height * 0.42f)) : Grey(0.86f); });
}

void DrawCircle(Canvas& c) {
    c.Fill([&](vec2 p) { return Circle(p, Centre(c), c.width * 0.5f - 1.0f); }, kWhite);
}

void DrawRing(Canvas& c) {
    const float outer = c.width * 0.5f - 1.0f;
    // The absolute value of a distance less a width turns an outline into a band of twice that
    // width. Here the middle radius is 63 - 8 = 55, so the ring covers radii 47 to 63. Many
    // drawings below use the same step.
    c.Fill([&](vec2 p) { return std::abs(Circle(p, Centre(c), outer - 8.0f)) - 8.0f; }, kWhite);
}

void DrawClose(Canvas& c) {
    // Coordinates written as plain numbers, here and in the drawings below, assume a 128 × 128
    // canvas. They do not scale, so another size in the recipe table would crop the picture or
    // leave it in a corner.
    c.Fill([](vec2 p) { return Union(Capsule(p, {34, 34}, {94, 94}, 11.0f), Capsule(p, {94, 34}, {34, 94}, 11.0f)); }, kWhite);
}

void DrawCheck(Canvas& c) {
    // Both strokes share the point (52, 94), where their round ends merge into a round joint.
    c.Fill([](vec2 p) { return Union(Capsule(p, {26, 68}, {52, 94}, 11.0f), Capsule(p, {52, 94}, {102, 38}, 11.0f)); }, kWhite);
}

void DrawPlus(Canvas& c) {
    c.Fill([](vec2 p) { return Union(Capsule(p, {64, 24}, {64, 104}, 12.0f), Capsule(p, {24, 64}, {104, 64}, 12.0f)); }, kWhite);
}

// The settings' switches and links, white glyphs for a tinted round button.
void DrawMusic(Canvas& c) {
    c.Fill(
        [](vec2 p) {
            const float heads = Union(Ellipse(p, {40, 94}, {17, 13}), Ellipse(p, {90, 84}, {17, 13}));
            const float stems = Union(Capsule(p, {54, 92}, {54, 30}, 6.0f), Capsule(p, {104, 82}, {104, 20}, 6.0f));
            // The beam covers the tops of the stems. At x = 54 its upper edge is at about 22.8 and
            // the stem's round end reaches up to 24; at x = 104 the figures are about 13.2 and 14.
            const float beam = Polygon(p, {{48, 24}, {110, 12}, {110, 32}, {48, 44}});
            return Union(Union(heads, stems), beam);
        },
        kWhite);
}

void DrawSpeaker(Canvas& c) {
    c.Fill([](vec2 p) { return Polygon(p, {{18, 48}, {42, 48}, {72, 22}, {72, 106}, {42, 80}, {18, 80}}) - 3.0f; }, kWhite);
    c.Fill(
        [](vec2 p) {
            // Two bands around one centre, with radii 19 to 29 and 39 to 49. The triangle in the
            // next step keeps only their right-hand part, opening from (84, 64).
            const float waves = Union(std::abs(Circle(p, {70, 64}, 24.0f)) - 5.0f, std::abs(Circle(p, {70, 64}, 44.0f)) - 5.0f);
            return Intersect(waves, Polygon(p, {{84, 64}, {128, 14}, {128, 114}}));
        },
        kWhite);
}

void DrawVibration(Canvas& c) {
    c.Fill([](vec2 p) { return Subtract(RoundedBox(p, {64, 64}, {24, 44}, 9.0f), RoundedBox(p, {64, 60}, {16, 32}, 3.0f)); },
           kWhite);
    c.Fill([](vec2 p) { return Circle(p, {64, 100}, 4.0f); }, kWhite);
    c.Fill(
        [](vec2 p) {
            // Larger than any distance on the canvas, so the first Union replaces it. The loop
            // then adds the same zigzag on both sides, mirrored through the sign of side.
            float d = 1e9f;
            for (const float side : {-1.0f, 1.0f}) {
                d = Union(d, Capsule(p, {64 + side * 36, 40}, {64 + side * 44, 52}, 4.0f));
                d = Union(d, Capsule(p, {64 + side * 44, 52}, {64 + side * 36, 64}, 4.0f));
                d = Union(d, Capsule(p, {64 + side * 36, 64}, {64 + side * 44, 76}, 4.0f));
                d = Union(d, Capsule(p, {64 + side * 44, 76}, {64 + side * 36, 88}, 4.0f));
            }
            return d;
        },
        kWhite);
}

void DrawChart(Canvas& c) {
    c.Fill(
        [](vec2 p) {
            // Centres and half heights are chosen so that the bars stand on one line: 84 + 22, 70
            // + 36 and 56 + 50 are all 106. The base starts at 108.
            const float bars = Union(Union(RoundedBox(p, {34, 84}, {11, 22}, 3.0f), RoundedBox(p, {64, 70}, {11, 36}, 3.0f)),
                                     RoundedBox(p, {94, 56}, {11, 50}, 3.0f));
            return Union(bars, RoundedBox(p, {64, 112}, {50, 4}, 2.0f));
        },
        kWhite);
}

void DrawMail(Canvas& c) {
    // The band leaves the envelope hollow: it is 10 pixels wide, half of it on each side of the
    // box's outline.
    c.Fill([](vec2 p) { return std::abs(RoundedBox(p, {64, 66}, {48, 34}, 7.0f)) - 5.0f; }, kWhite);
    c.Fill([](vec2 p) { return Union(Capsule(p, {22, 40}, {64, 72}, 5.0f), Capsule(p, {64, 72}, {106, 40}, 5.0f)); }, kWhite);
}

void DrawDocument(Canvas& c) {
    // Subtracting 2 from the outer polygon grows it and rounds its corners; the inner one is cut
    // out unrounded, which leaves a frame with a bevelled upper right corner.
    c.Fill([](vec2 p) { return Subtract(Polygon(p, {{28, 12}, {80, 12}, {100, 32}, {100, 116}, {28, 116}}) - 2.0f,
                                        Polygon(p, {{38, 22}, {76, 22}, {90, 36}, {90, 106}, {38, 106}})); },
           kWhite);
    c.Fill(
        [](vec2 p) {
            return Union(Union(Capsule(p, {48, 52}, {80, 52}, 4.0f), Capsule(p, {48, 70}, {80, 70}, 4.0f)),
                         Capsule(p, {48, 88}, {70, 88}, 4.0f));
        },
        kWhite);
}

// The mark over a switch that is off: a red bar across, outlined so it reads on any colour.
void DrawOffSlash(Canvas& c) {
    const auto bar = [](vec2 p) { return Capsule(p, {24, 24}, {104, 104}, 9.0f); };
    c.Fill([&](vec2 p) { return bar(p) - 5.0f; }, kWhite);
    c.Fill(bar, Hex("#E5483C"));
}

void DrawTapMarker(Canvas& c) {
    const vec2 centre = Centre(c);
    c.Fill([&](vec2 p) { return Circle(p, centre, 18.0f); }, Grey(1.0f, 0.45f));
    c.Fill([&](vec2 p) { return std::abs(Circle(p, centre, 34.0f)) - 5.0f; }, kWhite);
    std::array<vec2, 8> directions;
    // Worked out once here, not in the shape below, which runs for a large share of the pixels and
    // would repeat the sine and cosine for all eight rays. The rays end at 58 + 4.5 = 62.5 pixels
    // from the centre, just inside the canvas.
    for (int ray = 0; ray < 8; ++ray) directions[ray] = Rotate({0.0f, -1.0f}, ray * kPi / 4.0f);
    c.Fill(
        [&](vec2 p) {
            float d = 1e9f;
            for (const vec2 direction : directions)
                d = Union(d, Capsule(p, centre + direction * 47.0f, centre + direction * 58.0f, 4.5f));
            return d;
        },
        kWhite);
}

// ---- Icons, in full colour with a dark outline ----

void DrawCoin(Canvas& c) {
    const vec2 centre = Centre(c);
    // Concentric discs, largest first: the part of each that the next one leaves uncovered becomes
    // a rim, 3 pixels wide here and 10 for the next. A different order would hide the smaller
    // ones.
    c.Fill([&](vec2 p) { return Circle(p, centre, 62.0f); }, Hex("#9A5B0C"));
    c.FillShaded([&](vec2 p) { return Circle(p, centre, 59.0f); }, VerticalGradient{Hex("#F7C948"), Hex("#D98E10"), 6, 122});
    c.FillShaded([&](vec2 p) { return Circle(p, centre, 49.0f); }, VerticalGradient{Hex("#FFE98A"), Hex("#F3B526"), 16, 112});
    c.Fill([&](vec2 p) { return std::abs(Circle(p, centre, 42.0f)) - 2.0f; }, Hex("#E2A11C"));
    // The mark: a raised bar with a light edge.
    c.Fill([](vec2 p) { return Capsule(p, {64, 40}, {64, 88}, 11.0f); }, Hex("#C9820E"));
    c.Fill([](vec2 p) { return Capsule(p, {62, 42}, {62, 84}, 6.0f); }, Hex("#FFD75E"));
    // A highlight on the upper left.
    c.Fill([&](vec2 p) { return Intersect(std::abs(Circle(p, centre, 53.0f)) - 2.5f, Circle(p, {30, 30}, 30.0f)); },
           Grey(1.0f, 0.75f));
}

void DrawDiamond(Canvas& c) {
    const vec2 a{34, 26}, b{94, 26}, r{116, 52}, bottom{64, 114}, l{12, 52};
    const vec2 tl{46, 52}, tr{82, 52}, top{64, 26};
    c.Fill([&](vec2 p) { return Polygon(p, {a, b, r, bottom, l}) - 3.5f; }, Hex("#0E6E96"));
    c.Fill([&](vec2 p) { return Polygon(p, {a, b, r, bottom, l}); }, Hex("#3CC6EA"));
    // Facets are drawn a little smaller than their outline, so the gem's colour shows between them.
    const auto facet = [&](std::initializer_list<vec2> points, const char* color) {
        const std::vector<vec2> corners(points);
        // Adding 0.6 shrinks a facet by that much on each side, so two neighbours leave a line
        // about 1.2 pixels wide between them.
        c.Fill([&](vec2 p) { return Polygon(p, corners.data(), static_cast<int>(corners.size())) + 0.6f; }, Hex(color));
    };
    facet({a, top, tl, l}, "#9AEDFF");
    facet({top, b, r, tr}, "#6FDDF7");
    facet({top, tr, tl}, "#E4FBFF");
    facet({l, tl, bottom}, "#4BD0F0");
    facet({tl, tr, bottom}, "#86E4F8");
    facet({tr, r, bottom}, "#1FA3CF");
    // A sparkle.
    c.Fill([](vec2 p) { return Polygon(p, {{40, 26}, {43, 35}, {52, 38}, {43, 41}, {40, 50}, {37, 41}, {28, 38}, {37, 35}}); },
           kWhite);
}

void DrawIconBeam(Canvas& c) {
    // An I-beam seen end-on, extruded towards the upper right: each of its three bars sweeps a
    // six-sided prism outline.
    struct Bar {
        vec2 centre;
        vec2 half;
    };
    // Two flanges and the web between them. The web runs from 72 to 104 while the flanges end at
    // 73 and begin at 103, so they overlap by a pixel and no seam shows.
    const Bar bars[] = {{{36, 66}, {28, 7}}, {{36, 110}, {28, 7}}, {{36, 88}, {7, 16}}};
    const auto profile = [&](vec2 p, vec2 offset) {
        float d = 1e9f;
        for (const Bar& bar : bars) d = Union(d, RoundedBox(p - offset, bar.centre, bar.half, 1.5f));
        return d;
    };
    const vec2 depth{58.0f, -44.0f};
    const auto swept = [&](vec2 p) {
        float d = 1e9f;
        for (const Bar& bar : bars) {
            const vec2 lo = bar.centre - bar.half;
            const vec2 hi = bar.centre + bar.half;
            // The six corners are the hull of the bar's box and its copy moved by depth. Which
            // corners belong to the hull depends on the direction, so this order holds only while
            // depth points right and up.
            d = Union(d, Polygon(p, {{lo.x, hi.y}, {lo.x, lo.y}, {lo.x + depth.x, lo.y + depth.y}, {hi.x + depth.x, lo.y + depth.y},
                                     {hi.x + depth.x, hi.y + depth.y}, {hi.x, hi.y}}));
        }
        return d;
    };
    c.Fill([&](vec2 p) { return swept(p) - 3.5f; }, kInk);
    c.FillShaded(swept, VerticalGradient{Hex("#8FA0B2"), Hex("#4E5D6E"), 16, 118});
    // The top of the upper flange catches the light.
    c.Fill([&](vec2 p) {
        // With y down, lo is the top left corner and hi, given lo's height, the top right. Moving
        // both by depth closes the top face, and the 1 added below keeps it clear of the face's
        // edges.
        const vec2 lo = bars[0].centre - bars[0].half;
        const vec2 hi{bars[0].centre.x + bars[0].half.x, lo.y};
        return Polygon(p, {lo, lo + depth, hi + depth, hi}) + 1.0f;
    }, Hex("#C9D5E0"));
    c.Fill([&](vec2 p) { return profile(p, vec2(0.0f)) - 1.5f; }, kInk);
    c.FillShaded([&](vec2 p) { return profile(p, vec2(0.0f)); }, VerticalGradient{Hex("#E2EAF1"), Hex("#9AABBC"), 58, 118});
}

void DrawIconBucket(Canvas& c) {
    const auto body = [](vec2 p) { return Polygon(p, {{24, 46}, {104, 46}, {92, 110}, {36, 110}}) - 3.0f; };
    // The half-plane p.y - 46 is negative above that height, so Intersect keeps just the upper arc
    // of the ring as the handle.
    const auto handle = [](vec2 p) { return Intersect(std::abs(Circle(p, {64, 50}, 40.0f)) - 3.5f, p.y - 46.0f); };
    c.Fill([&](vec2 p) { return Union(body(p), handle(p)) - 3.5f; }, kInk);
    c.Fill(handle, Hex("#5C6B7A"));
    c.FillShaded(body, [](vec2 p) {
        // Two hoops, each 6 pixels high, darken the colour to 0.85. The gradient underneath runs
        // from left to right, over the 80 pixels of the bucket's upper width.
        const float band = (std::abs(p.y - 66.0f) < 3.0f || std::abs(p.y - 92.0f) < 3.0f) ? 0.85f : 1.0f;
        const vec4 base = Mix(Hex("#F29A38"), Hex("#D9681C"), (p.x - 24.0f) / 80.0f);
        return vec4(base.r * band, base.g * band, base.b * band, 1.0f);
    });
    c.Fill([](vec2 p) { return Ellipse(p, {64, 46}, {42, 11}); }, kInk);
    c.Fill([](vec2 p) { return Ellipse(p, {64, 46}, {39, 8.5f}); }, Hex("#FBC27A"));
    c.Fill([](vec2 p) { return Ellipse(p, {64, 47.5f}, {33, 6}); }, Hex("#B9B4AA"));
    c.Fill([](vec2 p) { return Ellipse(p, {56, 46}, {10, 2.2f}); }, Hex("#D8D4CC"));
}

void DrawIconRoller(Canvas& c) {
    const auto drum = [](vec2 p) { return Circle(p, {36, 90}, 26.0f); };
    const auto wheel = [](vec2 p) { return Circle(p, {96, 96}, 18.0f); };
    const auto body = [](vec2 p) { return RoundedBox(p, {70, 78}, {38, 16}, 6.0f); };
    const auto cab = [](vec2 p) { return RoundedBox(p, {84, 44}, {20, 22}, 5.0f); };
    const auto frame = [](vec2 p) { return RoundedBox(p, {36, 62}, {22, 6}, 3.0f); };
    // One outline around the union of the parts, painted first, gives the machine a single dark
    // contour. Outlining the parts one by one would draw ink lines wherever they overlap.
    c.Fill([&](vec2 p) { return Union(Union(Union(drum(p), wheel(p)), Union(body(p), cab(p))), frame(p)) - 3.5f; }, kInk);
    c.FillShaded(cab, VerticalGradient{Hex("#F6CF4A"), Hex("#E2A91E"), 22, 66});
    c.Fill([](vec2 p) { return RoundedBox(p, {84, 40}, {13, 11}, 3.0f); }, kInk);
    c.FillShaded([](vec2 p) { return RoundedBox(p, {84, 40}, {11, 9}, 2.0f); }, VerticalGradient{Hex("#E3F5FF"), Hex("#8DCBEB"), 31, 49});
    c.Fill(frame, Hex("#E2A91E"));
    c.FillShaded(body, VerticalGradient{Hex("#FFD84F"), Hex("#D99A12"), 62, 94});
    c.Fill([](vec2 p) { return RoundedBox(p, {74, 72}, {26, 2}, 1.0f); }, Hex("#FFF0A8"));
    // Adding to the distance shrinks the shape: the ink disc has radius 23 and the steel one below
    // 21.5, which leaves a dark ring of 1.5 pixels over the body painted before it.
    c.Fill([&](vec2 p) { return drum(p) + 3.0f; }, kInk);
    c.FillShaded([&](vec2 p) { return drum(p) + 4.5f; }, VerticalGradient{Hex("#8D98A4"), Hex("#4A545F"), 64, 116});
    c.Fill([](vec2 p) { return Circle(p, {36, 90}, 8.0f); }, Hex("#C9D1D9"));
    c.Fill([&](vec2 p) { return wheel(p) + 2.0f; }, Hex("#3A3F45"));
    c.Fill([](vec2 p) { return Circle(p, {96, 96}, 6.0f); }, Hex("#A7B0BA"));
}

void DrawLock(Canvas& c) {
    const auto shackle = [](vec2 p) {
        const float arc = Intersect(std::abs(Circle(p, {64, 50}, 24.0f)) - 6.0f, p.y - 50.0f);
        // The legs continue the arc without a step: it spans radii 18 to 30 around x = 64, and
        // boxes 12 wide at x = 40 and x = 88 cover the same columns. They reach down to 66, behind
        // the body that starts at 56.
        return Union(arc, Union(RoundedBox(p, {40, 58}, {6, 8}, 0.0f), RoundedBox(p, {88, 58}, {6, 8}, 0.0f)));
    };
    const auto body = [](vec2 p) { return RoundedBox(p, {64, 86}, {38, 30}, 9.0f); };
    c.Fill([&](vec2 p) { return Union(shackle(p), body(p)) - 3.5f; }, kInk);
    c.FillShaded(shackle, VerticalGradient{Hex("#E4E9EE"), Hex("#8996A3"), 20, 66});
    c.FillShaded(body, VerticalGradient{Hex("#FFD45A"), Hex("#E0981A"), 56, 116});
    c.Fill([](vec2 p) { return RoundedBox(p, {64, 62}, {32, 2}, 1.0f); }, Hex("#FFE9A3"));
    c.Fill([](vec2 p) { return Union(Circle(p, {64, 82}, 8.0f), Capsule(p, {64, 84}, {64, 98}, 3.5f)); }, Hex("#5A3B08"));
}

// A five-pointed star, point up, its corners rounded by round pixels.
struct StarShape {
    // Even corners lie on the outer radius and odd ones on the inner, 36 degrees apart, starting
    // straight up. Rounding grows the star, so a tip reaches outer + round: 56 + 3 = 59 pixels for
    // the star icon.
    StarShape(vec2 centre, float outer, float inner, float round) : round(round) {
        for (int k = 0; k < 10; ++k) points[k] = centre + Rotate({0.0f, -((k % 2 == 0) ? outer : inner)}, k * kPi / 5.0f);
    }
    float operator()(vec2 p) const { return Polygon(p, points.data(), 10) - round; }
    std::array<vec2, 10> points;
    float round;
};

void DrawStar(Canvas& c) {
    // Placed 4 below the middle because the lower tips reach down only about 0.81 of the outer
    // radius: before rounding the star spans heights 12 to about 113, nearly centred on the
    // canvas.
    const vec2 centre{64, 68};
    const StarShape star(centre, 56.0f, 25.0f, 3.0f);
    c.Fill([&](vec2 p) { return star(p) - 3.5f; }, Hex("#9A5B0C"));
    c.FillShaded(star, VerticalGradient{Hex("#FFE66E"), Hex("#F4A21E"), 12, 122});
    c.Fill(StarShape(centre - vec2(2, 4), 30.0f, 13.0f, 1.0f), Hex("#FFF1A6"));
}

void DrawGear(Canvas& c) {
    const vec2 centre = Centre(c);
    std::array<vec2, 8> turns;  // cosine and sine of each tooth's angle
    for (int tooth = 0; tooth < 8; ++tooth) turns[tooth] = {std::cos(tooth * kPi / 4.0f), std::sin(tooth * kPi / 4.0f)};
    const auto gear = [&](vec2 p) {
        float d = Circle(p, centre, 40.0f);
        const vec2 v = p - centre;
        for (const vec2 turn : turns) {
            // Turns the pixel back by the tooth's angle, so one upright box serves for all eight
            // teeth. It spans 36 to 60 pixels from the centre and overlaps the disc of radius 40,
            // which leaves no gap.
            const vec2 q{turn.x * v.x + turn.y * v.y, -turn.y * v.x + turn.x * v.y};
            d = Union(d, RoundedBox(q, {0.0f, -48.0f}, {10.0f, 12.0f}, 3.0f));
        }
        return Subtract(d, Circle(p, centre, 16.0f));
    };
    // Growing the gear also narrows its hole, from radius 16 to 12.5, so the ink rims the hole as
    // well as the teeth.
    c.Fill([&](vec2 p) { return gear(p) - 3.5f; }, kInk);
    c.FillShaded(gear, VerticalGradient{Hex("#EEF2F6"), Hex("#A4B0BD"), 4, 124});
    c.Fill([&](vec2 p) { return std::abs(Circle(p, centre, 27.0f)) - 2.0f; }, Hex("#8592A0"));
}

void DrawArrowUp(Canvas& c) {
    const auto arrow = [](vec2 p) {
        // The shaft starts at 58 and the rounded head ends at 66, so the two overlap and form one
        // outline.
        return Union(Polygon(p, {{64, 18}, {106, 62}, {22, 62}}) - 4.0f, RoundedBox(p, {64, 84}, {16, 26}, 4.0f));
    };
    c.Fill([&](vec2 p) { return arrow(p) - 3.5f; }, Hex("#1E6B1A"));
    c.FillShaded(arrow, VerticalGradient{Hex("#8BEA5E"), Hex("#38A92A"), 14, 112});
}

void DrawMedal(Canvas& c, const char* light, const char* dark, const char* rim, const char* ribbonLeft, const char* ribbonRight) {
    const auto left = [](vec2 p) { return Polygon(p, {{30, 4}, {54, 4}, {70, 60}, {48, 66}}); };
    const auto right = [](vec2 p) { return Polygon(p, {{74, 4}, {98, 4}, {80, 66}, {58, 60}}); };
    const vec2 centre{64, 84};
    c.Fill([&](vec2 p) { return Union(Union(left(p), right(p)), Circle(p, centre, 38.0f)) - 3.5f; }, kInk);
    // The ribbons are filled before the disc, which then covers their lower ends: the disc begins
    // at height 46 and the ribbons run down to between 60 and 66.
    c.Fill(left, Hex(ribbonLeft));
    c.Fill(right, Hex(ribbonRight));
    c.Fill([](vec2 p) { return Polygon(p, {{42, 4}, {46, 4}, {60, 56}, {56, 57}}); }, Grey(1.0f, 0.35f));
    c.Fill([&](vec2 p) { return Circle(p, centre, 38.0f); }, Hex(rim));
    c.FillShaded([&](vec2 p) { return Circle(p, centre, 32.0f); }, VerticalGradient{Hex(light), Hex(dark), 52, 116});
    c.Fill(StarShape(centre, 21.0f, 9.5f, 1.0f), Hex(rim));
    // A smaller star, one pixel higher than the rim-coloured one beneath, leaves an edge that is
    // thicker below, like a raised relief.
    c.Fill(StarShape(centre - vec2(0, 1), 18.0f, 8.0f, 0.5f), Hex(light));
}

void DrawMedalGold(Canvas& c) { DrawMedal(c, "#FFE788", "#F0A622", "#C27A12", "#E5483C", "#3B7DDD"); }
void DrawMedalBasic(Canvas& c) { DrawMedal(c, "#F2F5F8", "#A9B4C0", "#7D8A98", "#3B7DDD", "#2C62B3"); }

void DrawHand(Canvas& c) {
    const vec4 glove = kWhite;
    const vec4 outline = kInk;
    // The parts are lambdas of different types, which std::function lets one helper accept. Each
    // part gets its own outline, so the order matters: a later part covers the ink of earlier
    // ones, and the index finger, painted last of the fingers, lies in front.
    const auto part = [&](const std::function<float(vec2)>& shape) { c.FillOutlined(shape, [&](vec2) { return glove; }, outline, 3.5f); };
    part([](vec2 p) { return Capsule(p, {44, 88}, {30, 70}, 9.0f); });               // thumb
    part([](vec2 p) { return RoundedBox(p, {68, 92}, {26, 22}, 13.0f); });           // palm
    part([](vec2 p) { return Capsule(p, {101, 76}, {101, 86}, 8.0f); });            // little finger
    part([](vec2 p) { return Capsule(p, {88, 68}, {88, 82}, 9.0f); });              // ring finger
    part([](vec2 p) { return Capsule(p, {73, 64}, {73, 80}, 9.5f); });              // middle finger
    part([](vec2 p) { return Capsule(p, {56, 16}, {56, 80}, 10.5f); });             // index finger
    c.FillOutlined([](vec2 p) { return RoundedBox(p, {70, 118}, {24, 7}, 3.0f); },   // cuff
                   [](vec2) { return Hex("#3B7DDD"); }, outline, 3.5f);
    c.Fill([](vec2 p) { return Capsule(p, {51, 24}, {51, 40}, 2.5f); }, Grey(0.86f));
}

void DrawSandwich(Canvas& c) {
    const auto topBread = [](vec2 p) {
        return Union(RoundedBox(p, {64, 52}, {50, 12}, 10.0f), Intersect(Ellipse(p, {64, 46}, {46, 16}), p.y - 50.0f));
    };
    const auto bottomBread = [](vec2 p) { return RoundedBox(p, {64, 100}, {48, 11}, 8.0f); };
    const auto lettuce = [](vec2 p) {
        // The wave's slope reaches 3 × 0.42 = 1.26, so the value changes by up to about 1.6 per
        // pixel. That is within the 2 that ForEachTile's margin allows; a higher or tighter wave
        // could lose tiles.
        return Intersect(std::abs(p.y - 68.0f - 3.0f * std::sin(p.x * 0.42f)) - 6.0f, std::abs(p.x - 64.0f) - 54.0f);
    };
    const auto tomato = [](vec2 p) { return RoundedBox(p, {62, 78}, {46, 5}, 4.0f); };
    const auto cheese = [](vec2 p) {
        return Union(RoundedBox(p, {66, 86}, {50, 4}, 1.5f), Polygon(p, {{84, 86}, {98, 86}, {90, 96}}) - 1.0f);
    };
    // Each layer takes part in the outline. The fills that follow go from the lowest layer to the
    // highest, so an upper one overlaps the edge of the one below it.
    c.Fill([&](vec2 p) { return std::min({topBread(p), bottomBread(p), lettuce(p), tomato(p), cheese(p)}) - 3.5f; },
           Hex("#5A3410"));
    c.FillShaded(bottomBread, VerticalGradient{Hex("#F3C77C"), Hex("#C98A3A"), 90, 111});
    c.Fill(cheese, Hex("#FFD23F"));
    c.Fill(tomato, Hex("#E5483C"));
    c.Fill(lettuce, Hex("#5BBE3A"));
    c.FillShaded(topBread, VerticalGradient{Hex("#E9A956"), Hex("#C27F33"), 30, 64});
    c.FillShaded([](vec2 p) { return RoundedBox(p, {64, 48}, {44, 9}, 8.0f); }, VerticalGradient{Hex("#FFF1CF"), Hex("#F3D9A0"), 38, 58});
}

void DrawPin(Canvas& c) {
    const auto pin = [](vec2 p) {
        // The triangle starts inside the disc and its tip is at 116; the blend of 6 pixels fills
        // the corners where its sides leave the circle.
        return SmoothUnion(Circle(p, {64, 48}, 36.0f), Polygon(p, {{36, 66}, {92, 66}, {64, 116}}), 6.0f);
    };
    c.Fill([](vec2 p) { return Ellipse(p, {64, 118}, {20, 6}); }, Grey(0.0f, 0.25f));
    c.Fill([&](vec2 p) { return pin(p) - 3.5f; }, Hex("#7A1A12"));
    c.FillShaded(pin, VerticalGradient{Hex("#F4685C"), Hex("#C8322A"), 12, 116});
    c.Fill([](vec2 p) { return Circle(p, {64, 48}, 15.0f); }, kWhite);
    c.Fill([](vec2 p) { return Intersect(std::abs(Circle(p, {64, 48}, 28.0f)) - 2.5f, Circle(p, {40, 26}, 24.0f)); }, Grey(1.0f, 0.55f));
}

void DrawTree(Canvas& c) {
    const auto trunk = [](vec2 p) { return Polygon(p, {{58, 72}, {70, 72}, {74, 120}, {54, 120}}) - 1.5f; };
    const auto canopy = [](vec2 p) {
        // Pairs are blended first and then with each other, so the four circles swell together
        // into one crown without sharp notches.
        return SmoothUnion(SmoothUnion(Circle(p, {64, 40}, 30.0f), Circle(p, {40, 64}, 24.0f), 6.0f),
                           SmoothUnion(Circle(p, {88, 64}, 24.0f), Circle(p, {64, 72}, 24.0f), 6.0f), 6.0f);
    };
    c.Fill([&](vec2 p) { return Union(trunk(p), canopy(p)) - 3.5f; }, Hex("#244F1E"));
    c.FillShaded(trunk, [](vec2 p) { return Mix(Hex("#A16A36"), Hex("#6E4320"), (p.x - 54.0f) / 20.0f); });
    c.FillShaded(canopy, VerticalGradient{Hex("#86DD5C"), Hex("#3C9A34"), 10, 96});
    c.Fill([](vec2 p) { return Union(Circle(p, {54, 32}, 9.0f), Circle(p, {34, 58}, 6.0f)); }, Hex("#B2EE86"));
}

void DrawLevelBadge(Canvas& c) {
    const vec2 centre = Centre(c);
    std::array<vec2, 6> corners;  // of a hexagon of radius 1, point up
    for (int k = 0; k < 6; ++k) corners[k] = Rotate({0.0f, -1.0f}, k * kPi / 3.0f);
    const auto hexagon = [&](vec2 p, float radius, float round) {
        // Dividing by the radius brings the pixel to the unit hexagon, and multiplying afterwards
        // brings the distance back to pixels, so edge widths stay right at any radius. The tips of
        // the outlined badge reach 50 + 8 + 3.5 = 61.5 from the centre.
        return Polygon((p - centre) / radius, corners.data(), 6) * radius - round;
    };
    c.Fill([&](vec2 p) { return hexagon(p, 50.0f, 8.0f) - 3.5f; }, Hex("#163D78"));
    c.FillShaded([&](vec2 p) { return hexagon(p, 50.0f, 8.0f); }, VerticalGradient{Hex("#6AA8F5"), Hex("#2A63BD"), 6, 122});
    c.Fill([&](vec2 p) { return std::abs(hexagon(p, 40.0f, 6.0f)) - 2.5f; }, Grey(1.0f, 0.9f));
    c.Fill([&](vec2 p) { return Intersect(hexagon(p, 37.0f, 5.0f), p.y - 52.0f); }, Grey(1.0f, 0.16f));
}

// ---- Decoration icons ----

void DrawIconLamp(Canvas& c) {
    const auto post = [](vec2 p) {
        return Union(RoundedBox(p, {64, 78}, {6, 40}, 3.0f), RoundedBox(p, {64, 118}, {20, 5}, 3.0f));
    };
    // The translucent glow goes first so that the post and the globe stand on top of it.
    c.Fill([](vec2 p) { return Circle(p, {64, 34}, 30.0f); }, vec4(1.0f, 0.9f, 0.55f, 0.45f));
    c.Fill([&](vec2 p) { return post(p) - 3.0f; }, kInk);
    c.FillShaded(post, VerticalGradient{Hex("#5B6470"), Hex("#363C45"), 40, 122});
    c.Fill([](vec2 p) { return Circle(p, {64, 34}, 17.0f); }, Hex("#7A5A10"));
    c.FillShaded([](vec2 p) { return Circle(p, {64, 34}, 14.0f); }, VerticalGradient{Hex("#FFF6C8"), Hex("#FFC93C"), 20, 48});
    c.Fill([](vec2 p) { return Polygon(p, {{44, 22}, {84, 22}, {64, 8}}) - 2.0f; }, kInk);
}

void DrawIconFlag(Canvas& c) {
    const auto cloth = [](vec2 p) { return Polygon(p, {{40, 16}, {108, 28}, {40, 66}}) - 2.0f; };
    c.Fill([](vec2 p) { return RoundedBox(p, {38, 68}, {5, 54}, 3.0f) - 2.0f; }, kInk);
    c.Fill([](vec2 p) { return RoundedBox(p, {38, 68}, {3, 52}, 2.0f); }, Hex("#F4F4F0"));
    c.Fill([&](vec2 p) { return cloth(p) - 3.0f; }, Hex("#7A1A12"));
    c.FillShaded(cloth, VerticalGradient{Hex("#F4685C"), Hex("#C8322A"), 16, 66});
    c.Fill([](vec2 p) { return Circle(p, {38, 12}, 7.0f); }, Hex("#F2C230"));
}

void DrawIconBench(Canvas& c) {
    const auto wood = [](vec2 p) {
        return Union(RoundedBox(p, {64, 46}, {50, 9}, 4.0f), RoundedBox(p, {64, 76}, {54, 9}, 4.0f));
    };
    const auto legs = [](vec2 p) {
        return Union(RoundedBox(p, {26, 100}, {5, 20}, 2.0f), RoundedBox(p, {102, 100}, {5, 20}, 2.0f));
    };
    c.Fill([](vec2 p) { return Ellipse(p, {64, 120}, {48, 6}); }, Grey(0.0f, 0.25f));
    c.Fill([&](vec2 p) { return Union(wood(p), legs(p)) - 3.0f; }, Hex("#4A2E16"));
    c.Fill(legs, Hex("#3A3D44"));
    c.FillShaded(wood, VerticalGradient{Hex("#D39A5E"), Hex("#9A6B3F"), 36, 86});
}

void DrawIconFountain(Canvas& c) {
    const auto basin = [](vec2 p) { return RoundedBox(p, {64, 96}, {50, 16}, 8.0f); };
    const auto jet = [](vec2 p) {
        return SmoothUnion(RoundedBox(p, {64, 56}, {6, 30}, 5.0f), Circle(p, {64, 28}, 14.0f), 6.0f);
    };
    c.Fill([&](vec2 p) { return Union(basin(p), jet(p)) - 3.0f; }, Hex("#1F5F8B"));
    // The jet ends at 86 and the basin starts at 80; painting the basin afterwards hides the jet's
    // foot.
    c.FillShaded(jet, VerticalGradient{Hex("#E6F8FF"), Hex("#7FD3F0"), 14, 86});
    c.FillShaded(basin, VerticalGradient{Hex("#E4E0D6"), Hex("#A39E93"), 80, 112});
    c.Fill([](vec2 p) { return RoundedBox(p, {64, 86}, {42, 5}, 4.0f); }, Hex("#7FD3F0"));
}

void DrawIconBoat(Canvas& c) {
    const auto hull = [](vec2 p) { return Polygon(p, {{14, 84}, {114, 84}, {96, 108}, {30, 108}}) - 2.0f; };
    const auto sail = [](vec2 p) { return Polygon(p, {{66, 14}, {66, 76}, {104, 76}}) - 2.0f; };
    c.Fill([](vec2 p) { return Ellipse(p, {64, 114}, {54, 7}); }, Hex("#7FD3F0"));
    c.Fill([&](vec2 p) { return Union(hull(p), sail(p)) - 3.0f; }, kInk);
    // The mast reaches down to 86, and the hull, painted later from about 82, covers its end.
    c.Fill([](vec2 p) { return RoundedBox(p, {62, 50}, {3, 36}, 2.0f); }, Hex("#6E4A2A"));
    c.FillShaded(sail, VerticalGradient{Hex("#FFFFFF"), Hex("#DCE3EA"), 14, 76});
    c.FillShaded(hull, VerticalGradient{Hex("#5AA0FF"), Hex("#2C62B3"), 84, 108});
}

// ---- The event column, the boost screen and the house ad ----

void DrawGift(Canvas& c) {
    const auto box = [](vec2 p) { return RoundedBox(p, {64, 84}, {40, 30}, 6.0f); };
    const auto lid = [](vec2 p) { return RoundedBox(p, {64, 50}, {48, 10}, 5.0f); };
    const auto bow = [](vec2 p) {
        return Union(Ellipse(p, {46, 30}, {18, 11}), Ellipse(p, {82, 30}, {18, 11}));
    };
    // The bow enters only this dark outline. Its gold loops are drawn below with smaller radii,
    // which leaves a wide dark edge around them.
    c.Fill([&](vec2 p) { return std::min({box(p), lid(p), bow(p)}) - 3.5f; }, Hex("#6E1610"));
    c.FillShaded(box, VerticalGradient{Hex("#F0645A"), Hex("#C2302A"), 56, 114});
    c.FillShaded(lid, VerticalGradient{Hex("#FF7E72"), Hex("#D8392F"), 40, 60});
    // The ribbon: one band down the box and the lid, the bow's loops and knot.
    c.Fill([](vec2 p) { return RoundedBox(p, {64, 82}, {9, 32}, 1.0f); }, Hex("#FFD23F"));
    c.Fill([](vec2 p) { return Union(Ellipse(p, {46, 30}, {14, 7}), Ellipse(p, {82, 30}, {14, 7})); }, Hex("#FFD23F"));
    c.Fill([](vec2 p) { return Circle(p, {64, 34}, 9.0f); }, Hex("#F2A81E"));
    c.Fill([](vec2 p) { return RoundedBox(p, {40, 46}, {14, 2}, 1.0f); }, Grey(1.0f, 0.45f));
}

void DrawBoostSpeed(Canvas& c) {
    const auto bolt = [](vec2 p) {
        return Polygon(p, {{74, 8}, {30, 72}, {60, 72}, {50, 120}, {98, 52}, {68, 52}, {84, 8}}) - 2.0f;
    };
    c.Fill([&](vec2 p) { return bolt(p) - 3.5f; }, Hex("#7A4A06"));
    c.FillShaded(bolt, VerticalGradient{Hex("#FFF08A"), Hex("#F4A21E"), 8, 120});
    c.Fill([](vec2 p) { return Polygon(p, {{72, 18}, {44, 62}, {54, 62}, {78, 22}}); }, Grey(1.0f, 0.6f));
}

void DrawBoostPower(Canvas& c) {
    // A hammer, head up and to the left, handle down to the right.
    const vec2 axis = glm::normalize(vec2(1.0f, 1.0f));
    const auto handle = [&](vec2 p) { return Capsule(p, {58, 58}, {104, 104}, 9.0f); };
    const auto head = [&](vec2 p) {
        const vec2 q = p - vec2(48, 48);
        // Coordinates along the handle and across it, so the head can be an upright box: 18 to
        // each side along the handle, 38 across.
        const vec2 local{glm::dot(q, axis), glm::dot(q, vec2(-axis.y, axis.x))};
        return RoundedBox(local, {0, 0}, {18, 38}, 6.0f);
    };
    c.Fill([&](vec2 p) { return Union(handle(p), head(p)) - 3.5f; }, kInk);
    c.FillShaded(handle, [](vec2 p) { return Mix(Hex("#C8884A"), Hex("#8A5526"), (p.x - 50.0f) / 60.0f); });
    c.FillShaded(head, VerticalGradient{Hex("#E4EAF0"), Hex("#7E8B98"), 10, 90});
    c.Fill([&](vec2 p) { return Intersect(head(p) + 5.0f, Circle(p, {36, 30}, 22.0f)); }, Grey(1.0f, 0.55f));
}

void DrawBoostCash(Canvas& c) {
    // A banknote under a coin.
    const auto note = [](vec2 p) { return RoundedBox(Rotate(p - vec2(58, 62), -0.18f), {0, 0}, {46, 28}, 5.0f); };
    c.Fill([&](vec2 p) { return note(p) - 3.5f; }, Hex("#1E5A1A"));
    c.FillShaded(note, VerticalGradient{Hex("#8BDA6A"), Hex("#3F9E36"), 30, 96});
    c.Fill([&](vec2 p) { return std::abs(note(p) + 7.0f) - 1.5f; }, Hex("#D8F5C4"));
    c.Fill([](vec2 p) { return Ellipse(p, {56, 63}, {12, 14}); }, Hex("#2E7A28"));
    const vec2 coin{88, 88};
    c.Fill([&](vec2 p) { return Circle(p, coin, 32.0f); }, Hex("#9A5B0C"));
    c.FillShaded([&](vec2 p) { return Circle(p, coin, 29.0f); }, VerticalGradient{Hex("#FFE98A"), Hex("#E09A18"), 58, 118});
    c.Fill([&](vec2 p) { return std::abs(Circle(p, coin, 21.0f)) - 1.5f; }, Hex("#D4901A"));
    c.Fill([&](vec2 p) { return Capsule(p, coin - vec2(0, 11), coin + vec2(0, 11), 6.0f); }, Hex("#C9820E"));
}

void DrawPlay(Canvas& c) {
    // A play mark in a ring: white, tinted by the interface.
    const vec2 centre = Centre(c);
    c.Fill([&](vec2 p) { return std::abs(Circle(p, centre, 54.0f)) - 6.0f; }, kWhite);
    c.Fill([](vec2 p) { return Polygon(p, {{50, 36}, {94, 64}, {50, 92}}) - 4.0f; }, kWhite);
}

void DrawClock(Canvas& c) {
    const vec2 centre = Centre(c);
    c.Fill([&](vec2 p) { return Circle(p, centre, 56.0f); }, kInk);
    c.FillShaded([&](vec2 p) { return Circle(p, centre, 51.0f); }, VerticalGradient{Hex("#FFFFFF"), Hex("#DDE5EC"), 14, 114});
    for (int tick = 0; tick < 12; ++tick) {
        // Twelve steps of 30 degrees, clockwise from the top. The lambda below may hold this
        // variable by reference because Fill has finished with the shape when it returns.
        const vec2 direction = Rotate({0.0f, -1.0f}, tick * kPi / 6.0f);
        c.Fill([&](vec2 p) { return Capsule(p, centre + direction * 40.0f, centre + direction * 45.0f, 2.5f); }, kInk);
    }
    c.Fill([&](vec2 p) { return Union(Capsule(p, centre, centre + vec2(0, -32), 5.0f), Capsule(p, centre, centre + vec2(22, 10), 5.0f)); },
           Hex("#E5483C"));
    c.Fill([&](vec2 p) { return Circle(p, centre, 7.0f); }, kInk);
}

void DrawHardHat(Canvas& c) {
    // The dome is an ellipse cut off at height 80; the brim starts at 78 and is painted over the
    // cut.
    const auto dome = [](vec2 p) { return Intersect(Ellipse(p, {64, 78}, {44, 46}), p.y - 80.0f); };
    const auto brim = [](vec2 p) { return RoundedBox(p, {64, 86}, {58, 8}, 7.0f); };
    c.Fill([&](vec2 p) { return Union(dome(p), brim(p)) - 3.5f; }, Hex("#6B4A04"));
    c.FillShaded(dome, VerticalGradient{Hex("#FFE16A"), Hex("#E3A514"), 30, 80});
    c.FillShaded(brim, VerticalGradient{Hex("#F7C531"), Hex("#CF9210"), 78, 94});
    c.Fill([](vec2 p) { return Intersect(RoundedBox(p, {64, 58}, {7, 30}, 3.0f), p.y - 80.0f); }, Hex("#F5B821"));
    c.Fill([](vec2 p) { return Intersect(Ellipse(p, {48, 52}, {14, 10}), p.y - 62.0f); }, Grey(1.0f, 0.5f));
}

// The house ad's picture: a bridge of ours across a bay on a bright day, on a card with
// rounded corners.
void DrawHouseAdBridge(Canvas& c) {
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    // The scenery that could reach the card's edge is intersected with this shape, which keeps the
    // rounded corners transparent. Something new near the edge needs the same.
    const auto card = [&](vec2 p) { return RoundedBox(p, {w * 0.5f, h * 0.5f}, {w * 0.5f - 1.0f, h * 0.5f - 1.0f}, 28.0f); };
    // Heights derive from the canvas: on 420 × 560 the horizon lies at 313.6 and the deck at 280.
    // Many sizes further down are plain pixels, though, so the picture does not scale as a whole.
    const float horizon = h * 0.56f;
    const float deck = h * 0.50f;
    // Sky, sun and hills.
    c.FillShaded(card, VerticalGradient{Hex("#5FAEE8"), Hex("#D4EEF9"), 0.0f, horizon});
    c.Fill([&](vec2 p) { return Intersect(Circle(p, {w * 0.80f, h * 0.14f}, 34.0f), card(p)); }, Hex("#FFF6C9"));
    c.Fill([&](vec2 p) { return Intersect(Circle(p, {w * 0.80f, h * 0.14f}, 48.0f), card(p)); }, Grey(1.0f, 0.25f));
    c.Fill([&](vec2 p) {
        return Intersect(Intersect(Union(Ellipse(p, {w * 0.18f, horizon}, {w * 0.34f, 46}), Ellipse(p, {w * 0.86f, horizon}, {w * 0.30f, 38})),
                                   p.y - horizon),
                         card(p));
    }, Hex("#7BC36A"));
    // The water, with light on its waves.
    c.FillShaded([&](vec2 p) { return Intersect(card(p), horizon - p.y); }, VerticalGradient{Hex("#3E9AD6"), Hex("#1E5F9E"), horizon, h});
    for (int wave = 0; wave < 9; ++wave) {
        const float y = horizon + 26.0f + wave * 22.0f;
        // Steps of 97 wrapped at w - 120 scatter the streaks the same way on each run: for wave 4,
        // 388 wraps to 88 and x is 118. The longest streak is 74, so at width 420 none goes past
        // 404.
        const float x = std::fmod(wave * 97.0f, w - 120.0f) + 30.0f;
        c.Fill([&](vec2 p) { return Intersect(Capsule(p, {x, y}, {x + 50.0f + wave * 3.0f, y}, 2.5f), card(p)); },
               Grey(1.0f, 0.35f));
    }
    // The banks: grass with a road leading onto the deck.
    const auto leftBank = [&](vec2 p) { return Polygon(p, {{0, deck - 4}, {w * 0.14f, deck - 4}, {w * 0.22f, h}, {0, h}}); };
    const auto rightBank = [&](vec2 p) { return Polygon(p, {{w * 0.86f, deck - 4}, {w, deck - 4}, {w, h}, {w * 0.78f, h}}); };
    c.FillShaded([&](vec2 p) { return Intersect(Union(leftBank(p), rightBank(p)), card(p)); },
                 VerticalGradient{Hex("#8FD66E"), Hex("#4E9E3C"), deck, h});
    // Piers in the water and two towers above the deck.
    const float piers[] = {0.32f, 0.5f, 0.68f};
    for (const float x : piers) {
        // Centre and half height are the mean and half the difference of the pier's ends, the deck
        // and 60 pixels below the horizon; the tower further down is built the same way.
        c.Fill([&](vec2 p) { return RoundedBox(p, {w * x, (deck + horizon + 60.0f) * 0.5f}, {13, (horizon + 60.0f - deck) * 0.5f}, 3.0f) - 2.5f; },
               kInk);
        c.FillShaded([&](vec2 p) { return RoundedBox(p, {w * x, (deck + horizon + 60.0f) * 0.5f}, {13, (horizon + 60.0f - deck) * 0.5f}, 3.0f); },
                     [&](vec2 p) { return Mix(Hex("#E9E6DF"), Hex("#A9A49A"), (p.x - w * x + 13.0f) / 26.0f); });
    }
    const float towers[] = {0.32f, 0.68f};
    const float towerTop = h * 0.16f;
    // Cables first, so the towers stand in front of them.
    for (const float x : towers) {
        for (int k = 1; k <= 5; ++k) {
            // Five anchors 14.28 pixels apart at width 420, so the outermost is 71.4 from its
            // tower. The middle of the bridge is 75.6 away, so the cables of the two towers do not
            // cross.
            const float reach = k * w * 0.034f;
            for (const float side : {-1.0f, 1.0f}) {
                c.Fill([&](vec2 p) { return Capsule(p, {w * x, towerTop + 14.0f}, {w * x + side * reach, deck - 6.0f}, 1.3f); },
                       Hex("#E5483C"));
            }
        }
    }
    for (const float x : towers) {
        const auto tower = [&](vec2 p) { return RoundedBox(p, {w * x, (towerTop + deck) * 0.5f}, {10, (deck - towerTop) * 0.5f}, 4.0f); };
        c.Fill([&](vec2 p) { return tower(p) - 2.5f; }, kInk);
        c.FillShaded(tower, [&](vec2 p) { return Mix(Hex("#F2F0EA"), Hex("#B4AFA5"), (p.x - w * x + 10.0f) / 20.0f); });
    }
    // The deck: a steel girder, the concrete slab and the asphalt with its lane marks.
    const float span0 = w * 0.12f;
    // The span overlaps the banks, whose tops end at 0.14 and begin again at 0.86 of the width, so
    // the deck's ends rest on land.
    const float span1 = w * 0.88f;
    c.Fill([&](vec2 p) { return RoundedBox(p, {w * 0.5f, deck + 13.0f}, {(span1 - span0) * 0.5f, 12.0f}, 2.0f) - 2.5f; }, kInk);
    c.Fill([&](vec2 p) { return RoundedBox(p, {w * 0.5f, deck + 14.0f}, {(span1 - span0) * 0.5f, 10.0f}, 2.0f); }, Hex("#6E7F90"));
    c.Fill([&](vec2 p) {
        // The girder's bracing: diagonals between its chords.
        const float cell = 22.0f;
        // std::fmod keeps the sign of its first argument, so 1000 whole cells are added to keep it
        // positive left of the span: 10 pixels before it, local is 12 and not -10.
        const float local = std::fmod(p.x - span0 + 1000.0f * cell, cell);
        const float t = (p.y - (deck + 5.0f)) / 18.0f;
        // Two mirrored diagonals make an X in each cell, and they meet the cell's sides at equal
        // heights, so the pattern joins up. The distance is taken sideways, which changes by about
        // 1.6 per pixel, still under ForEachTile's limit of 2.
        const float diagonal = std::min(std::abs(local - t * cell), std::abs(local - (1.0f - t) * cell));
        return Intersect(diagonal - 1.5f, Intersect(std::abs(p.y - (deck + 14.0f)) - 8.0f, std::abs(p.x - w * 0.5f) - (span1 - span0) * 0.5f));
    }, Hex("#A9B7C4"));
    c.Fill([&](vec2 p) { return RoundedBox(p, {w * 0.5f, deck}, {(span1 - span0) * 0.5f + 6.0f, 6.0f}, 2.0f); }, Hex("#D9D6CF"));
    c.Fill([&](vec2 p) { return RoundedBox(p, {w * 0.5f, deck - 7.0f}, {(span1 - span0) * 0.5f + 6.0f, 5.0f}, 2.0f); }, Hex("#2E3138"));
    c.Fill([&](vec2 p) {
        const float dash = std::fmod(p.x + 1000.0f, 24.0f);
        const float lane = Intersect(std::abs(p.y - (deck - 7.0f)) - 1.0f, std::abs(dash - 6.0f) - 6.0f);
        return Intersect(lane, std::abs(p.x - w * 0.5f) - (span1 - span0) * 0.5f);
    }, kWhite);
    // Three workers of the three teams on the deck, hard hats in their colours.
    const char* teams[] = {"#E5483C", "#3B7DDD", "#F2C230"};
    for (int k = 0; k < 3; ++k) {
        const vec2 foot{w * (0.40f + k * 0.09f), deck - 12.0f};
        c.Fill([&](vec2 p) { return Union(RoundedBox(p, foot + vec2(0, -10), {5, 9}, 3.0f), Circle(p, foot + vec2(0, -24), 5.5f)) - 2.0f; }, kInk);
        c.Fill([&](vec2 p) { return RoundedBox(p, foot + vec2(0, -10), {5, 9}, 3.0f); }, Hex("#F08A2C"));
        c.Fill([&](vec2 p) { return Circle(p, foot + vec2(0, -24), 5.5f); }, Hex("#F6C9A0"));
        // Keeping only the part of the circle above its own centre gives a half disc with a flat
        // lower edge. It is painted after the head, whose top it covers.
        c.Fill([&](vec2 p) { return Intersect(Circle(p, foot + vec2(0, -26), 7.0f), p.y - (foot.y - 26.0f)); }, Hex(teams[k]));
    }
    // The card's rim.
    c.Fill([&](vec2 p) { return std::abs(card(p) + 2.0f) - 2.0f; }, Grey(1.0f, 0.8f));
}

// One row of the table below. The drawing function gets a transparent canvas of exactly this width
// and height, and the border is in the same pixels, so the three have to be changed together.
struct SpriteRecipe {
    const char* name;
    int width;
    int height;
    glm::vec4 border;  // left, bottom, right, top
    void (*draw)(Canvas&);
};

// Nine-slice borders reach past the rounded corners and the shading bands, so stretching only
// repeats plain rows and columns.
const SpriteRecipe kRecipes[] = {
    {"white", 16, 16, {0, 0, 0, 0}, DrawWhite},
    {"panel", 128, 128, {36, 36, 36, 36}, DrawPanel},
    {"panel_shadow", 160, 160, {62, 62, 62, 62}, DrawPanelShadow},
    {"button", 128, 128, {36, 40, 36, 36}, DrawButton},
    {"pill", 128, 72, {36, 36, 36, 36}, DrawPill},
    {"circle", 128, 128, {0, 0, 0, 0}, DrawCircle},
    {"ring", 128, 128, {0, 0, 0, 0}, DrawRing},
    {"bar_back", 96, 48, {24, 24, 24, 24}, DrawBarBack},
    {"bar_fill", 96, 48, {24, 24, 24, 24}, DrawBarFill},
    {"coin", 128, 128, {0, 0, 0, 0}, DrawCoin},
    {"diamond", 128, 128, {0, 0, 0, 0}, DrawDiamond},
    {"icon_beam", 128, 128, {0, 0, 0, 0}, DrawIconBeam},
    {"icon_bucket", 128, 128, {0, 0, 0, 0}, DrawIconBucket},
    {"icon_roller", 128, 128, {0, 0, 0, 0}, DrawIconRoller},
    {"lock", 128, 128, {0, 0, 0, 0}, DrawLock},
    {"star", 128, 128, {0, 0, 0, 0}, DrawStar},
    {"gear", 128, 128, {0, 0, 0, 0}, DrawGear},
    {"close", 128, 128, {0, 0, 0, 0}, DrawClose},
    {"check", 128, 128, {0, 0, 0, 0}, DrawCheck},
    {"arrow_up", 128, 128, {0, 0, 0, 0}, DrawArrowUp},
    {"medal_gold", 128, 128, {0, 0, 0, 0}, DrawMedalGold},
    {"medal_basic", 128, 128, {0, 0, 0, 0}, DrawMedalBasic},
    {"hand", 128, 128, {0, 0, 0, 0}, DrawHand},
    {"tap_marker", 128, 128, {0, 0, 0, 0}, DrawTapMarker},
    {"sandwich", 128, 128, {0, 0, 0, 0}, DrawSandwich},
    {"pin", 128, 128, {0, 0, 0, 0}, DrawPin},
    {"tree", 128, 128, {0, 0, 0, 0}, DrawTree},
    {"level_badge", 128, 128, {0, 0, 0, 0}, DrawLevelBadge},
    {"plus", 128, 128, {0, 0, 0, 0}, DrawPlus},
    {"music", 128, 128, {0, 0, 0, 0}, DrawMusic},
    {"speaker", 128, 128, {0, 0, 0, 0}, DrawSpeaker},
    {"vibration", 128, 128, {0, 0, 0, 0}, DrawVibration},
    {"chart", 128, 128, {0, 0, 0, 0}, DrawChart},
    {"mail", 128, 128, {0, 0, 0, 0}, DrawMail},
    {"document", 128, 128, {0, 0, 0, 0}, DrawDocument},
    {"off_slash", 128, 128, {0, 0, 0, 0}, DrawOffSlash},
    {"icon_lamp", 128, 128, {0, 0, 0, 0}, DrawIconLamp},
    {"icon_flag", 128, 128, {0, 0, 0, 0}, DrawIconFlag},
    {"icon_bench", 128, 128, {0, 0, 0, 0}, DrawIconBench},
    {"icon_fountain", 128, 128, {0, 0, 0, 0}, DrawIconFountain},
    {"icon_boat", 128, 128, {0, 0, 0, 0}, DrawIconBoat},
    {"gift", 128, 128, {0, 0, 0, 0}, DrawGift},
    {"boost_speed", 128, 128, {0, 0, 0, 0}, DrawBoostSpeed},
    {"boost_power", 128, 128, {0, 0, 0, 0}, DrawBoostPower},
    {"boost_cash", 128, 128, {0, 0, 0, 0}, DrawBoostCash},
    {"play", 128, 128, {0, 0, 0, 0}, DrawPlay},
    {"clock", 128, 128, {0, 0, 0, 0}, DrawClock},
    {"hard_hat", 128, 128, {0, 0, 0, 0}, DrawHardHat},
    {"house_ad_bridge", 420, 560, {0, 0, 0, 0}, DrawHouseAdBridge},
};

}  // namespace

// A sprite refers to its page by index into pages, so the pages may move in memory while the
// vector grows.
struct SpriteLibrary::State {
    std::vector<Sprite> sprites;
    std::vector<SpriteAtlasPage> pages;
};

// Creates the library on first use but paints nothing; Find returns null until Build has been
// called.
SpriteLibrary& SpriteLibrary::Get() {
    static SpriteLibrary instance;
    return instance;
}

// Does nothing when the sprites exist already, so pointers handed out by Find survive a repeated
// call. After Clear it paints everything anew.
void SpriteLibrary::Build() {
    if (state) return;
    state = new State();

    // Tallest first, packed into shelves across the page.
    std::vector<const SpriteRecipe*> order;
    for (const SpriteRecipe& recipe : kRecipes) order.push_back(&recipe);
    // The stable sort keeps sprites of equal height in table order, so the layout is the same on
    // each run. Placing similar heights side by side wastes little of a shelf.
    std::stable_sort(order.begin(), order.end(), [](const SpriteRecipe* a, const SpriteRecipe* b) { return a->height > b->height; });

    // Traced with this table: the 420 × 560 picture goes to (4, 4), the 160 pixel shadow to (428,
    // 4), and three sprites of 128 follow at 592, 724 and 856. The next would need 988 + 128 + 4,
    // more than 1024, so it opens a shelf at 4 + 560 + 4 = 568.
    int shelfX = kSpritePadding;
    int shelfY = kSpritePadding;
    int shelfHeight = 0;
    const auto newPage = [&] {
        SpriteAtlasPage page;
        page.width = kPageSize;
        page.height = kPageSize;
        page.rgba.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
        // The renderer uploads a page again when its revision changes, so code that alters texels
        // later has to raise this number.
        page.revision = 1;
        state->pages.push_back(std::move(page));
        shelfX = shelfY = kSpritePadding;
        shelfHeight = 0;
    };
    newPage();

    for (const SpriteRecipe* recipe : order) {
        if (shelfX + recipe->width + kSpritePadding > kPageSize) {
            shelfX = kSpritePadding;
            shelfY += shelfHeight + kSpritePadding;
            shelfHeight = 0;
        }
        // Checked after the shelf wrap, because only then is shelfY final. The position is read
        // after this line, since newPage moves it back to the corner; a fresh page is not tested
        // again, hence the size limit at kPageSize.
        if (shelfY + recipe->height + kSpritePadding > kPageSize) newPage();
        const int x = shelfX;
        const int y = shelfY;
        shelfX += recipe->width + kSpritePadding;
        shelfHeight = std::max(shelfHeight, recipe->height);

        Canvas canvas(recipe->width, recipe->height);
        recipe->draw(canvas);

        // Taken only after a possible newPage, whose push_back can move the pages and would leave
        // an earlier reference dangling.
        SpriteAtlasPage& page = state->pages.back();
        const auto texel = [&](int px, int py) { return &page.rgba[(static_cast<size_t>(py) * kPageSize + px) * 4]; };
        for (int row = 0; row < canvas.height; ++row) {
            for (int column = 0; column < canvas.width; ++column) {
                const vec4 premultiplied = canvas.pixels[static_cast<size_t>(row) * canvas.width + column];
                const float alpha = std::clamp(premultiplied.a, 0.0f, 1.0f);
                // Undoes the premultiplication, because the page stores straight alpha: 0.3 at
                // alpha 0.5 becomes 0.6. Fully transparent pixels would divide by zero and become
                // zeros instead.
                const vec4 straight = alpha > 0.0f ? premultiplied * (1.0f / alpha) : vec4(0.0f);
                uint8_t* out = texel(x + column, y + row);
                // Adding 0.5 rounds to the nearest step where the cast alone would round down; the
                // clamp keeps the product within a byte.
                for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(std::clamp(straight[k], 0.0f, 1.0f) * 255.0f + 0.5f);
                out[3] = static_cast<uint8_t>(alpha * 255.0f + 0.5f);
            }
        }
        // Extrude the edges into the padding.
        for (int row = -kEdgeExtrusion; row < canvas.height + kEdgeExtrusion; ++row) {
            for (int column = -kEdgeExtrusion; column < canvas.width + kEdgeExtrusion; ++column) {
                if (row >= 0 && row < canvas.height && column >= 0 && column < canvas.width) continue;
                // Clamping picks the nearest texel of the sprite itself, so sides repeat their
                // outermost row or column and corners their corner texel. Those texels are already
                // written at this point, as the copy above is complete.
                const int sourceRow = std::clamp(row, 0, canvas.height - 1);
                const int sourceColumn = std::clamp(column, 0, canvas.width - 1);
                std::copy_n(texel(x + sourceColumn, y + sourceRow), 4, texel(x + column, y + row));
            }
        }

        Sprite sprite;
        sprite.name = recipe->name;
        sprite.page = static_cast<int>(state->pages.size()) - 1;
        // Row 0 of the canvas is the picture's top, so uvMin belongs to its top left corner and v
        // grows downwards. A sprite 420 wide at x = 4 spans u from 4 / 1024 to 424 / 1024, without
        // the extruded texels.
        sprite.uvMin = {static_cast<float>(x) / kPageSize, static_cast<float>(y) / kPageSize};
        sprite.uvMax = {static_cast<float>(x + recipe->width) / kPageSize, static_cast<float>(y + recipe->height) / kPageSize};
        sprite.size = {static_cast<float>(recipe->width), static_cast<float>(recipe->height)};
        sprite.border = recipe->border;
        state->sprites.push_back(std::move(sprite));
    }
    // Names() lists the sprites in the order of the table above.
    std::vector<Sprite> inTableOrder;
    // Matching by name relies on names being unique in the table: with two equal ones, the first
    // pass would move both sprites out and leave nothing for the second.
    for (const SpriteRecipe& recipe : kRecipes)
        for (Sprite& sprite : state->sprites)
            if (sprite.name == recipe.name) inTableOrder.push_back(std::move(sprite));
    state->sprites = std::move(inTableOrder);
}

// Invalidates the pointers from Find and the references from Page. Calling it twice is harmless,
// as deleting null does nothing, and Build may follow.
void SpriteLibrary::Clear() {
    delete state;
    state = nullptr;
}

// Compares names one after another, so callers that need a sprite often do better to keep the
// pointer, which stays valid until Clear.
const Sprite* SpriteLibrary::Find(std::string_view name) const {
    if (!state) return nullptr;
    for (const Sprite& sprite : state->sprites)
        if (sprite.name == name) return &sprite;
    return nullptr;
}

std::vector<std::string> SpriteLibrary::Names() const {
    std::vector<std::string> names;
    if (!state) return names;
    for (const Sprite& sprite : state->sprites) names.push_back(sprite.name);
    return names;
}

int SpriteLibrary::PageCount() const { return state ? static_cast<int>(state->pages.size()) : 0; }

const SpriteAtlasPage& SpriteLibrary::Page(int index) const {
    // Gives callers a valid reference even for a wrong index or before Build; it is shared and
    // lives until the program ends.
    static const SpriteAtlasPage empty;
    if (!state || index < 0 || index >= static_cast<int>(state->pages.size())) return empty;
    return state->pages[index];
}

}  // namespace bw
