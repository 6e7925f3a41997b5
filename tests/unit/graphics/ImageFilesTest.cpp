// ImageFilesTest.cpp: PNG round trips, PNGs of other colour types read as RGBA, the extension rules,
// missing files, and the PNG writer's refusals.
#include "graphics/ImageFiles.h"
#include "app/core/Sanitizers.h"
#include "unit/graphics/ImageFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

using test_support::patterned_rgba_surface;
using test_support::rgba_at;
using test_support::rgba_value;
using test_support::TempDir;
using testing::HasSubstr;

namespace {

// Every pixel is compared, and the pattern's alpha runs through all values, so any change to a
// channel or to alpha shows up.
TEST(PngFiles, SavedSurfaceLoadsBackPixelForPixel) {
    TempDir dir;
    SurfacePtr original = patterned_rgba_surface(37, 23);  // odd sizes: rows are padded in neither
    ASSERT_EQ(save_PNG(original.get(), dir.file("round.png").c_str()), tw::png_saved);
    SurfacePtr loaded = load_PNG(dir.file("round.png"));
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(is_rgba_surface(*loaded));
    ASSERT_EQ(loaded->w, 37);
    ASSERT_EQ(loaded->h, 23);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            ASSERT_EQ(rgba_at(*loaded, x, y), rgba_at(*original, x, y)) << x << "," << y;
        }
    }
    // Saving what was loaded writes the same image again.
    ASSERT_EQ(save_PNG(loaded.get(), dir.file("again.png").c_str()), tw::png_saved);
    SurfacePtr again = load_PNG(dir.file("again.png"));
    // The second round trip is checked at the last pixel only.
    EXPECT_EQ(rgba_at(*again, 36, 22), rgba_at(*original, 36, 22));
}

// Each file holds two pixels; the cases give the RGBA value expected at x = 0 and x = 1.
TEST(PngFiles, PaletteGreyAndGreyAlphaImagesLoadAsRgbaKeepingAlpha) {
    TempDir dir;
    // Two pixels each.
    test_support::write_png(dir.file("palette.png"), {0, 1}, 2, 1, LCT_PALETTE, 8,
                            {rgba_value(10, 20, 30, 255), rgba_value(40, 50, 60, 128)});
    // Grey expands to equal red, green and blue, with alpha 255.
    test_support::write_png(dir.file("grey.png"), {0, 200}, 2, 1, LCT_GREY, 8);
    // Raw bytes come in (grey, alpha) pairs: (90, 128), then (255, 0).
    test_support::write_png(dir.file("grey_alpha.png"), {90, 128, 255, 0}, 2, 1, LCT_GREY_ALPHA, 8);
    // PNG widens 4-bit grey by multiplying by 17, so 3 becomes 51 and 15 becomes 255.
    test_support::write_png(dir.file("grey4.png"), {0x3F}, 2, 1, LCT_GREY, 4);  // 0x3 and 0xF: 51 and 255
    struct Case {
        const char* file;
        std::uint32_t first, second;
    };
    const Case cases[] = {
        {"palette.png", rgba_value(10, 20, 30, 255), rgba_value(40, 50, 60, 128)},
        {"grey.png", rgba_value(0, 0, 0, 255), rgba_value(200, 200, 200, 255)},
        {"grey_alpha.png", rgba_value(90, 90, 90, 128), rgba_value(255, 255, 255, 0)},
        {"grey4.png", rgba_value(51, 51, 51, 255), rgba_value(255, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        SurfacePtr s = load_PNG(dir.file(c.file));
        ASSERT_TRUE(s && is_rgba_surface(*s)) << c.file;
        EXPECT_EQ(rgba_at(*s, 0, 0), c.first) << c.file;
        EXPECT_EQ(rgba_at(*s, 1, 0), c.second) << c.file;
    }
}

TEST(ImageNames, OnlyExactExtensionSpellingsAreRead) {
    TempDir dir;
    SurfacePtr image = patterned_rgba_surface(3, 2);
    // Files with every name below exist, so only the name decides.
    for (const char* name : {"a.png", "a.PNG", "a.Png", ".png", "png", "a.pngx"}) {
        ASSERT_EQ(save_PNG(image.get(), dir.file(name).c_str()), tw::png_saved);
    }
    for (const char* name : {"b.bmp", "b.BMP", "b.Bmp"}) {
        ASSERT_EQ(SDL_SaveBMP(image.get(), dir.file(name).c_str()), 0);
    }
    struct Case {
        const char* name;
        bool read;
    };
    // Only all-lower-case and all-upper-case extensions are read; a mixed spelling or a longer
    // suffix is refused with the message below.
    const Case cases[] = {{"a.png", true},  {"a.PNG", true}, {"a.Png", false}, {"a.pngx", false},
                          {"b.bmp", true},  {"b.BMP", true}, {"b.Bmp", false}};
    for (const Case& c : cases) {
        // Standard output is captured because load_image prints its refusal there.
        testing::internal::CaptureStdout();
        SurfacePtr loaded = load_image(dir.file(c.name));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded != nullptr, c.read) << c.name;
        EXPECT_EQ(out, c.read ? "" : "Unknown image filename extension in load_image\n\n") << c.name;
    }
    // Names of four characters or fewer are their own extension; the working folder decides the rest.
    std::filesystem::path here = std::filesystem::current_path();
    // Between the change of folder and its restoration there are only EXPECT checks, which do not
    // return, so the working folder is always put back.
    std::filesystem::current_path(dir.path());
    testing::internal::CaptureStdout();
    SurfacePtr dot_png = load_image(".png");
    SurfacePtr bare_png = load_image("png");
    std::string out = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(here);
    EXPECT_TRUE(dot_png);
    // ".png" was saved in this folder and is read; "png", with no dot, is refused and gives the
    // single message checked below.
    EXPECT_FALSE(bare_png);
    EXPECT_EQ(out, "Unknown image filename extension in load_image\n\n");
}

TEST(ImageNames, BmpLoadsInItsOwnFormatAndTheWriterRefusesIt) {
    TempDir dir;
    // A 3-byte-per-pixel surface; the BMP keeps that format on loading, which the PNG writer
    // refuses without creating a file.
    SurfacePtr rgb(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24));
    ASSERT_EQ(SDL_SaveBMP(rgb.get(), dir.file("rgb.bmp").c_str()), 0);
    SurfacePtr loaded = load_image(dir.file("rgb.bmp"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->format->BytesPerPixel, 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(save_PNG(loaded.get(), dir.file("out.png").c_str()), tw::png_wrong_pixel_format);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "save_PNG: WRONG PIXEL FORMAT FOR SURFACE!\n\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
}

TEST(ImageNames, MissingBmpIsNilWithALogLineAndMissingPngIsFatal) {
    TempDir dir;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load_image(dir.file("missing.bmp")));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::StartsWith("SDL_LoadBMP failed: "));
    // A missing or broken PNG ends the process with code 43, so each call runs in a death-test
    // child.
    EXPECT_EXIT(load_image(dir.file("missing.png")), testing::ExitedWithCode(43), "");
    std::ofstream(dir.file("broken.png")) << "not a PNG";
    EXPECT_EXIT(load_image(dir.file("broken.png")), testing::ExitedWithCode(43), "");
}

// SDL's allocator replaced by one that only passes calls on, as a program embedding SDL might.
struct ForwardingAllocator {
    // The functions are kept in static members because the lambdas below capture nothing, and only
    // captureless lambdas convert to SDL's function pointers.
    static inline SDL_malloc_func m = nullptr;
    static inline SDL_calloc_func c = nullptr;
    static inline SDL_realloc_func r = nullptr;
    static inline SDL_free_func f = nullptr;
    ForwardingAllocator() {
        SDL_GetMemoryFunctions(&m, &c, &r, &f);
        SDL_SetMemoryFunctions([](size_t n) { return m(n); }, [](size_t n, size_t size) { return c(n, size); },
                               [](void* p, size_t n) { return r(p, n); }, [](void* p) { f(p); });
    }
    // Puts back the functions saved by the constructor.
    ~ForwardingAllocator() { SDL_SetMemoryFunctions(m, c, r, f); }
};

TEST(PngFiles, DecodedRowsBecomeTheSurfacesPixelsOrACopyUnderAnotherAllocator) {
    TempDir dir;
    SurfacePtr original = patterned_rgba_surface(5, 3);
    ASSERT_EQ(save_PNG(original.get(), dir.file("p.png").c_str()), tw::png_saved);
    SurfacePtr adopted = load_PNG(dir.file("p.png"));
    // SDL_PREALLOC clear means SDL owns the pixel memory, so freeing the surface frees it.
    EXPECT_EQ(adopted->flags & SDL_PREALLOC, 0u) << "freeing the surface must free the decoded rows";
    SurfacePtr copied;
    {
        ForwardingAllocator other;
        copied = load_PNG(dir.file("p.png"));
        ASSERT_TRUE(copied && is_rgba_surface(*copied));
        EXPECT_EQ(rgba_at(*copied, 4, 2), rgba_at(*original, 4, 2));
        // Freed inside the scope, so the free goes through the same function table that allocated
        // it.
        copied.reset();
    }
    // The surface loaded before the swap is still intact after the original functions are
    // restored.
    EXPECT_EQ(rgba_at(*adopted, 4, 2), rgba_at(*original, 4, 2));
}

// Loads the file in a child process whose address space may grow by `room` bytes at most; the
// child exits with 0 when the surface came back.
void load_with_room(const std::string& file, std::size_t room) {
    rlimit limit{};
    // The existing limits are read first so that only the soft limit changes below; the hard limit
    // is left as it was.
    getrlimit(RLIMIT_AS, &limit);
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    // The first field of /proc/self/statm is the current virtual size in pages.
    statm >> pages;
    // For example, 1000 pages of 4096 bytes plus 320 MB of room allows 4,096,000 + 335,544,320
    // bytes.
    limit.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + room;
    setrlimit(RLIMIT_AS, &limit);
    std::exit(load_PNG(file) ? 0 : 1);
}

TEST(PngFiles, ALargeImageNeedsRoomForOneCopyAndRunningOutIsTheFatalReport) {
#if TW_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer needs more address space than the limits leave";
#else
    // 8192 x 8192 one-bit grey pixels: a few kilobytes of file, 256 MB as RGBA.
    TempDir dir;
    constexpr unsigned side = 8192;
    // One-bit rows pack 8 pixels per byte: 1024 bytes per row, 8 MB of zeros that compress to a
    // small file. As RGBA, 8192 * 8192 * 4 bytes is 256 MB.
    test_support::write_png(dir.file("large.png"), std::vector<unsigned char>(side / 8 * side, 0), side, side,
                            LCT_GREY, 1);
    constexpr std::size_t megabyte = std::size_t{1} << 20;
    EXPECT_EXIT(load_with_room(dir.file("large.png"), 320 * megabyte), testing::ExitedWithCode(0), "")
        << "the image once and the decoder's rows should fit";
    // 128 MB cannot hold even one RGBA copy, so the load fails with the fatal exit code 43.
    EXPECT_EXIT(load_with_room(dir.file("large.png"), 128 * megabyte), testing::ExitedWithCode(43), "");
#endif
}

TEST(PngWriter, RefusalsHaveTheirCodes) {
    TempDir dir;
    SurfacePtr image = patterned_rgba_surface(2, 2);
    // Each invalid argument gets its own code.
    EXPECT_EQ(save_PNG(nullptr, dir.file("x.png").c_str()), tw::png_no_surface);
    EXPECT_EQ(save_PNG(image.get(), nullptr), tw::png_no_file_name);
    // A failed write is reported, not taken for success.
    testing::internal::CaptureStdout();
    // A folder that does not exist makes the write fail.
    EXPECT_EQ(save_PNG(image.get(), dir.file("no/such/folder/x.png").c_str()), tw::png_not_written);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("could not write"));
}

}  // namespace
