// ImageFixtures.h: small images for the image, glyph-file and glyph-set tests: a temporary folder,
// RGBA surfaces with a recognisable pattern, and PNG files of other colour types written with LodePNG.
#pragma once

#include "graphics/SurfacePtr.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tw-images-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::uint32_t rgba_value(int r, int g, int b, int a) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(a) << 24;
}

inline std::uint32_t& rgba_at(SDL_Surface& s, int x, int y) {
    return *reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(s.pixels) + y * s.pitch + x * 4);
}

// Every pixel different: red and green from the position, blue fixed, alpha running through 0..255.
inline SurfacePtr patterned_rgba_surface(int width, int height) {
    SurfacePtr surface = create_rgba_surface(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgba_at(*surface, x, y) = rgba_value(x * 7 % 256, y * 11 % 256, 200, (x + y * width) % 256);
        }
    }
    return surface;
}

// A PNG of the given colour type and depth from raw image bytes as LodePNG takes them.
inline void write_png(const std::string& path, const std::vector<unsigned char>& raw, unsigned width,
                      unsigned height, LodePNGColorType type, unsigned depth,
                      const std::vector<std::uint32_t>& palette = {}) {
    lodepng::State state;
    state.info_raw.colortype = type;
    state.info_raw.bitdepth = depth;
    state.info_png.color.colortype = type;
    state.info_png.color.bitdepth = depth;
    state.encoder.auto_convert = 0;
    for (std::uint32_t c : palette) {
        auto byte = [c](int i) { return static_cast<unsigned char>(c >> (8 * i)); };
        lodepng_palette_add(&state.info_png.color, byte(0), byte(1), byte(2), byte(3));
        lodepng_palette_add(&state.info_raw, byte(0), byte(1), byte(2), byte(3));
    }
    std::vector<unsigned char> png;
    ASSERT_EQ(lodepng::encode(png, raw, width, height, state), 0u);
    ASSERT_EQ(lodepng::save_file(png, path), 0u);
}

}  // namespace test_support
