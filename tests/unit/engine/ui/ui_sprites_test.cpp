/*
 * Checks the sprite atlas that SpriteLibrary builds: which sprites exist, where they lie, and what
 * their texels look like. The fixture builds the shared library once, and every test then reads it
 * through Get(). RectOf turns a sprite's texture coordinates back into whole pixels, and PictureOf
 * uses that rectangle to copy the texels out of the page, so most checks work on a plain RGBA
 * copy. The name lists at the top decide which sprites must stretch, take a tint or stand apart as
 * icons. The last test calls Build() again and relies on the fixture having built the library
 * before.
 */
#include "engine/ui/ui_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

namespace bw {
namespace {

// Sprites that must carry a border on all four sides. The shadow is listed here but not among the
// tintable ones; its fade is checked on its own.
const char* const kNineSlice[] = {"panel", "panel_shadow", "button", "pill", "bar_back", "bar_fill"};
const char* const kTintable[] = {"white", "panel", "button", "pill", "circle", "ring", "bar_back", "bar_fill",
                                 "close", "check", "plus", "tap_marker"};
// These must have no border at all. They are also compared pairwise byte by byte, so a name added
// here needs a picture of the same size as the others.
const char* const kIcons[] = {"coin", "diamond", "icon_beam", "icon_bucket", "icon_roller", "lock", "star", "gear",
                              "arrow_up", "medal_gold", "medal_basic", "hand", "sandwich", "pin", "tree", "level_badge"};

// A sprite's texels copied out of its page, row 0 first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Gives the four bytes of one texel, with no range check. In a picture 10 wide, (1, 2) starts
    // at byte (2 * 10 + 1) * 4 = 84.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Half open: x1 and y1 are one past the last texel, so x1 - x0 is the width.
struct PixelRect {
    int x0, y0, x1, y1;
};

// Texture coordinates are fractions of the page. Rounding matters because a product such as
// 29.99999 would be cut to 29 by a plain cast and shift the rectangle by one texel.
PixelRect RectOf(const Sprite& sprite) {
    const SpriteAtlasPage& page = SpriteLibrary::Get().Page(sprite.page);
    return {static_cast<int>(std::lround(sprite.uvMin.x * page.width)), static_cast<int>(std::lround(sprite.uvMin.y * page.height)),
            static_cast<int>(std::lround(sprite.uvMax.x * page.width)), static_cast<int>(std::lround(sprite.uvMax.y * page.height))};
}

// An unknown name gives a 0 by 0 picture without texels; At must not be called on that.
Picture PictureOf(const char* name) {
    const Sprite* sprite = SpriteLibrary::Get().Find(name);
    Picture picture;
    if (!sprite) return picture;
    const SpriteAtlasPage& page = SpriteLibrary::Get().Page(sprite->page);
    const PixelRect rect = RectOf(*sprite);
    picture.width = rect.x1 - rect.x0;
    picture.height = rect.y1 - rect.y0;
    // The source index uses the page's width, not the sprite's, because a sprite's rows are a full
    // page row apart. The copy ends up tightly packed, as At expects.
    for (int y = rect.y0; y < rect.y1; ++y)
        for (int x = rect.x0; x < rect.x1; ++x)
            for (int k = 0; k < 4; ++k) picture.rgba.push_back(page.rgba[(static_cast<size_t>(y) * page.width + x) * 4 + k]);
    return picture;
}

// Mean colour of the texels that are mostly opaque.
glm::vec3 MeanColor(const Picture& picture) {
    glm::vec3 sum(0.0f);
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y)[3] > 200) {
                sum += glm::vec3(picture.At(x, y)[0], picture.At(x, y)[1], picture.At(x, y)[2]);
                ++count;
            }
    // With no texel above the alpha limit the sum is still zero, so the result is black instead of
    // a division by zero.
    return count ? sum / static_cast<float>(count) : sum;
}

class UiSpritesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { SpriteLibrary::Get().Build(); }
};

TEST_F(UiSpritesTest, EveryNamedSpriteExistsInsideItsPageAndHasInk) {
    const char* const names[] = {"white", "panel", "panel_shadow", "button", "pill", "circle", "ring", "bar_back", "bar_fill",
                                 "coin", "diamond", "icon_beam", "icon_bucket", "icon_roller", "lock", "star", "gear",
                                 "close", "check", "arrow_up", "medal_gold", "medal_basic", "hand", "tap_marker",
                                 "sandwich", "pin", "tree", "level_badge", "plus", "music", "speaker", "vibration",
                                 "chart", "mail", "document", "off_slash", "icon_lamp", "icon_flag", "icon_bench",
                                 "icon_fountain", "icon_boat", "gift", "boost_speed", "boost_power",
                                 "boost_cash", "play", "clock", "hard_hat", "house_ad_bridge"};
    // Pictures larger than an icon.
    const std::string pictures[] = {"house_ad_bridge"};
    const SpriteLibrary& library = SpriteLibrary::Get();
    // Together with the lookups below, the equal count also catches a sprite that was added to the
    // library but not to this list.
    EXPECT_EQ(library.Names().size(), std::size(names));
    EXPECT_EQ(library.Find("no_such_sprite"), nullptr);
    for (const char* name : names) {
        const Sprite* sprite = library.Find(name);
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_EQ(sprite->name, name);
        // The page number has to be proven valid before it is used as an index, so these two end
        // the test on failure.
        ASSERT_GE(sprite->page, 0);
        ASSERT_LT(sprite->page, library.PageCount());
        const SpriteAtlasPage& page = library.Page(sprite->page);
        ASSERT_EQ(page.rgba.size(), static_cast<size_t>(page.width) * page.height * 4);
        const PixelRect rect = RectOf(*sprite);
        EXPECT_GE(rect.x0, 0);
        EXPECT_GE(rect.y0, 0);
        EXPECT_LE(rect.x1, page.width);
        EXPECT_LE(rect.y1, page.height);
        EXPECT_EQ(rect.x1 - rect.x0, static_cast<int>(sprite->size.x)) << name;
        EXPECT_EQ(rect.y1 - rect.y0, static_cast<int>(sprite->size.y)) << name;
        const bool largePicture = std::find(std::begin(pictures), std::end(pictures), name) != std::end(pictures);
        // "white" is exempt from the size limits; the others must measure 48 to 256 texels a side,
        // or up to 1024 for a large picture.
        if (std::string(name) != "white") {
            EXPECT_GE(std::min(sprite->size.x, sprite->size.y), 48.0f) << name;
            EXPECT_LE(std::max(sprite->size.x, sprite->size.y), largePicture ? 1024.0f : 256.0f) << name;
        }
        const Picture picture = PictureOf(name);
        int inked = 0;
        // Starting at 3 and stepping by 4 visits only the alpha bytes. A 48 by 48 sprite has 2304
        // texels, so more than 230 of them must be visible.
        for (size_t i = 3; i < picture.rgba.size(); i += 4) inked += picture.rgba[i] > 0;
        EXPECT_GT(inked, static_cast<int>(picture.rgba.size() / 4 / 10)) << name;
    }
}

TEST_F(UiSpritesTest, NineSliceSpritesHaveBordersAndAPlainStretchableMiddle) {
    for (const char* name : kNineSlice) {
        const Sprite& sprite = *SpriteLibrary::Get().Find(name);
        const glm::vec4 border = sprite.border;  // left, bottom, right, top
        EXPECT_GT(std::min({border.x, border.y, border.z, border.w}), 0.0f) << name;
        EXPECT_LE(border.x + border.z, sprite.size.x) << name;
        EXPECT_LE(border.y + border.w, sprite.size.y) << name;
        // Stretching repeats the middle: every row must be the same across it, every column
        // the same down it, or a stretched panel would smear its corners.
        const Picture picture = PictureOf(name);
        const int left = static_cast<int>(border.x);
        const int right = picture.width - static_cast<int>(border.z);
        // Row 0 is the top of the picture, so the top border counts down from 0 and the bottom one
        // back from the height. The border vector stores them in another order, hence w for top
        // and y for bottom.
        const int top = static_cast<int>(border.w);
        const int bottom = picture.height - static_cast<int>(border.y);
        for (int y = 0; y < picture.height; ++y)
            for (int x = left; x < right; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_LE(std::abs(picture.At(x, y)[k] - picture.At(left, y)[k]), 2) << name << " row " << y;
        for (int x = 0; x < picture.width; ++x)
            for (int y = top; y < std::max(bottom, top + 1); ++y)
                for (int k = 0; k < 4; ++k)
                    ASSERT_LE(std::abs(picture.At(x, y)[k] - picture.At(x, top)[k]), 2) << name << " column " << x;
    }
    for (const char* name : kIcons) EXPECT_EQ(SpriteLibrary::Get().Find(name)->border, glm::vec4(0.0f)) << name;
}

TEST_F(UiSpritesTest, TintableSpritesAreWhiteOrGreySoColourTintsWork) {
    for (const char* name : kTintable) {
        const Picture picture = PictureOf(name);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const uint8_t* texel = picture.At(x, y);
                // The colour of a nearly invisible texel does not matter, so it is left out.
                if (texel[3] < 8) continue;
                ASSERT_LE(std::max({texel[0], texel[1], texel[2]}) - std::min({texel[0], texel[1], texel[2]}), 2) << name;
                // Testing red alone is enough: the channels differ by at most 2, so green and blue
                // are at least 178.
                ASSERT_GE(texel[0], 180) << name;
            }
        }
    }
    const Picture shadow = PictureOf("panel_shadow");
    EXPECT_EQ(shadow.At(shadow.width / 2, shadow.height / 2)[3], 255);
    EXPECT_LT(shadow.At(2, shadow.height / 2)[3], 8) << "the shadow fades out before the sprite's edge";
}

TEST_F(UiSpritesTest, IconsAreInTheirOwnColoursAndDifferFromEachOther) {
    struct Hue {
        const char* name;
        int strongest;  // 0 red, 1 green, 2 blue
        int weakest;
    };
    // Each entry names the strongest and weakest channel of the mean colour. The coin, for
    // example, must have red highest and blue lowest.
    for (const Hue& hue : {Hue{"coin", 0, 2}, Hue{"star", 0, 2}, Hue{"diamond", 2, 0}, Hue{"tree", 1, 2}, Hue{"pin", 0, 2},
                           Hue{"arrow_up", 1, 2}, Hue{"level_badge", 2, 0}, Hue{"icon_roller", 0, 2}, Hue{"icon_bucket", 0, 2}}) {
        const glm::vec3 mean = MeanColor(PictureOf(hue.name));
        EXPECT_EQ(std::max({mean.r, mean.g, mean.b}), mean[hue.strongest]) << hue.name;
        EXPECT_EQ(std::min({mean.r, mean.g, mean.b}), mean[hue.weakest]) << hue.name;
        // The ordering alone would accept an almost grey picture; the gap of 40 demands a visible
        // hue.
        EXPECT_GT(mean[hue.strongest] - mean[hue.weakest], 40.0f) << hue.name;
    }
    // Pictures of the same size compared texel by texel: no two look alike.
    const auto difference = [](const Picture& a, const Picture& b) {
        double sum = 0.0;
        // Averages over all bytes, alpha included, and indexes b by a's length. If a quarter of
        // the texels differ only in alpha, by 255, the result is 255 / 4 / 4, about 15.9, which
        // passes the limit of 12.
        for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(a.rgba[i] - b.rgba[i]);
        return sum / static_cast<double>(a.rgba.size());
    };
    for (size_t i = 0; i < std::size(kIcons); ++i)
        for (size_t j = i + 1; j < std::size(kIcons); ++j)
            EXPECT_GT(difference(PictureOf(kIcons[i]), PictureOf(kIcons[j])), 12.0) << kIcons[i] << " vs " << kIcons[j];
}

TEST_F(UiSpritesTest, EdgesAreSmoothAndTheCircleIsRound) {
    const Picture circle = PictureOf("circle");
    int partial = 0;
    for (size_t i = 3; i < circle.rgba.size(); i += 4) partial += circle.rgba[i] > 0 && circle.rgba[i] < 255;
    // The fixed coordinates below take the circle as 128 texels wide, whose circumference is about
    // 402 texels. A hard edge would give almost no partial texels, a blurred one too many.
    EXPECT_GT(partial, 300) << "about one partly covered texel per pixel of circumference";
    EXPECT_LT(partial, 900);
    EXPECT_EQ(circle.At(64, 64)[3], 255);
    EXPECT_EQ(circle.At(1, 1)[3], 0);
    // Same coverage on every side.
    EXPECT_EQ(circle.At(64, 0)[3], circle.At(64, 127)[3]);
    EXPECT_EQ(circle.At(0, 64)[3], circle.At(127, 64)[3]);
    EXPECT_EQ(circle.At(64, 0)[3], circle.At(0, 64)[3]);
}

TEST_F(UiSpritesTest, SpritesDoNotOverlapAndBuildingAgainChangesNothing) {
    const SpriteLibrary& library = SpriteLibrary::Get();
    const std::vector<std::string> names = library.Names();
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t j = i + 1; j < names.size(); ++j) {
            const Sprite& a = *library.Find(names[i]);
            const Sprite& b = *library.Find(names[j]);
            // Sprites on different pages may share coordinates.
            if (a.page != b.page) continue;
            const PixelRect ra = RectOf(a);
            const PixelRect rb = RectOf(b);
            // One axis with a gap is enough. As x1 is exclusive, x1 = 50 and x0 = 52 leave texels
            // 50 and 51 free between the two.
            const bool apart = ra.x1 + 2 <= rb.x0 || rb.x1 + 2 <= ra.x0 || ra.y1 + 2 <= rb.y0 || rb.y1 + 2 <= ra.y0;
            EXPECT_TRUE(apart) << names[i] << " and " << names[j];
        }
    }
    const Sprite* coin = library.Find("coin");
    const uint64_t revision = library.Page(0).revision;
    SpriteLibrary::Get().Build();
    // Comparing addresses, not contents: a pointer obtained from Find must still hold after a
    // second Build, and the unchanged revision shows that the page was not touched.
    EXPECT_EQ(library.Find("coin"), coin);
    EXPECT_EQ(library.Page(0).revision, revision);
}

}  // namespace
}  // namespace bw
