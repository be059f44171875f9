#include "engine/ui/ui_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <glm/mat3x3.hpp>

#include "engine/core/log.h"
#include "engine/render/gl_shader.h"
#include "engine/render/presentation.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_raw_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_sprites.h"
#include "engine/ui/ui_text.h"

namespace bw {

namespace {

constexpr float kModeColor = 0.0f;
constexpr float kModeSprite = 1.0f;
constexpr float kModeGlyph = 2.0f;
constexpr float kModeRawPremultiplied = 3.0f;
constexpr float kModeRawStraight = 4.0f;

// aSource says where a pixel's texel comes from. Pages: (layer, 1) for sprites and glyphs,
// (0, 0) for plain colour. Raw pictures: (1 straight alpha | 0 premultiplied, 1), (0, 0) for
// plain colour.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aSource;

uniform vec2 uScreenSize;

out vec2 vUv;
out vec4 vColor;
flat out vec2 vSource;

void main() {
    vUv = aUv;
    vColor = aColor;
    vSource = aSource;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Both write premultiplied colour; the blend is (one, one minus source alpha). Each pixel takes
// exactly one texture sample, which plain colour weighs at nothing.
constexpr const char* kPagesFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec2 vSource;

uniform mediump sampler2DArray uPages;

layout(location = 0) out vec4 fragColor;

void main() {
    vec4 color = vColor * mix(vec4(1.0), texture(uPages, vec3(vUv, vSource.x)), vSource.y);
    fragColor = vec4(color.rgb * color.a, color.a);
}
)";

// Runs of plain colour (flat pieces of sprites included) big enough to pay for a draw of their
// own: no texture unit at all, so a software rasterizer does not fetch and filter texels that
// would be weighed at nothing.
constexpr const char* kPlainFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec2 vSource;

layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

// A run of plain triangles gets its own draw from this many pixels on (a few of the
// rasterizer's 64 × 64 tiles), and a frame at most this many such draws.
constexpr float kPlainRunPixels = 8192.0f;
constexpr int kMaxPlainRuns = 24;

constexpr const char* kRawFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec2 vSource;

uniform mediump sampler2D uRaw;

layout(location = 0) out vec4 fragColor;

void main() {
    vec4 texel = mix(vec4(1.0), texture(uRaw, vUv), vSource.y);
    // A picture of straight alpha is premultiplied here; a premultiplied one already is.
    vec3 rgb = texel.rgb * mix(1.0, texel.a, vSource.x);
    fragColor = vec4(rgb * vColor.rgb * vColor.a, texel.a * vColor.a);
}
)";

glm::vec2 Apply(const glm::mat3& matrix, glm::vec2 point) {
    const glm::vec3 result = matrix * glm::vec3(point, 1.0f);
    return {result.x, result.y};
}

// Texture coordinates of a sprite at a fraction of its picture (x right, y up). Pages hold
// pictures top row first, so the picture's top is the sprite's uvMin.y.
glm::vec2 SpriteUv(const Sprite* sprite, glm::vec2 fraction) {
    if (!sprite) {
        return fraction;
    }
    return {sprite->uvMin.x + (sprite->uvMax.x - sprite->uvMin.x) * fraction.x,
            sprite->uvMax.y + (sprite->uvMin.y - sprite->uvMax.y) * fraction.y};
}

// How a piece of a sprite page looks wherever a quad samples it (bilinear filtering included).
struct PieceLook {
    bool uniform = false;  // every texel the same: any part of the quad shows the same colour
    bool opaque = false;   // every texel fully opaque
};

// The looks of sprite pieces, worked out from the pages' pixels once and kept until a page
// changes. Only pieces that stay the same from frame to frame (whole sprites, nine-slice parts)
// are asked about, so the table stays small.
class PieceLooks {
public:
    PieceLook Of(int page, glm::vec2 uvA, glm::vec2 uvB) {
        const SpriteLibrary& sprites = SpriteLibrary::Get();
        if (page < 0 || page >= sprites.PageCount()) {
            return {};
        }
        const SpriteAtlasPage& atlas = sprites.Page(page);
        if (atlas.width <= 0 || atlas.height <= 0 ||
            atlas.rgba.size() < static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height) * 4) {
            return {};
        }
        if (revisions.size() != static_cast<size_t>(sprites.PageCount())) {
            revisions.assign(static_cast<size_t>(sprites.PageCount()), 0);
            looks.clear();
        }
        if (revisions[static_cast<size_t>(page)] != atlas.revision) {
            revisions[static_cast<size_t>(page)] = atlas.revision;
            looks.clear();
        }

        // The texels bilinear filtering reads for coordinates between uvA and uvB: the two
        // around each sample point, clamped to the page as the sampler clamps.
        const glm::vec2 size(static_cast<float>(atlas.width), static_cast<float>(atlas.height));
        const glm::vec2 low = glm::min(uvA, uvB) * size - 0.5f;
        const glm::vec2 high = glm::max(uvA, uvB) * size - 0.5f;
        const glm::ivec2 first = glm::clamp(glm::ivec2(glm::floor(low)), glm::ivec2(0), glm::ivec2(size) - 1);
        const glm::ivec2 last = glm::clamp(glm::ivec2(glm::floor(high)) + 1, glm::ivec2(0), glm::ivec2(size) - 1);
        const uint64_t key = (static_cast<uint64_t>(page) << 56) | (static_cast<uint64_t>(first.x) << 42) |
                             (static_cast<uint64_t>(first.y) << 28) | (static_cast<uint64_t>(last.x) << 14) |
                             static_cast<uint64_t>(last.y);
        const auto found = looks.find(key);
        if (found != looks.end()) {
            return found->second;
        }

        PieceLook look{true, true};
        const uint8_t* reference = &atlas.rgba[(static_cast<size_t>(first.y) * atlas.width + first.x) * 4];
        for (int y = first.y; y <= last.y && (look.uniform || look.opaque); ++y) {
            for (int x = first.x; x <= last.x; ++x) {
                const uint8_t* texel = &atlas.rgba[(static_cast<size_t>(y) * atlas.width + x) * 4];
                look.uniform = look.uniform && std::equal(texel, texel + 4, reference);
                look.opaque = look.opaque && texel[3] == 255;
            }
        }
        looks.emplace(key, look);
        return look;
    }

private:
    std::unordered_map<uint64_t, PieceLook> looks;
    std::vector<uint64_t> revisions;
};

// A run of vertices of the list that draws one shape, and what the pass that leaves out what
// is hidden needs to know of it.
struct Shape {
    int firstVertex = 0;
    int vertexCount = 0;
    int batch = 0;
    UiBounds rect;            // screen pixels; the bounding box of the vertices
    bool axisAligned = false;  // two triangles that fill rect exactly
    bool splittable = false;   // any part of it shows the same colours as the whole (plain or uniform)
    bool opaque = false;       // every pixel it covers ends up fully opaque
};

// Builds the triangles of one canvas into a draw list.
class ListBuilder {
public:
    ListBuilder(UiDrawList& list, std::vector<Shape>& shapes, PieceLooks& looks, const UiCanvas& canvas,
                glm::ivec2 drawableSize)
        : list(list), shapes(shapes), looks(looks), canvas(canvas), scale(canvas.ScaleFactor()), drawableSize(drawableSize) {}

    void Node(const UiNode& node) {
        matrix = node.rect->LocalToCanvas();
        bounds = node.rect->LocalBounds();
        clip = node.clip;
        if (node.rawImage) RawImage(node, *node.rawImage);
        if (node.image) Image(node, *node.image);
        if (node.text) Text(node, *node.text);
    }

private:
    struct Corner {
        glm::vec2 local;
        glm::vec2 uv;
    };

    // Picks the batch for the next triangles, starting a new one when the clip changes or the
    // texture they need is not the batch's: pages and a raw picture never share one, plain
    // colour goes with either. page is the sprite or glyph page of what follows, -1 for none.
    void UseBatch(int page, unsigned int rawTexture) {
        currentPage = page;
        const bool usesPages = page >= 0;
        const bool clipped = clip >= 0;
        const glm::ivec4 clipRect = clipped ? ClipRect() : glm::ivec4(0);
        if (!list.batches.empty()) {
            UiBatch& last = list.batches.back();
            const bool texturesFit = rawTexture == 0 ? !usesPages || last.rawTexture == 0
                                                     : !last.usesPages && (last.rawTexture == 0 || last.rawTexture == rawTexture);
            if (texturesFit && last.clipped == clipped && (!clipped || last.clip == clipRect)) {
                last.usesPages = last.usesPages || usesPages;
                if (rawTexture != 0) last.rawTexture = rawTexture;
                return;
            }
        }
        UiBatch batch;
        batch.usesPages = usesPages;
        batch.rawTexture = rawTexture;
        batch.clipped = clipped;
        batch.clip = clipRect;
        batch.firstVertex = static_cast<int>(list.vertices.size());
        list.batches.push_back(batch);
    }

    glm::ivec4 ClipRect() const {
        const UiBounds& area = canvas.Clips()[static_cast<size_t>(clip)];
        const glm::ivec2 low(static_cast<int>(std::floor(area.min.x)), static_cast<int>(std::floor(area.min.y)));
        const glm::ivec2 high(static_cast<int>(std::ceil(area.max.x)), static_cast<int>(std::ceil(area.max.y)));
        return {low.x, low.y, std::max(high.x - low.x, 0), std::max(high.y - low.y, 0)};
    }

    void Vertex(const Corner& corner, const glm::vec4& color, float mode, bool flat = false) {
        list.vertices.push_back(UiVertex{Apply(matrix, corner.local) * scale, corner.uv, color, mode, currentPage, flat});
        list.batches.back().vertexCount += 1;
    }

    void Triangle(const Corner& a, const Corner& b, const Corner& c, const glm::vec4& color, float mode,
                  bool flat = false) {
        Vertex(a, color, mode, flat);
        Vertex(b, color, mode, flat);
        Vertex(c, color, mode, flat);
    }

    // Notes the vertices from firstVertex on as one shape.
    void NoteShape(int firstVertex, bool quad, bool splittable, bool opaque) {
        Shape shape;
        shape.firstVertex = firstVertex;
        shape.vertexCount = static_cast<int>(list.vertices.size()) - firstVertex;
        shape.batch = static_cast<int>(list.batches.size()) - 1;
        shape.rect = {glm::vec2(1e30f), glm::vec2(-1e30f)};
        for (int i = firstVertex; i < firstVertex + shape.vertexCount; ++i) {
            shape.rect.min = glm::min(shape.rect.min, list.vertices[static_cast<size_t>(i)].position);
            shape.rect.max = glm::max(shape.rect.max, list.vertices[static_cast<size_t>(i)].position);
        }
        if (quad) {
            // Corners in the order Quad emits them: lower left, lower right, upper right, upper left.
            const glm::vec2 a = list.vertices[static_cast<size_t>(firstVertex)].position;
            const glm::vec2 b = list.vertices[static_cast<size_t>(firstVertex + 1)].position;
            const glm::vec2 c = list.vertices[static_cast<size_t>(firstVertex + 2)].position;
            const glm::vec2 d = list.vertices[static_cast<size_t>(firstVertex + 5)].position;
            shape.axisAligned = (a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x) ||
                                (a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y);
        }
        shape.splittable = shape.axisAligned && splittable;
        shape.opaque = shape.axisAligned && opaque;
        shapes.push_back(shape);
    }

    // An axis-aligned quad of local space with the texture coordinates at its corners. look
    // tells how the sprite page looks under it (sprite quads only).
    void Quad(glm::vec2 min, glm::vec2 max, glm::vec2 uvLowerLeft, glm::vec2 uvUpperRight, const glm::vec4& color,
              float mode, PieceLook look = {}) {
        if (max.x <= min.x || max.y <= min.y) {
            return;
        }
        const int first = static_cast<int>(list.vertices.size());
        const Corner lowerLeft{min, uvLowerLeft};
        const Corner lowerRight{{max.x, min.y}, {uvUpperRight.x, uvLowerLeft.y}};
        const Corner upperRight{max, uvUpperRight};
        const Corner upperLeft{{min.x, max.y}, {uvLowerLeft.x, uvUpperRight.y}};
        const bool plain = mode == kModeColor;
        const bool sprite = mode == kModeSprite;
        Triangle(lowerLeft, lowerRight, upperRight, color, mode, sprite && look.uniform);
        Triangle(lowerLeft, upperRight, upperLeft, color, mode, sprite && look.uniform);
        NoteShape(first, true, plain || (sprite && look.uniform), color.a >= 1.0f && (plain || (sprite && look.opaque)));
    }

    // A part of the picture: local rectangle [min, max] showing picture fractions [fromFraction, toFraction].
    // Fixed parts (whole pictures, nine-slice parts) are looked at, so what they hide can be left out.
    void SpriteQuad(const Sprite* sprite, glm::vec2 min, glm::vec2 max, glm::vec2 fromFraction, glm::vec2 toFraction,
                    const glm::vec4& color, float mode, bool fixedPart = false) {
        const glm::vec2 uvA = SpriteUv(sprite, fromFraction);
        const glm::vec2 uvB = SpriteUv(sprite, toFraction);
        const PieceLook look = sprite && fixedPart ? looks.Of(sprite->page, uvA, uvB) : PieceLook{};
        Quad(min, max, uvA, uvB, color, mode, look);
    }

    static glm::vec4 TintOf(const UiNode& node, const UiImage& image) {
        if (!node.button || node.button->Graphic() != &image) {
            return glm::vec4(1.0f);
        }
        if (!node.interactable || !node.button->interactable) return node.button->disabledColor;
        if (node.button->IsPressed()) return node.button->pressedColor;
        return node.button->normalColor;
    }

    void Image(const UiNode& node, const UiImage& image) {
        glm::vec4 color = image.color * TintOf(node, image);
        color.a *= node.alpha;
        if (color.a <= 0.0f) {
            return;
        }
        const Sprite* sprite = image.ResolvedSprite();
        const float mode = sprite ? kModeSprite : kModeColor;
        UseBatch(sprite ? sprite->page : -1, 0);
        list.elements += 1;

        glm::vec2 min = bounds.min;
        glm::vec2 max = bounds.max;
        if (image.preserveAspect && sprite && sprite->size.x > 0.0f && sprite->size.y > 0.0f) {
            const glm::vec2 size = max - min;
            const float fit = std::min(size.x / sprite->size.x, size.y / sprite->size.y);
            const glm::vec2 shown = sprite->size * fit;
            min += (size - shown) * 0.5f;
            max = min + shown;
        }

        switch (image.imageType) {
            case UiImageType::Simple:
                SpriteQuad(sprite, min, max, {0, 0}, {1, 1}, color, mode, true);
                break;
            case UiImageType::Sliced:
                Sliced(sprite, image.borderScale, min, max, color, mode);
                break;
            case UiImageType::Filled:
                Filled(sprite, image, min, max, color, mode);
                break;
        }
    }

    void Sliced(const Sprite* sprite, float borderScale, glm::vec2 min, glm::vec2 max, const glm::vec4& color,
                float mode) {
        if (!sprite || sprite->border == glm::vec4(0.0f) || sprite->size.x <= 0.0f || sprite->size.y <= 0.0f) {
            SpriteQuad(sprite, min, max, {0, 0}, {1, 1}, color, mode, true);
            return;
        }
        // Borders in local units (left, bottom, right, top), shrunk together when the rect is smaller.
        glm::vec4 border = sprite->border * borderScale;
        const glm::vec2 size = max - min;
        const float fitX = border.x + border.z > size.x ? size.x / (border.x + border.z) : 1.0f;
        const float fitY = border.y + border.w > size.y ? size.y / (border.y + border.w) : 1.0f;
        border.x *= fitX;
        border.z *= fitX;
        border.y *= fitY;
        border.w *= fitY;
        const std::array<float, 4> xs{min.x, min.x + border.x, max.x - border.z, max.x};
        const std::array<float, 4> ys{min.y, min.y + border.y, max.y - border.w, max.y};
        const std::array<float, 4> us{0.0f, sprite->border.x / sprite->size.x, 1.0f - sprite->border.z / sprite->size.x,
                                      1.0f};
        const std::array<float, 4> vs{0.0f, sprite->border.y / sprite->size.y, 1.0f - sprite->border.w / sprite->size.y,
                                      1.0f};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                SpriteQuad(sprite, {xs[column], ys[row]}, {xs[column + 1], ys[row + 1]}, {us[column], vs[row]},
                           {us[column + 1], vs[row + 1]}, color, mode, true);
            }
        }
    }

    void Filled(const Sprite* sprite, const UiImage& image, glm::vec2 min, glm::vec2 max, const glm::vec4& color,
                float mode) {
        const float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
        if (amount <= 0.0f) {
            return;
        }
        const glm::vec2 size = max - min;
        if (image.fillMethod == UiFillMethod::Horizontal || image.fillMethod == UiFillMethod::Vertical) {
            const int axis = image.fillMethod == UiFillMethod::Horizontal ? 0 : 1;
            glm::vec2 from(0.0f);
            glm::vec2 to(1.0f);
            if (image.fillOrigin == 0) {
                to[axis] = amount;
            } else {
                from[axis] = 1.0f - amount;
            }
            SpriteQuad(sprite, min + size * from, min + size * to, from, to, color, mode);
            return;
        }
        Radial(sprite, image, min, size, amount, color, mode);
    }

    // A pie of the rect around its centre: triangles from the centre to points on the edge.
    // Angles are measured as if the rect were square (the picture's own space), so corners sit
    // at odd multiples of 45 degrees whatever the rect's shape.
    void Radial(const Sprite* sprite, const UiImage& image, glm::vec2 min, glm::vec2 size, float amount,
                const glm::vec4& color, float mode) {
        constexpr float kPi = 3.14159265358979f;
        constexpr float kEighth = kPi / 4.0f;
        const std::array<float, 4> originAngles{-kPi / 2, 0.0f, kPi / 2, kPi};  // bottom, right, top, left
        const float start = originAngles[static_cast<size_t>(std::clamp(image.fillOrigin, 0, 3))];
        const float direction = image.fillClockwise ? -1.0f : 1.0f;
        const float sweep = amount * 2.0f * kPi;

        auto edgePoint = [&](float angle) {
            const glm::vec2 ray(std::cos(angle), std::sin(angle));
            const float reach = 1.0f / std::max(std::abs(ray.x), std::abs(ray.y));
            const glm::vec2 fraction = (ray * reach + 1.0f) * 0.5f;  // 0..1 across the rect
            return Corner{min + fraction * size, SpriteUv(sprite, fraction)};
        };

        // The edge points: the start, every corner the sweep passes (the first one lies within
        // a quarter turn of any origin), the end.
        std::array<float, 7> angles{};
        size_t count = 0;
        angles[count++] = 0.0f;
        for (float corner = kEighth; corner < sweep && count < angles.size() - 1; corner += 2.0f * kEighth) {
            angles[count++] = corner;
        }
        angles[count++] = sweep;

        const Corner middle{min + size * 0.5f, SpriteUv(sprite, {0.5f, 0.5f})};
        for (size_t i = 0; i + 1 < count; ++i) {
            const int first = static_cast<int>(list.vertices.size());
            Triangle(middle, edgePoint(start + direction * angles[i]), edgePoint(start + direction * angles[i + 1]),
                     color, mode);
            NoteShape(first, false, false, false);
        }
    }

    void Text(const UiNode& node, UiText& text) {
        if (text.text.empty()) {
            return;
        }
        const TextLayout& layout = text.LayoutFor(bounds.Size(), scale);
        if (layout.glyphs.empty()) {
            return;
        }
        list.elements += 1;
        for (const TextGlyph& glyph : layout.glyphs) {
            glm::vec4 color = glyph.color;
            color.a *= node.alpha;
            if (color.a <= 0.0f) {
                continue;
            }
            UseBatch(glyph.page, 0);
            // Glyph pictures are stored top row first: the quad's top takes uvMin.y.
            Quad(bounds.min + glyph.min, bounds.min + glyph.max, {glyph.uvMin.x, glyph.uvMax.y},
                 {glyph.uvMax.x, glyph.uvMin.y}, color, kModeGlyph);
        }
    }

    void RawImage(const UiNode& node, const UiRawImage& raw) {
        if (!raw.texture) {
            return;
        }
        glm::vec4 color = raw.color;
        color.a *= node.alpha;
        if (color.a <= 0.0f) {
            return;
        }
        if (ShowsInPlace(raw, color)) {
            raw.texture->showInPlace = true;
            return;
        }
        raw.texture->sampled = true;
        // Only the part of the texture that holds anything (most frames the particles cover a
        // small share of the screen). Along each axis, t runs over the picture (0..1) and the
        // texture coordinate is uvMin + t * uvSize, so flipped pictures clip the same way. A
        // candidate for drawing in place is drawn into only after this, so its part is not
        // known yet: the whole of it.
        const bool drawnLater = raw.texture->inPlaceCandidate;
        if (raw.texture->colorTexture == 0 || (!drawnLater && !raw.texture->HasContent())) {
            return;
        }
        const glm::vec2 uvMin(raw.uvRect.x, raw.uvRect.y);
        const glm::vec2 uvSize(raw.uvRect.z, raw.uvRect.w);
        const glm::vec4 content = drawnLater ? glm::vec4(0.0f, 0.0f, 1.0f, 1.0f) : raw.texture->contentRect;
        glm::vec2 from(0.0f);
        glm::vec2 to(1.0f);
        for (int axis = 0; axis < 2; ++axis) {
            if (uvSize[axis] == 0.0f) {
                continue;
            }
            float t0 = (content[axis] - uvMin[axis]) / uvSize[axis];
            float t1 = (content[axis + 2] - uvMin[axis]) / uvSize[axis];
            if (t0 > t1) std::swap(t0, t1);
            from[axis] = std::max(t0, 0.0f);
            to[axis] = std::min(t1, 1.0f);
        }
        if (to.x <= from.x || to.y <= from.y) {
            return;
        }
        const glm::vec2 extent = bounds.max - bounds.min;
        list.elements += 1;
        UseBatch(-1, raw.texture->colorTexture);
        Quad(bounds.min + from * extent, bounds.min + to * extent, uvMin + from * uvSize, uvMin + to * uvSize, color,
             raw.premultipliedAlpha ? kModeRawPremultiplied : kModeRawStraight);
    }

    // Whether the picture's camera may draw straight onto the screen instead (see
    // RenderTexture): the whole texture, premultiplied and untinted, over the whole screen one
    // texel to a pixel, unclipped, with nothing drawn before it.
    bool ShowsInPlace(const UiRawImage& raw, const glm::vec4& color) const {
        const RenderTexture& texture = *raw.texture;
        if (!texture.inPlaceCandidate || !raw.premultipliedAlpha || color != glm::vec4(1.0f) || clip >= 0 ||
            !list.vertices.empty() || raw.uvRect != glm::vec4(0.0f, 0.0f, 1.0f, 1.0f) ||
            texture.Width() != drawableSize.x || texture.Height() != drawableSize.y) {
            return false;
        }
        const glm::vec2 screen(drawableSize);
        const glm::vec2 corners[4] = {Apply(matrix, bounds.min) * scale, Apply(matrix, {bounds.max.x, bounds.min.y}) * scale,
                                      Apply(matrix, bounds.max) * scale, Apply(matrix, {bounds.min.x, bounds.max.y}) * scale};
        const glm::vec2 expected[4] = {{0.0f, 0.0f}, {screen.x, 0.0f}, screen, {0.0f, screen.y}};
        constexpr float kPixelSlack = 1e-3f;
        for (int i = 0; i < 4; ++i) {
            if (glm::any(glm::greaterThan(glm::abs(corners[i] - expected[i]), glm::vec2(kPixelSlack)))) {
                return false;
            }
        }
        return true;
    }

    UiDrawList& list;
    std::vector<Shape>& shapes;
    PieceLooks& looks;
    const UiCanvas& canvas;
    float scale;
    glm::ivec2 drawableSize;
    glm::mat3 matrix{1.0f};
    UiBounds bounds;
    int clip = -1;
    int currentPage = -1;
};

// The parts of rect outside cover, appended to out (at most four). False when they do not
// overlap (rect is appended as it is).
bool Subtract(const UiBounds& rect, const UiBounds& cover, std::vector<UiBounds>& out) {
    const bool apart = cover.min.x >= rect.max.x || cover.max.x <= rect.min.x || cover.min.y >= rect.max.y ||
                       cover.max.y <= rect.min.y;
    if (apart) {
        out.push_back(rect);
        return false;
    }
    const float bottom = std::max(rect.min.y, cover.min.y);
    const float top = std::min(rect.max.y, cover.max.y);
    if (rect.min.y < cover.min.y) out.push_back({rect.min, {rect.max.x, cover.min.y}});
    if (cover.max.y < rect.max.y) out.push_back({{rect.min.x, cover.max.y}, rect.max});
    if (rect.min.x < cover.min.x) out.push_back({{rect.min.x, bottom}, {cover.min.x, top}});
    if (cover.max.x < rect.max.x) out.push_back({{cover.max.x, bottom}, {rect.max.x, top}});
    return true;
}

// Leaves out what opaque shapes drawn later hide. Going from the last shape to the first, each
// opaque one adds its rect (within its clip) to the covers; a shape wholly under the covers is
// dropped, and a plain or uniform quad partly under them keeps only the parts that show, cut
// along the covers' edges. Pixels under a cover end up the cover's own whatever was drawn
// before it, and a cut follows the same edges the cover's own triangles have, so the picture
// stays exactly the same.
class HiddenParts {
public:
    void LeaveOut(UiDrawList& list, const std::vector<Shape>& shapes) {
        constexpr size_t kMaxCovers = 64;
        constexpr size_t kMaxPieces = 8;
        covers.clear();
        fates.assign(shapes.size(), Fate{});
        pieces.clear();
        bool anyHidden = false;
        for (size_t i = shapes.size(); i-- > 0;) {
            const Shape& shape = shapes[i];
            visible.assign(1, shape.rect);
            bool overlapped = false;
            for (const UiBounds& cover : covers) {
                cut.clear();
                for (const UiBounds& part : visible) {
                    overlapped = Subtract(part, cover, cut) || overlapped;
                }
                visible.swap(cut);
                if (visible.empty() || visible.size() > kMaxPieces) {
                    break;
                }
            }
            Fate& fate = fates[i];
            if (visible.empty()) {
                fate.gone = true;
                anyHidden = true;
            } else if (overlapped && shape.splittable && visible.size() <= kMaxPieces) {
                fate.firstPiece = static_cast<int>(pieces.size());
                fate.pieceCount = static_cast<int>(visible.size());
                pieces.insert(pieces.end(), visible.begin(), visible.end());
                anyHidden = true;
            }
            if (shape.opaque && covers.size() < kMaxCovers) {
                UiBounds area = shape.rect;
                const UiBatch& batch = list.batches[static_cast<size_t>(shape.batch)];
                if (batch.clipped) {
                    area.min = glm::max(area.min, glm::vec2(batch.clip.x, batch.clip.y));
                    area.max = glm::min(area.max, glm::vec2(batch.clip.x + batch.clip.z, batch.clip.y + batch.clip.w));
                }
                if (area.max.x > area.min.x && area.max.y > area.min.y) {
                    covers.push_back(area);
                }
            }
        }
        if (anyHidden) {
            Rebuild(list, shapes);
        }
    }

private:
    struct Fate {
        bool gone = false;
        int firstPiece = 0;
        int pieceCount = 0;  // 0: the shape as it is
    };

    void Rebuild(UiDrawList& list, const std::vector<Shape>& shapes) {
        vertices.clear();
        for (UiBatch& batch : list.batches) {
            batch.vertexCount = 0;
        }
        for (size_t i = 0; i < shapes.size(); ++i) {
            const Shape& shape = shapes[i];
            const Fate& fate = fates[i];
            if (fate.gone) {
                continue;
            }
            UiBatch& batch = list.batches[static_cast<size_t>(shape.batch)];
            if (batch.vertexCount == 0) {
                batch.firstVertex = static_cast<int>(vertices.size());
            }
            const auto first = list.vertices.begin() + shape.firstVertex;
            if (fate.pieceCount == 0) {
                vertices.insert(vertices.end(), first, first + shape.vertexCount);
                batch.vertexCount += shape.vertexCount;
                continue;
            }
            // Every part of a plain or uniform quad looks the same: the pieces sample its middle.
            UiVertex like = *first;
            glm::vec2 uvLow(1e30f);
            glm::vec2 uvHigh(-1e30f);
            for (auto v = first; v != first + shape.vertexCount; ++v) {
                uvLow = glm::min(uvLow, v->uv);
                uvHigh = glm::max(uvHigh, v->uv);
            }
            like.uv = (uvLow + uvHigh) * 0.5f;
            for (int p = fate.firstPiece; p < fate.firstPiece + fate.pieceCount; ++p) {
                const UiBounds& piece = pieces[static_cast<size_t>(p)];
                const glm::vec2 corners[4] = {piece.min, {piece.max.x, piece.min.y}, piece.max, {piece.min.x, piece.max.y}};
                for (int corner : {0, 1, 2, 0, 2, 3}) {
                    like.position = corners[corner];
                    vertices.push_back(like);
                }
                batch.vertexCount += 6;
            }
        }
        list.vertices.swap(vertices);
        list.batches.erase(std::remove_if(list.batches.begin(), list.batches.end(),
                                          [](const UiBatch& batch) { return batch.vertexCount == 0; }),
                           list.batches.end());
    }

    std::vector<UiBounds> covers;
    std::vector<UiBounds> visible;
    std::vector<UiBounds> cut;
    std::vector<UiBounds> pieces;
    std::vector<Fate> fates;
    std::vector<UiVertex> vertices;
};

// What a layer of the page array holds: a sprite page or a glyph page at a revision.
struct LayerContent {
    bool glyphs = false;
    int page = -1;  // -1: nothing uploaded
    uint64_t revision = 0;
    bool operator==(const LayerContent&) const = default;
};

// A vertex as the GPU gets it.
struct GpuVertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec2 source;  // see kVertexShader
};

// One draw call: a range of a batch's vertices and the program it takes.
struct GpuDraw {
    int batch = 0;
    int firstVertex = 0;
    int vertexCount = 0;
    bool plain = false;   // nothing in it samples a texture
    bool opaque = false;  // plain and every vertex fully opaque: blending would give the source as it is
};

float TriangleArea(const GpuVertex* v) {
    const glm::vec2 a = v[1].position - v[0].position;
    const glm::vec2 b = v[2].position - v[0].position;
    return std::abs(a.x * b.y - a.y * b.x) * 0.5f;
}

// The colour of a flat sprite piece: any texel under it (they are all alike), straight alpha.
glm::vec4 FlatTexel(const UiVertex& vertex) {
    const SpriteLibrary& sprites = SpriteLibrary::Get();
    if (vertex.page < 0 || vertex.page >= sprites.PageCount()) {
        return glm::vec4(1.0f);
    }
    const SpriteAtlasPage& page = sprites.Page(vertex.page);
    if (page.width <= 0 || page.height <= 0 ||
        page.rgba.size() < static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 4) {
        return glm::vec4(1.0f);
    }
    const int x = std::clamp(static_cast<int>(std::floor(vertex.uv.x * static_cast<float>(page.width))), 0, page.width - 1);
    const int y = std::clamp(static_cast<int>(std::floor(vertex.uv.y * static_cast<float>(page.height))), 0, page.height - 1);
    const uint8_t* texel = &page.rgba[(static_cast<size_t>(y) * static_cast<size_t>(page.width) + static_cast<size_t>(x)) * 4];
    return glm::vec4(texel[0], texel[1], texel[2], texel[3]) / 255.0f;
}

}  // namespace

void UiDrawList::Clear() {
    vertices.clear();
    batches.clear();
    elements = 0;
}

// The GL objects, made in one context.
struct UiRenderer::Gl {
    void* context = nullptr;
    GlProgram pagesProgram;
    GLint pagesScreenSize = -1;
    GlProgram rawProgram;
    GLint rawScreenSize = -1;
    GlProgram plainProgram;
    GLint plainScreenSize = -1;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    size_t bufferBytes = 0;

    // Sprite pages in the first layers, glyph pages after them.
    GLuint pages = 0;
    glm::ivec2 layerSize{0};
    std::vector<LayerContent> layers;  // one for each layer made
    std::vector<glm::vec2> uvScales;   // a page's share of its layer, for this frame's pages
    int spriteLayers = 0;

    std::vector<GpuVertex> vertices;
    std::vector<GpuDraw> draws;
    std::vector<uint8_t> expanded;  // a glyph page as RGBA, on its way to its layer
};

UiRenderer& UiRenderer::Get() {
    static UiRenderer renderer;
    return renderer;
}

void UiRenderer::Install() {
    Presentation::SetInterfaceDrawer({[](glm::ivec2 drawableSize) { UiRenderer::Get().Prepare(drawableSize); },
                                      [](glm::ivec2 drawableSize) { UiRenderer::Get().Draw(drawableSize); }});
}

// What building a draw list keeps from frame to frame.
struct UiRenderer::Building {
    std::vector<Shape> shapes;
    PieceLooks looks;
    HiddenParts hidden;
};

void UiRenderer::BuildDrawList(glm::ivec2 drawableSize) {
    if (!building) {
        building = new Building();  // kept with the renderer, for the whole program
    }
    list.Clear();
    building->shapes.clear();
    UiCanvas::NoteDrawableSize(drawableSize);
    for (UiCanvas* canvas : UiCanvas::All()) {
        canvas->Layout();
        ListBuilder builder(list, building->shapes, building->looks, *canvas, drawableSize);
        for (const UiNode& node : canvas->Nodes()) {
            builder.Node(node);
        }
    }
    building->hidden.LeaveOut(list, building->shapes);
}

bool UiRenderer::EnsureGl() {
    void* context = SDL_GL_GetCurrentContext();
    if (!context) {
        return false;
    }
    if (gl && gl->context != context) {
        // The context the objects lived in is gone with them.
        gl->pagesProgram.Abandon();
        gl->rawProgram.Abandon();
        gl->plainProgram.Abandon();
        delete gl;
        gl = nullptr;
        failed = false;
    }
    if (gl) {
        return true;
    }
    if (failed) {
        return false;
    }

    auto made = std::make_unique<Gl>();
    std::string error;
    if (!made->pagesProgram.Build(kVertexShader, kPagesFragmentShader, &error) ||
        !made->rawProgram.Build(kVertexShader, kRawFragmentShader, &error) ||
        !made->plainProgram.Build(kVertexShader, kPlainFragmentShader, &error)) {
        Log::Errorf("interface renderer: {}", error);
        failed = true;
        return false;
    }
    gl = made.release();
    gl->context = context;
    gl->pagesScreenSize = gl->pagesProgram.Uniform("uScreenSize");
    gl->pagesProgram.Use();
    glUniform1i(gl->pagesProgram.Uniform("uPages"), 0);
    gl->rawScreenSize = gl->rawProgram.Uniform("uScreenSize");
    gl->rawProgram.Use();
    glUniform1i(gl->rawProgram.Uniform("uRaw"), 1);
    gl->plainScreenSize = gl->plainProgram.Uniform("uScreenSize");

    glGenVertexArrays(1, &gl->vertexArray);
    glGenBuffers(1, &gl->vertexBuffer);
    glBindVertexArray(gl->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gl->vertexBuffer);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, source)));
    glBindVertexArray(0);
    glGenTextures(1, &gl->pages);
    return true;
}

void UiRenderer::UploadPages() {
    const SpriteLibrary& sprites = SpriteLibrary::Get();
    const FontSystem& fonts = FontSystem::Get();
    const int spritePages = sprites.PageCount();
    const int glyphPages = fonts.PageCount();

    // One layer a page (at least one, so the array exists), as large as the largest page.
    glm::ivec2 size(1);
    for (int page = 0; page < spritePages; ++page) {
        size = glm::max(size, glm::ivec2(sprites.Page(page).width, sprites.Page(page).height));
    }
    for (int page = 0; page < glyphPages; ++page) {
        size = glm::max(size, glm::ivec2(fonts.Page(page).width, fonts.Page(page).height));
    }
    const int needed = std::max(spritePages + glyphPages, 1);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, gl->pages);
    if (static_cast<int>(gl->layers.size()) < needed || gl->layerSize != size) {
        // Room for a few more glyph pages before the array is made again.
        const int layers = needed + 2;
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size.x, size.y, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl->layers.assign(static_cast<size_t>(layers), LayerContent{});
        gl->layerSize = size;
    }
    gl->spriteLayers = spritePages;
    gl->uvScales.assign(static_cast<size_t>(spritePages + glyphPages), glm::vec2(1.0f));

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int layer = 0; layer < spritePages + glyphPages; ++layer) {
        const bool glyphs = layer >= spritePages;
        const int page = glyphs ? layer - spritePages : layer;
        const SpriteAtlasPage* spritePage = glyphs ? nullptr : &sprites.Page(page);
        const GlyphAtlasPage* glyphPage = glyphs ? &fonts.Page(page) : nullptr;
        const glm::ivec2 pageSize = glyphs ? glm::ivec2(glyphPage->width, glyphPage->height)
                                           : glm::ivec2(spritePage->width, spritePage->height);
        const size_t texels = static_cast<size_t>(std::max(pageSize.x, 0)) * static_cast<size_t>(std::max(pageSize.y, 0));
        const bool filled = glyphs ? glyphPage->coverage.size() >= texels : spritePage->rgba.size() >= texels * 4;
        if (texels == 0 || !filled) {
            continue;
        }
        gl->uvScales[static_cast<size_t>(layer)] = glm::vec2(pageSize) / glm::vec2(size);

        const LayerContent content{glyphs, page, glyphs ? glyphPage->revision : spritePage->revision};
        LayerContent& held = gl->layers[static_cast<size_t>(layer)];
        if (held == content) {
            continue;
        }
        const uint8_t* rgba = glyphs ? nullptr : spritePage->rgba.data();
        if (glyphs) {
            // Coverage becomes the alpha of white: a glyph then tints like a sprite.
            gl->expanded.resize(texels * 4);
            for (size_t i = 0; i < texels; ++i) {
                uint8_t* texel = &gl->expanded[i * 4];
                texel[0] = texel[1] = texel[2] = 255;
                texel[3] = glyphPage->coverage[i];
            }
            rgba = gl->expanded.data();
        }
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, pageSize.x, pageSize.y, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        held = content;
    }
}

void UiRenderer::UploadVertices() {
    gl->vertices.resize(list.vertices.size());
    const int layerCount = static_cast<int>(gl->uvScales.size());
    for (size_t i = 0; i < list.vertices.size(); ++i) {
        const UiVertex& vertex = list.vertices[i];
        GpuVertex& out = gl->vertices[i];
        out.position = vertex.position;
        out.uv = vertex.uv;
        out.color = vertex.color;
        const int layer = vertex.page < 0              ? -1
                          : vertex.mode == kModeSprite ? vertex.page
                          : vertex.mode == kModeGlyph  ? gl->spriteLayers + vertex.page
                                                       : -1;
        if (vertex.flat && vertex.mode == kModeSprite) {
            out.color *= FlatTexel(vertex);
            out.source = {0.0f, 0.0f};
        } else if (layer >= 0 && layer < layerCount) {
            out.uv *= gl->uvScales[static_cast<size_t>(layer)];
            out.source = {static_cast<float>(layer), 1.0f};
        } else if (vertex.mode == kModeRawPremultiplied || vertex.mode == kModeRawStraight) {
            out.source = {vertex.mode == kModeRawStraight ? 1.0f : 0.0f, 1.0f};
        } else {
            out.source = {0.0f, 0.0f};  // plain colour, or a page that is not there: no texel
        }
    }

    SplitIntoDraws();

    // Fresh storage each frame, so the driver need not wait for a frame still drawing from it.
    glBindBuffer(GL_ARRAY_BUFFER, gl->vertexBuffer);
    const size_t bytes = gl->vertices.size() * sizeof(GpuVertex);
    gl->bufferBytes = std::max(bytes, gl->bufferBytes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl->bufferBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), gl->vertices.data());
}

void UiRenderer::SplitIntoDraws() {
    // Each batch in runs of triangles that sample a texture and triangles that do not; a run of
    // the second kind large enough (and while the frame has draws to spare) is drawn with the
    // plain program, the rest with the batch's own.
    std::vector<GpuDraw>& draws = gl->draws;
    draws.clear();
    int plainRuns = 0;
    for (size_t b = 0; b < list.batches.size(); ++b) {
        const UiBatch& batch = list.batches[b];
        const int end = batch.firstVertex + batch.vertexCount;
        const auto add = [&](int first, int count, bool plain) {
            if (count <= 0) {
                return;
            }
            if (!draws.empty()) {
                GpuDraw& last = draws.back();
                if (last.batch == static_cast<int>(b) && last.plain == plain && last.firstVertex + last.vertexCount == first) {
                    last.vertexCount += count;
                    return;
                }
            }
            draws.push_back({static_cast<int>(b), first, count, plain, plain});
        };
        if (batch.rawTexture != 0) {
            add(batch.firstVertex, batch.vertexCount, false);
            continue;
        }
        int first = batch.firstVertex;
        while (first < end) {
            const bool plain = gl->vertices[static_cast<size_t>(first)].source.y == 0.0f;
            int last = first;
            float area = 0.0f;
            while (last + 3 <= end && (gl->vertices[static_cast<size_t>(last)].source.y == 0.0f) == plain) {
                area += TriangleArea(&gl->vertices[static_cast<size_t>(last)]);
                last += 3;
            }
            last = std::max(last, std::min(first + 3, end));
            const bool ownDraw = plain && (!batch.usesPages || (area >= kPlainRunPixels && plainRuns < kMaxPlainRuns));
            if (ownDraw && batch.usesPages) ++plainRuns;
            add(first, last - first, ownDraw);
            first = last;
        }
    }
    for (GpuDraw& draw : draws) {
        for (int i = draw.firstVertex; i < draw.firstVertex + draw.vertexCount && draw.opaque; ++i) {
            draw.opaque = gl->vertices[static_cast<size_t>(i)].color.a >= 1.0f;
        }
    }
}

bool UiRenderer::Prepare(glm::ivec2 drawableSize) {
    prepared = false;
    BuildDrawList(drawableSize);
    if (!list.vertices.empty()) {
        if (!EnsureGl()) {
            return false;
        }
        UploadPages();
        glBindVertexArray(gl->vertexArray);
        UploadVertices();
        glBindVertexArray(0);
    }
    prepared = true;
    preparedSize = drawableSize;
    return true;
}

bool UiRenderer::Draw(glm::ivec2 drawableSize) {
    drawCalls = 0;
    const bool ready = (prepared && preparedSize == drawableSize) || Prepare(drawableSize);
    if (!ready) {
        return false;
    }
    prepared = false;
    if (list.vertices.empty()) {
        return true;
    }

    const GLboolean depthWasOn = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean cullWasOn = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, drawableSize.x, drawableSize.y);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, gl->pages);
    glBindVertexArray(gl->vertexArray);
    const glm::vec2 screen(static_cast<float>(drawableSize.x), static_cast<float>(drawableSize.y));
    gl->pagesProgram.Use();
    glUniform2f(gl->pagesScreenSize, screen.x, screen.y);
    gl->rawProgram.Use();
    glUniform2f(gl->rawScreenSize, screen.x, screen.y);
    gl->plainProgram.Use();
    glUniform2f(gl->plainScreenSize, screen.x, screen.y);

    const GlProgram* used = nullptr;
    bool blendOff = false;
    for (const GpuDraw& draw : gl->draws) {
        const UiBatch& batch = list.batches[static_cast<size_t>(draw.batch)];
        const GlProgram& program = batch.rawTexture != 0 ? gl->rawProgram : draw.plain ? gl->plainProgram : gl->pagesProgram;
        if (&program != used) {
            program.Use();
            used = &program;
        }
        if (batch.rawTexture != 0) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, batch.rawTexture);
            glActiveTexture(GL_TEXTURE0);
        }
        if (batch.clipped) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(batch.clip.x, batch.clip.y, batch.clip.z, batch.clip.w);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Blending a fully opaque source costs a software rasterizer a read of every pixel under it.
        if (draw.opaque != blendOff) {
            blendOff = draw.opaque;
            if (blendOff) glDisable(GL_BLEND); else glEnable(GL_BLEND);
        }
        glDrawArrays(GL_TRIANGLES, draw.firstVertex, draw.vertexCount);
        ++drawCalls;
    }

    Presentation::AddDrawCalls(drawCalls);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    if (depthWasOn) glEnable(GL_DEPTH_TEST);
    if (cullWasOn) glEnable(GL_CULL_FACE);
    return true;
}

void UiRenderer::ReleaseGl() {
    if (!gl) {
        return;
    }
    if (SDL_GL_GetCurrentContext() == gl->context) {
        glDeleteTextures(1, &gl->pages);
        glDeleteBuffers(1, &gl->vertexBuffer);
        glDeleteVertexArrays(1, &gl->vertexArray);
        gl->pagesProgram.Destroy();
        gl->rawProgram.Destroy();
        gl->plainProgram.Destroy();
    } else {
        gl->pagesProgram.Abandon();
        gl->rawProgram.Abandon();
        gl->plainProgram.Abandon();
    }
    delete gl;
    gl = nullptr;
    failed = false;
}

}  // namespace bw
