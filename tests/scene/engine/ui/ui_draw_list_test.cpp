// What the renderer is given to draw: pies that cover their share of the rect, nine slices
// whose corners keep their size, opacity and button tints in the vertex colours, batches
// split only by raw pictures' textures and by clipping (scroll lists).

#include <cmath>

#include "engine/render/render_texture.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_raw_image.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_sprites.h"
#include "tests/scene/engine/ui/ui_scene_fixture.h"

namespace bw::ui_testing {
namespace {

using nlohmann::json;

class UiDrawList : public UiSceneTest {
protected:
    const bw::UiDrawList& Build() {
        UiRenderer::Get().BuildDrawList({540, 960});
        return UiRenderer::Get().DrawList();
    }
};

json Plain(const std::string& name, json rect, json image = json::object(), json more = json::array()) {
    image["type"] = "UiImage";
    more.insert(more.begin(), image);
    return Element(name, std::move(rect), more);
}

float TriangleArea(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    return 0.5f * std::abs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                           (c.position.x - a.position.x) * (b.position.y - a.position.y));
}

// Pies sweep their angle in the picture's square space: eighths of a turn are eighths of the area.
TEST_F(UiDrawList, APieCoversItsShareOfTheRectOnTheRightSide) {
    struct Case {
        float amount;
        int origin;  // 0 bottom, 1 right, 2 top, 3 left
        bool clockwise;
        glm::vec2 centroidSide;  // sign of the covered part's centroid from the centre (0: either)
    };
    const Case cases[] = {
        {0.25f, 2, true, {1, 1}},   // from the top, clockwise: the upper right
        {0.25f, 2, false, {-1, 1}},
        {0.5f, 0, true, {-1, 0}},   // from the bottom, clockwise: the left half
        {0.125f, 1, true, {1, -1}},
        {0.375f, 3, false, {-1, -1}},
        {1.0f, 0, true, {0, 0}},
    };
    // A 400 × 200 rect (200 × 100 px): corners at unequal angles.
    Load(CanvasScene({Plain("Pie", {{"sizeDelta", {400, 200}}}, {{"imageType", "Filled"}, {"fillMethod", "Radial360"}})}));
    UiImage* pie = Object("Canvas/Pie")->GetComponent<UiImage>();
    const UiBounds rect = Rect("Canvas/Pie").ScreenRect();
    for (const Case& each : cases) {
        pie->fillAmount = each.amount;
        pie->fillOrigin = each.origin;
        pie->fillClockwise = each.clockwise;
        const auto& vertices = Build().vertices;
        ASSERT_EQ(vertices.size() % 3, 0u);
        float area = 0.0f;
        glm::vec2 centroid(0.0f);
        for (size_t i = 0; i < vertices.size(); i += 3) {
            const float part = TriangleArea(vertices[i], vertices[i + 1], vertices[i + 2]);
            area += part;
            centroid += part * (vertices[i].position + vertices[i + 1].position + vertices[i + 2].position) / 3.0f;
            for (size_t k = i; k < i + 3; ++k) {
                const UiBounds around{rect.min - 0.01f, rect.max + 0.01f};
                EXPECT_TRUE(around.Contains(vertices[k].position));
            }
        }
        EXPECT_NEAR(area, each.amount * rect.Size().x * rect.Size().y, 1.0f) << each.amount << " from " << each.origin;
        const glm::vec2 offset = centroid / area - rect.Center();
        for (int axis = 0; axis < 2; ++axis) {
            if (each.centroidSide[axis] != 0) {
                EXPECT_GT(offset[axis] * each.centroidSide[axis], 1.0f) << each.amount << " from " << each.origin;
            } else {
                EXPECT_NEAR(offset[axis], 0.0f, 1.0f) << each.amount << " from " << each.origin;
            }
        }
    }
}

TEST_F(UiDrawList, NineSlicesKeepTheirCornersWhileTheMiddleStretches) {
    SpriteLibrary::Get().Build();
    const Sprite* sprite = SpriteLibrary::Get().Find("panel");
    if (!sprite || sprite->border.x <= 0.0f) {
        GTEST_SKIP() << "no nine-slice sprite \"panel\"";
    }
    Load(CanvasScene({Plain("Panel", {{"sizeDelta", {800, 400}}}, {{"sprite", "panel"}, {"imageType", "Sliced"}})}));
    const UiBounds rect = Rect("Canvas/Panel").ScreenRect();
    const auto& vertices = Build().vertices;
    ASSERT_EQ(vertices.size(), 9u * 6u) << "nine quads";

    // The first quad is the lower-left corner: border pixels × 1 canvas unit × 0.5 px per unit.
    glm::vec2 cornerMax(-1e9f);
    for (size_t i = 0; i < 6; ++i) cornerMax = glm::max(cornerMax, vertices[i].position);
    EXPECT_NEAR(cornerMax.x - rect.min.x, sprite->border.x * 0.5f, 0.01f);
    EXPECT_NEAR(cornerMax.y - rect.min.y, sprite->border.y * 0.5f, 0.01f);
    glm::vec2 uvMax(-1e9f);
    glm::vec2 uvMin(1e9f);
    for (size_t i = 0; i < 6; ++i) {
        uvMax = glm::max(uvMax, vertices[i].uv);
        uvMin = glm::min(uvMin, vertices[i].uv);
    }
    const float texelsPerUv = sprite->size.x / (sprite->uvMax.x - sprite->uvMin.x);
    EXPECT_NEAR((uvMax.x - uvMin.x) * texelsPerUv, sprite->border.x, 0.01f) << "the corner shows the border's texels";
}

// A piece whose texels are all alike (a panel's middle) is marked flat, so it can be drawn as
// its colour without sampling; a rounded corner is not.
TEST_F(UiDrawList, ANineSliceMiddleIsFlatAndItsCornersAreNot) {
    SpriteLibrary::Get().Build();
    const Sprite* sprite = SpriteLibrary::Get().Find("panel");
    if (!sprite || sprite->border.x <= 0.0f) {
        GTEST_SKIP() << "no nine-slice sprite \"panel\"";
    }
    Load(CanvasScene({Plain("Panel", {{"sizeDelta", {800, 400}}}, {{"sprite", "panel"}, {"imageType", "Sliced"}})}));
    const auto& vertices = Build().vertices;
    ASSERT_EQ(vertices.size(), 9u * 6u) << "nine quads";
    const auto quadIsFlat = [&](size_t quad) {
        bool all = true;
        for (size_t i = quad * 6; i < quad * 6 + 6; ++i) all = all && vertices[i].flat;
        return all;
    };
    EXPECT_FALSE(quadIsFlat(0)) << "the lower-left corner is rounded";
    EXPECT_FALSE(quadIsFlat(8)) << "the upper-right corner is rounded";
    EXPECT_TRUE(quadIsFlat(4)) << "the middle is one colour";
}

TEST_F(UiDrawList, OpacityGroupsAndButtonTintsColourTheVertices) {
    json inner = Element("Inner", {{"sizeDelta", {100, 100}}}, {{{"type", "UiCanvasGroup"}, {"alpha", 0.5}}},
                         {Plain("Dot", {{"sizeDelta", {50, 50}}}, {{"color", "#FF000080"}})});
    json outer = Element("Outer", {{"sizeDelta", {100, 100}}}, {{{"type", "UiCanvasGroup"}, {"alpha", 0.5}}}, {inner});
    json button = Plain("Button", {{"anchoredPosition", {0, 400}}, {"sizeDelta", {200, 100}}}, {{"color", "#FFFFFF"}},
                        {{{"type", "UiButton"}, {"pressedColor", "#808080"}, {"disabledColor", "#FF0000"}}});
    Load(CanvasScene({outer, button}));

    const auto& dot = Build().vertices.front();
    EXPECT_NEAR(dot.color.a, 0.25f * 128.0f / 255.0f, 1e-3f) << "groups multiply, nested";
    EXPECT_NEAR(dot.color.r, 1.0f, 1e-6f);

    auto tintOfButton = [&] { return Build().vertices.back().color; };
    EXPECT_NEAR(tintOfButton().g, 1.0f, 1e-3f) << "normal";
    Frame([&] { Input::OnMouseButton(true, CenterOf("Canvas/Button")); });
    EXPECT_NEAR(tintOfButton().g, 128.0f / 255.0f, 1e-3f) << "pressed";
    Frame([&] { Input::OnMouseButton(false, CenterOf("Canvas/Button")); });
    Object("Canvas/Button")->GetComponent<UiButton>()->interactable = false;
    EXPECT_NEAR(tintOfButton().g, 0.0f, 1e-3f) << "refusing presses";
    EXPECT_NEAR(Object("Canvas/Button")->GetComponent<UiImage>()->color.g, 1.0f, 1e-6f) << "its own colour is kept";
}

TEST_F(UiDrawList, AScrollListClipsItsContentInABatchOfItsOwn) {
    json content = Element("Content", {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}, {"sizeDelta", {0, 1000}}},
                           json::array(), {Plain("Item", {{"sizeDelta", {300, 300}}})});
    json list = Element("List", {{"sizeDelta", {400, 400}}},
                        {{{"type", "UiImage"}}, {{"type", "UiScrollList"}, {"content", "Canvas/List/Content"}}}, {content});
    Load(CanvasScene({list, Plain("After", {{"anchoredPosition", {0, 600}}})}));

    const auto& batches = Build().batches;
    ASSERT_EQ(batches.size(), 3u) << "the list, its clipped content, what follows";
    EXPECT_FALSE(batches[0].clipped);
    EXPECT_TRUE(batches[1].clipped);
    EXPECT_EQ(batches[1].clip, glm::ivec4(170, 380, 200, 200)) << "the viewport in pixels";
    EXPECT_FALSE(batches[2].clipped);
}

// Sprites and glyphs, whatever their pages, share a batch (the pages are layers of one
// texture); a raw picture's texture takes a batch of its own; plain colour goes with either.
TEST_F(UiDrawList, PicturesAndTextShareABatchAndARawPictureTakesItsOwn) {
    SpriteLibrary::Get().Build();
    const Sprite* panel = SpriteLibrary::Get().Find("panel");
    ASSERT_NE(panel, nullptr);
    Load(CanvasScene({
        Plain("Panel", {{"sizeDelta", {400, 200}}}, {{"sprite", "panel"}, {"imageType", "Sliced"}}),
        Element("Label", {{"sizeDelta", {400, 200}}}, {{{"type", "UiText"}, {"text", "12.5K"}, {"fontSize", 80}}}),
        Element("Layer", {{"sizeDelta", {400, 200}}}, {{{"type", "UiRawImage"}}}),
        Plain("Dim", {{"sizeDelta", {400, 200}}}, {{"color", "#00000080"}}),
        Plain("Icon", {{"sizeDelta", {100, 100}}}, {{"sprite", "panel"}}),
    }));
    UiRawImage* raw = Object("Canvas/Layer")->GetComponent<UiRawImage>();
    raw->texture = RenderTexture::Create(64, 64, 0);
    raw->texture->colorTexture = 7;  // stands for a texture drawn into; no GL is needed to build the list

    const bw::UiDrawList& list = Build();
    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_TRUE(list.batches[0].usesPages);
    EXPECT_EQ(list.batches[0].rawTexture, 0u);
    EXPECT_FALSE(list.batches[1].usesPages);
    EXPECT_EQ(list.batches[1].rawTexture, 7u);
    EXPECT_EQ(list.batches[1].vertexCount, 12) << "the picture and the dimming over it";
    EXPECT_TRUE(list.batches[2].usesPages);

    // Each vertex names the page it samples: sprites and glyphs theirs, the others none.
    int glyphVertices = 0;
    for (const UiVertex& vertex : list.vertices) {
        if (vertex.mode == 1.0f) {
            EXPECT_EQ(vertex.page, panel->page);
        } else if (vertex.mode == 2.0f) {
            EXPECT_GE(vertex.page, 0);
            ++glyphVertices;
        } else {
            EXPECT_EQ(vertex.page, -1);
        }
    }
    EXPECT_GT(glyphVertices, 0);
    raw->texture->colorTexture = 0;  // there is no GL texture to release
}

// What opaque shapes drawn later hide is left out: wholly hidden shapes go, plain colour and
// the uniform parts of pictures keep only what shows; translucent covers and covers drawn
// first hide nothing; text is kept whole unless it is wholly hidden.
TEST_F(UiDrawList, WhatOpaqueShapesDrawnLaterHideIsLeftOut) {
    SpriteLibrary::Get().Build();
    ASSERT_NE(SpriteLibrary::Get().Find("panel"), nullptr);
    const json red = {{"color", "#FF0000"}};
    const json panel = {{"color", "#FF0000"}, {"sprite", "panel"}, {"imageType", "Sliced"}};
    const json blue = {{"color", "#0000FF"}};
    const json faintBlue = {{"color", "#0000FF80"}};
    const json fadedGroup = {{"type", "UiCanvasGroup"}, {"alpha", 0.5}};
    auto under = [&](int size, const json& look) { return Plain("Under", {{"sizeDelta", {size, size}}}, look); };
    const json text = Element("Under", {{"sizeDelta", {300, 200}}},
                              {{{"type", "UiText"}, {"text", "12"}, {"fontSize", 120}, {"color", "#FF0000"}}});
    auto over = [&](int size, const json& look, json more = json::array()) {
        return Plain("Over", {{"sizeDelta", {size, size}}}, look, std::move(more));
    };

    struct Case {
        const char* what;
        json elements;
        float redArea;     // pixels still drawn in red (the canvas is half size: 400 units are 200 px); < 0: any
        bool hidesRed;     // no red is left inside the cover
        bool redGlyphs;    // the text's glyphs are still drawn
    };
    const Case cases[] = {
        {"wholly under an opaque cover", {under(200, red), over(400, blue)}, 0.0f, true, false},
        {"partly under: the frame around it", {under(400, red), over(200, blue)}, 200.0f * 200 - 100 * 100, true, false},
        {"a sliced panel partly under", {under(400, panel), over(200, blue)}, -1.0f, true, false},
        {"under a translucent cover", {under(200, red), over(400, faintBlue)}, 100.0f * 100, false, false},
        {"under a cover faded by its group", {under(200, red), over(400, blue, {fadedGroup})}, 100.0f * 100, false, false},
        {"over the cover (which it cuts in turn)", {over(400, blue), under(200, red)}, 100.0f * 100, false, false},
        {"text wholly under", {text, over(600, blue)}, 0.0f, true, false},
        {"text partly under", {text, over(100, blue)}, -1.0f, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        Load(CanvasScene(each.elements));
        const bw::UiDrawList& list = Build();
        const UiBounds cover = Rect("Canvas/Over").ScreenRect();
        const UiBounds inside{cover.min + 0.01f, cover.max - 0.01f};
        float redArea = 0.0f;
        float blueArea = 0.0f;
        bool redGlyphs = false;
        bool redInside = false;
        for (size_t i = 0; i + 2 < list.vertices.size(); i += 3) {
            const UiVertex& a = list.vertices[i];
            const UiVertex& b = list.vertices[i + 1];
            const UiVertex& c = list.vertices[i + 2];
            if (a.color.r < 0.5f) {
                blueArea += TriangleArea(a, b, c);
                continue;
            }
            redArea += TriangleArea(a, b, c);
            redGlyphs = redGlyphs || a.mode == 2.0f;
            redInside = redInside || inside.Contains((a.position + b.position + c.position) / 3.0f);
        }
        if (each.redArea >= 0.0f) {
            EXPECT_NEAR(redArea, each.redArea, 0.5f);
        }
        const bool redOnTop = each.elements[0]["name"] == "Over";
        EXPECT_NEAR(blueArea, cover.Size().x * cover.Size().y - (redOnTop ? redArea : 0.0f), 0.5f)
            << "the cover is drawn whole but where red is drawn over it";
        EXPECT_EQ(redGlyphs, each.redGlyphs);
        if (each.hidesRed) {
            EXPECT_FALSE(redInside);
        }
    }
}

// A raw picture draws only the part of its texture that holds anything, also when flipped.
TEST_F(UiDrawList, ARawPictureDrawsOnlyTheFilledPartOfItsTexture) {
    Load(CanvasScene({Element("Layer", {{"sizeDelta", {400, 200}}}, {{{"type", "UiRawImage"}}})}));
    UiRawImage* raw = Object("Canvas/Layer")->GetComponent<UiRawImage>();
    raw->texture = RenderTexture::Create(64, 64, 0);
    raw->texture->colorTexture = 1;  // stands for a texture drawn into; no GL is needed to build the list
    const UiBounds rect = Rect("Canvas/Layer").ScreenRect();

    struct Case {
        glm::vec4 uvRect;
        glm::vec2 min, max;  // of the drawn quad, as shares of the rect
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, {0.25f, 0.5f}, {0.75f, 1.0f}},
        {{1, 0, -1, 1}, {0.25f, 0.5f}, {0.75f, 1.0f}},  // mirrored: the middle half stays in the middle
        {{0, 1, 1, -1}, {0.25f, 0.0f}, {0.75f, 0.5f}},  // upside down: the top half shows at the bottom
    };
    raw->texture->contentRect = {0.25f, 0.5f, 0.75f, 1.0f};
    for (const Case& each : cases) {
        raw->uvRect = each.uvRect;
        const auto& vertices = Build().vertices;
        ASSERT_EQ(vertices.size(), 6u);
        glm::vec2 low(1e9f), high(-1e9f);
        for (const UiVertex& vertex : vertices) {
            low = glm::min(low, vertex.position);
            high = glm::max(high, vertex.position);
            EXPECT_GE(vertex.uv.x, 0.25f - 1e-5f);
            EXPECT_LE(vertex.uv.x, 0.75f + 1e-5f);
            EXPECT_GE(vertex.uv.y, 0.5f - 1e-5f);
        }
        EXPECT_NEAR(low.x, rect.min.x + each.min.x * rect.Size().x, 0.01f);
        EXPECT_NEAR(low.y, rect.min.y + each.min.y * rect.Size().y, 0.01f);
        EXPECT_NEAR(high.x, rect.min.x + each.max.x * rect.Size().x, 0.01f);
        EXPECT_NEAR(high.y, rect.min.y + each.max.y * rect.Size().y, 0.01f);
    }

    raw->texture->contentRect = glm::vec4(0.0f);
    EXPECT_TRUE(Build().vertices.empty()) << "an empty frame draws nothing";
    raw->texture->colorTexture = 0;  // there is no GL texture to release
}

}  // namespace
}  // namespace bw::ui_testing
