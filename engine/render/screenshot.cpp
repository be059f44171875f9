/*
 * Checks an RGBA pixel buffer against its stated dimensions before stb encodes it to a PNG file,
 * and turns each failure into false plus an optional reason.
 */
#include "engine/render/screenshot.h"

#include <fmt/format.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace bw {

bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint8_t>& rgbaTopRowFirst, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) {
            *error = std::move(reason);
        }
        return false;
    };
    if (width <= 0 || height <= 0) {
        return fail(fmt::format("screenshot {}: empty image {}x{}", path.string(), width, height));
    }
    // Widened to size_t before multiplying, so the product is not computed in int; 2x3 pixels need
    // 24 bytes.
    const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (rgbaTopRowFirst.size() != expected) {
        return fail(fmt::format("screenshot {}: {} bytes of pixels for {}x{} (expected {})", path.string(),
                                rgbaTopRowFirst.size(), width, height, expected));
    }
    // The last argument is the row stride: rows are packed without padding. stb returns 0 on
    // failure.
    if (stbi_write_png(path.c_str(), width, height, 4, rgbaTopRowFirst.data(), width * 4) == 0) {
        return fail(fmt::format("screenshot {}: the file cannot be written", path.string()));
    }
    return true;
}

}  // namespace bw
