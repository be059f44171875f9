#pragma once
// PNG files from RGBA pixels.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bw {

// rgba holds width × height pixels, 4 bytes each, top row first. False and a reason when the
// size does not match or the file cannot be written.
bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint8_t>& rgbaTopRowFirst, std::string* error);

}  // namespace bw
