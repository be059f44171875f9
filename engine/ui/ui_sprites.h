#pragma once
// SpriteLibrary: the interface's pictures, drawn by code into RGBA atlas pages once at start
// (no image files): rounded panels and buttons that stretch by nine slices, circles, bars and
// the game's icons (coin, diamond, the three team icons beam / bucket / roller, lock, ...) and
// a few pictures (the house ad's bridge).
//
//   const Sprite* coin = SpriteLibrary::Get().Find("coin");
//
// Works with no window or GL; the interface renderer uploads the pages.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bw {

struct Sprite {
    std::string name;
    int page = 0;
    glm::vec2 uvMin{0.0f};   // texture coordinates in the page, (0, 0) its first texel row
    glm::vec2 uvMax{1.0f};
    // Rows run downwards in the page: uvMin is the picture's top-left corner, uvMax its
    // bottom-right, so a quad drawn y-up samples uvMin.y along its top edge.
    glm::vec2 size{0.0f};    // pixels
    glm::vec4 border{0.0f};  // nine-slice borders in pixels: left, bottom, right, top (0: none)
};

// An RGBA8 page (straight alpha, sRGB), row 0 first.
struct SpriteAtlasPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint64_t revision = 0;
};

class SpriteLibrary {
public:
    static SpriteLibrary& Get();

    // Draws every built-in sprite (once; later calls do nothing).
    void Build();
    // Forgets every sprite and page, so the next Build draws them again (benchmarks, tests).
    void Clear();
    // The sprite of that name, or null.
    const Sprite* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

    int PageCount() const;
    const SpriteAtlasPage& Page(int index) const;

private:
    SpriteLibrary() = default;
    struct State;
    State* state = nullptr;
};

}  // namespace bw
