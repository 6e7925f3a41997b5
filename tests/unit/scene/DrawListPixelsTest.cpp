// DrawListPixelsTest.cpp: what dimmed, scaled, multi-cell and rotated elements really put on screen,
// read back from SDL's default renderer on the offscreen video driver.
#include "scene/DrawList.h"
#include "unit/graphics/HeadlessRenderer.h"

#include <gtest/gtest.h>

using test_support::HeadlessRenderer;
using test_support::red;
using test_support::rgb;

namespace {

constexpr SDL_Color white{255, 255, 255, 255};

// 8-pixel cells; every glyph a white 6 x 6 square inside its transparent cell.
class DrawListPixels : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(r.ok());
        r.load_test_glyphs(0);
        list.set_rect(0, 0, 64, 64);
        list.set_size(8);
    }
    DrawListElement& element(float line, float column, SDL_Color fg = white) {
        made.push_back(std::make_unique<DrawListElement>(&list, 'A', line, column, 0, fg));
        made.back()->show();
        return *made.back();
    }

    HeadlessRenderer r{64, 64};
    DrawList list{nullptr};
    std::vector<std::unique_ptr<DrawListElement>> made;
};

TEST_F(DrawListPixels, DimmedScaledMultiCellAndRotatedElements) {
    element(0, 0).set_dim();
    element(1, 1, red).set_size_ratio(2.0);  // 16 x 16 pixels from (8, 8)
    DrawListElement& wide = element(4, 0);
    wide.set_width(2);
    wide.set_bg_colour(0xffcd0000u);  // packed: red in the low byte
    wide.set_bg_opaque();
    element(6, 6).set_angle(45.0);
    element(6, 3);  // the same glyph unrotated, for comparison
    list.render_simple(&r.graphics());

    EXPECT_NEAR(r.pixel(3, 3).r, 96, 2);           // dimmed white over black
    EXPECT_EQ(r.pixel(8 + 13, 8 + 13), rgb(205, 0, 0));  // inside the doubled glyph, beyond one cell
    EXPECT_EQ(r.pixel(8 + 1, 8 + 1), rgb(0, 0, 0));      // its doubled transparent border
    EXPECT_EQ(r.pixel(8 + 3, 32 + 3), rgb(255, 255, 255));  // the second cell of the wide element
    EXPECT_EQ(r.pixel(15, 32), rgb(0, 0, 205));              // its opaque background
    EXPECT_EQ(r.pixel(24 + 1, 48 + 1), rgb(255, 255, 255));  // unrotated: the square reaches the corner
    EXPECT_EQ(r.pixel(48 + 1, 48 + 1), rgb(0, 0, 0));        // rotated by 45 degrees: it does not
    EXPECT_EQ(r.pixel(48 + 4, 48 + 4), rgb(255, 255, 255));  // the centre stays covered
}

TEST_F(DrawListPixels, HigherLayersCoverLowerOnesWhateverTheShowingOrder) {
    element(2, 2, white).set_layer(5);
    DrawListElement& under = element(2, 2, red);
    under.set_layer(1);
    list.render_simple(&r.graphics());
    EXPECT_EQ(r.pixel(16 + 3, 16 + 3), rgb(255, 255, 255));
}

}  // namespace
