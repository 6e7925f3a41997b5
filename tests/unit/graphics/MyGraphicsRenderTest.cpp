// MyGraphicsRenderTest.cpp: printing, primitives and the cursor, checked on pixels read back from
// SDL's default renderer on the offscreen video driver.
#include "graphics/Colour.h"
#include "graphics/TextPrinting.h"
#include "unit/graphics/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using test_support::HeadlessRenderer;
using test_support::rgb;

namespace {

using test_support::blue;
using test_support::green;
using test_support::red;

// 8-pixel glyphs: a white 6 x 6 square inside each transparent cell.
class Printing : public test_support::PrintingTest {};

TEST_F(Printing, GlyphTakesForegroundColourOverOpaqueBackground) {
    g().print_at_indices(2, 1, 'A', 1, 2, 0.0);  // red on blue at line 1, column 2
    EXPECT_EQ(r.pixel(16 + 3, 8 + 3), rgb(205, 0, 0));  // inside the glyph
    EXPECT_EQ(r.pixel(16, 8), rgb(0, 0, 205));          // the cell's border: background
    EXPECT_EQ(r.pixel(24, 8), rgb(0, 0, 0));            // the next cell: untouched
}

TEST_F(Printing, TransparentBackgroundLeavesWhatWasThere) {
    g().FillRect(green, 0, 0, 8, 8);
    g().set_bg_transparent();
    g().print_block_at(red, blue, 'A', 1, 1, 0, 0, 0.0, 1.0);
    EXPECT_EQ(r.pixel(0, 0), rgb(0, 255, 0));
    EXPECT_EQ(r.pixel(3, 3), rgb(205, 0, 0));

    g().set_bg_opaque();
    g().print_block_at(red, SDL_Color{0, 0, 205, 0}, 'A', 1, 1, 0, 1, 0.0, 1.0);  // alpha 0: drawn, invisible
    EXPECT_EQ(r.pixel(8, 0), rgb(0, 255, 0));
}

TEST_F(Printing, DimGlyphsBlendAtAlpha96AndTheTextureIsResetAfterwards) {
    g().FillRect(SDL_Color{0, 0, 0, 255}, 0, 0, 8, 8);
    g().set_bg_transparent();
    g().dim_on();
    g().print_block_at(SDL_Color{255, 255, 255, 255}, blue, 'A', 1, 1, 0, 0, 0.0, 1.0);
    g().dim_off();
    g().print_block_at(SDL_Color{255, 255, 255, 255}, blue, 'A', 1, 1, 0, 1, 0.0, 1.0);
    test_support::Rgba dim = r.pixel(3, 3);
    EXPECT_NEAR(dim.r, 96, 2);
    EXPECT_EQ(r.pixel(8 + 3, 3), rgb(255, 255, 255));
}

TEST_F(Printing, ScaledBlocksAndTheViewportClip) {
    Viewport v;
    v.SetRect(8, 8, 24, 24);
    v.SetCellSize(8);
    g().set_viewport(v);
    g().print_block_at(red, blue, 'A', 2, 2, 0, 0, 0.0, 2.0);  // 2 x 2 cells at scale 2: 32 x 32 pixels
    EXPECT_EQ(r.pixel(8, 8), rgb(0, 0, 205));
    EXPECT_EQ(r.pixel(31, 31), rgb(205, 0, 0));  // inside the block's glyph area
    EXPECT_EQ(r.pixel(33, 33), rgb(0, 0, 0));    // clipped by the viewport (8 + 24)
    EXPECT_EQ(r.pixel(7, 7), rgb(0, 0, 0));
}

TEST_F(Printing, OverlappingCellsKeepProgramOrder) {
    // Each print's background covers half of the glyph before it: the last print must win.
    for (int i = 0; i < 4; ++i) {
        g().print_block_at(red, blue, 'A', 1, 1, 0, 0.5f * static_cast<float>(i), 0.0, 1.0);
    }
    EXPECT_EQ(r.pixel(4, 3), rgb(0, 0, 205))  // the first glyph's right part, under the second background
        << "a deferred background was drawn before the glyph it covers";
    EXPECT_EQ(r.pixel(12 + 3, 3), rgb(205, 0, 0));  // the last glyph
    // A rotated glyph followed by a neighbour's background.
    g().print_block_at(red, blue, 'A', 1, 1, 2, 0, 45.0, 2.0);
    g().print_block_at(red, blue, 'A', 1, 1, 2, 2, 0.0, 1.0);
    EXPECT_EQ(r.pixel(17, 16), rgb(0, 0, 205));
    // A glyph too large to track cell by cell, then a background inside it.
    g().print_block_at(red, blue, 'A', 1, 1, -8, -8, 0.0, 66.0);  // 528 pixels, its glyph from (2, 2) on
    g().print_block_at(red, blue, 'A', 1, 1, 5, 5, 0.0, 1.0);
    EXPECT_EQ(r.pixel(40, 40), rgb(0, 0, 205));
    EXPECT_EQ(r.pixel(39, 40), rgb(205, 0, 0));
}

// Runs the prints on a cleared frame twice: deferred as usual, and flushed after each print, which is
// drawing them one by one in program order. The two frames must be the same.
void expect_batch_draws_as_one_by_one(HeadlessRenderer& r, const std::vector<std::function<void()>>& prints) {
    std::vector<std::uint8_t> frames[2];
    for (int one_by_one = 0; one_by_one < 2; ++one_by_one) {
        r.graphics().clear_screen(SDL_Color{0, 0, 0, 255});
        for (const auto& print : prints) {
            print();
            if (one_by_one == 1) {
                r.graphics().flush();
            }
        }
        frames[one_by_one] = r.read().rgba;
    }
    EXPECT_TRUE(frames[0] == frames[1]) << "the batch changed pixels";
}

TEST_F(Printing, NegativeSizesKeepProgramOrder) {
    // GPU renderers draw a rectangle of negative width or height towards the left or top, so these
    // backgrounds cover the glyph printed before them.
    const SDL_Color yellow{255, 255, 0, 255};
    expect_batch_draws_as_one_by_one(r, {
        [&] { g().print_block_at(red, blue, 'A', 1, 1, 0, 0, 0.0, 1.0); },
        [&] { g().print_block_at(green, yellow, 'A', -1, 1, 0, 1, 0.0, 1.0); },
        [&] { g().print_block_at(red, blue, 'A', 1, 1, 2, 2, 0.0, 1.0); },
        [&] { g().print_block_at(green, yellow, 'A', 1, 1, 3, 3, 0.0, -1.0); },
        [&] { g().print_block_at(red, blue, 'A', 1, 1, 5, 5, 0.0, 1.0); },
        [&] { g().print_block_at(green, yellow, 'A', 1, -1, 6, 5, 0.0, 1.0); },
    });
}

TEST_F(Printing, ExtremePositionsAndSizesStayDefined) {
    // Far-off and huge glyphs draw nothing visible here; they must neither overflow nor confuse the batch.
    g().print_block_at(red, blue, 'A', 1, 1, 0, 3.0e8f, 45.0, 1.0);       // x held at INT_MAX, rotated
    g().print_block_at(red, blue, 'A', 1, 1, 0, -3.0e8f, 45.0, 1.0);      // x held at INT_MIN, rotated
    g().print_block(0x41, INT_MAX, INT_MAX, 0.0, 1.0);                    // a block wider than any texture
    g().printEx(2, 'A', INT_MAX, 0, 0, 1.0, 1.0, 0.0, 0.5, 0.5);          // flip: SDL reads the two flip bits
    EXPECT_EQ(g().printEx(2, 'A', 4, 0, 0, 1.0, 1.0, 0.0, 0.5, 0.5), 0);  // 4: no flip bit set
    g().print_block_at(red, blue, 'A', 1, 1, 7, 7, 0.0, 1.0);
    EXPECT_EQ(r.pixel(56 + 3, 56 + 3), rgb(205, 0, 0));
    EXPECT_EQ(r.pixel(56, 56), rgb(0, 0, 205));
}

TEST_F(Printing, QuestionMarkStandsInForUnloadedPagesAndCodesOutsideTheSet) {
    g().print_at_indices(15, 0, 0x141, 0, 0, 0.0);  // page 1: nothing loaded
    g().print_at_indices(15, 0, '?', 0, 1, 0.0);
    r.read();
    EXPECT_EQ(r.pixel(3, 3), r.pixel(8 + 3, 3));
    EXPECT_EQ(r.pixel(3, 3), rgb(255, 255, 255));
}

TEST_F(Printing, CursorAdvancesOneColumnAndWraps) {
    Viewport whole;  // the 32 x 24 default grid
    g().set_viewport(whole);
    struct Case {
        float line, column;
        bool wrapping;
        float expect_line, expect_column;
    };
    const Case cases[] = {
        {3, 31, true, 4, 0},
        {23, 31, true, 0, 0},
        {3, 31, false, 3, 32},
        {40, 50, false, 40, 51},  // positions outside the limits print normally
    };
    for (const Case& c : cases) {
        g().wrap(c.wrapping);
        g().go_to(c.line, c.column);
        g().print_code('A', 0.0);
        EXPECT_EQ(g().get_line(), c.expect_line) << c.line << "," << c.column;
        EXPECT_EQ(g().get_column(), c.expect_column) << c.line << "," << c.column;
    }
    g().wrap(true);
    g().set_wrap_limits(2, 4, 1, 3);
    g().go_to(3, 2);
    g().print_block(65, 2, 2, 0.0, 1.0);  // a 2 x 2 block still advances one column
    EXPECT_EQ(g().get_line(), 2.0f);
    EXPECT_EQ(g().get_column(), 1.0f);
}

// Records what print_string and print_wrapped print, and where.
class RecordingGraphics : public MyGraphics_render {
public:
    using MyGraphics_render::MyGraphics_render;
    void print_code(int code, double angle) override {
        codes.push_back(code);
        places.emplace_back(get_line(), get_column());
        MyGraphics_render::print_code(code, angle);
    }
    std::vector<int> codes;
    std::vector<std::pair<float, float>> places;  // line, column
};

TEST_F(Printing, PrintStringDecodesUtf8AndStopsAtBadSequences) {
    struct Case {
        std::string bytes;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"A\xC3\xA9" "B", {65, 233, 66}},
        {"A\x80" "B", {65, 63}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC0\x80", {0}},                // overlong forms are not rejected
        {"\xE2\x82", {63}},               // cut off by the end
        {"\xE2(\xAC", {63}},              // a bad further byte
        {"\xF8" "A", {63}},
        {"", {}},
        {std::string("A\0B", 3), {65}},   // stops at a zero byte
    };
    for (const Case& c : cases) {
        RecordingGraphics recorder(r.renderer());
        recorder.texture_sets() = g().texture_sets();
        print_string(recorder, c.bytes);
        EXPECT_EQ(recorder.codes, c.codes) << testing::PrintToString(c.bytes);
    }
}

TEST(TextWidth, CountsTheCellsPrintStringFills) {
    const std::pair<std::string, int> cases[] = {
        {"", 0}, {"Score: 10", 9}, {"\xC3\xA9t\xC3\xA9", 3}, {"\xF0\x9F\x98\x80", 1},
        {"A\x80" "BC", 2},                 // the question mark, then the end
        {std::string("A\0B", 3), 1},       // a zero byte ends the text
    };
    for (const auto& [text, cells] : cases) {
        EXPECT_EQ(text_width(text), cells) << testing::PrintToString(text);
        EXPECT_EQ(printed_codes(text).size(), static_cast<std::size_t>(cells));
    }
}

// The lines of wrapped text as strings, each led by its indent in spaces.
std::vector<std::string> wrapped(const std::string& text, int width, TextAlign align) {
    const std::u32string codes = printed_codes(text);
    std::vector<std::string> lines;
    for (const WrappedLine& line : wrap_codes(codes, width, align)) {
        std::string shown(static_cast<std::size_t>(line.indent), ' ');
        for (std::size_t i = 0; i < line.length; ++i) {
            shown += static_cast<char>(codes[line.first + i]);
        }
        lines.push_back(shown);
    }
    return lines;
}

TEST(TextWrapping, BreaksAtSpacesInsideLongWordsAndAtLineBreaks) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        int width;
        TextAlign align;
        Lines lines;
    };
    const Case cases[] = {
        {"the quick brown fox", 10, TextAlign::left, {"the quick", "brown fox"}},
        {"the quick brown fox", 9, TextAlign::left, {"the quick", "brown fox"}},  // a space right after the width
        {"abcdefghij xy", 4, TextAlign::left, {"abcd", "efgh", "ij", "xy"}},    // a word longer than the width
        {"one  two   three", 5, TextAlign::left, {"one", "two", "three"}},    // spaces at a break go
        {"  indented", 20, TextAlign::left, {"  indented"}},                  // leading spaces stay
        {"a\n\nb\n", 5, TextAlign::left, {"a", "", "b"}},                  // an empty paragraph, no last line
        {"", 5, TextAlign::left, {}},
        {"ab", 1, TextAlign::left, {"a", "b"}},
        {"ab cd", 4, TextAlign::right, {"  ab", "  cd"}},
        {"ab c", 7, TextAlign::centre, {" ab c"}},                           // an odd remainder goes right
        {"abc ", 6, TextAlign::right, {"   abc"}},                            // trailing spaces do not count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapped(c.text, c.width, c.align), c.lines) << c.text << " in " << c.width;
    }
}

TEST_F(Printing, PrintWrappedPlacesEachLineBelowTheCursor) {
    RecordingGraphics recorder(r.renderer());
    recorder.texture_sets() = g().texture_sets();
    recorder.set_wrap_limits(0, 24, 0, 4);  // the cursor's own wrapping would break lines at column 4
    recorder.go_to(2, 3);
    EXPECT_EQ(print_wrapped(recorder, "ab cde", 3, TextAlign::right), 2);
    EXPECT_EQ(recorder.codes, (std::vector<int>{'a', 'b', 'c', 'd', 'e'}));
    using Place = std::pair<float, float>;
    EXPECT_EQ(recorder.places, (std::vector<Place>{{2, 4}, {2, 5}, {3, 3}, {3, 4}, {3, 5}}));
    EXPECT_EQ(recorder.get_line(), 4.0f);  // the start of the line below the text
    EXPECT_EQ(recorder.get_column(), 3.0f);
    EXPECT_EQ(print_wrapped(recorder, "", 3, TextAlign::left), 0);
    EXPECT_EQ(recorder.get_line(), 4.0f);
}

TEST_F(Printing, PrintExDrawsWithoutBackgroundOrCursorMove) {
    g().go_to(5, 5);
    g().printExT(0, 0, 2, 'A', PrintExOptions{});
    EXPECT_EQ(r.pixel(3, 3), rgb(205, 0, 0));
    EXPECT_EQ(r.pixel(0, 0), rgb(0, 0, 0));  // no background
    EXPECT_EQ(g().get_line(), 5.0f);
    PrintExOptions wide;
    wide.scale_x = 2.0;
    EXPECT_EQ(g().printExT(2, 0, 4, 'A', wide), 0);
    EXPECT_EQ(r.pixel(2 * 3 + 1, 16 + 3), rgb(0, 205, 0));
}

class Primitives : public Printing {};

TEST_F(Primitives, RectanglesScaleByCellsAndMoveWithTheViewport) {
    Viewport v;
    v.SetRect(4, 2, 60, 60);
    v.SetOrigin(1, 1);
    v.SetCellSize(8);
    g().set_viewport(v);
    g().FillRect(red, 1, 1, 2, 3);  // (8,8) size 8 x 16, moved by (5, 3)
    EXPECT_EQ(r.pixel(13, 11), rgb(205, 0, 0));
    EXPECT_EQ(r.pixel(20, 26), rgb(205, 0, 0));
    EXPECT_EQ(r.pixel(21, 11), rgb(0, 0, 0));
    EXPECT_EQ(r.pixel(12, 11), rgb(0, 0, 0));

    g().DrawRect(green, 3, 3, 4, 4);  // outline only
    EXPECT_EQ(r.pixel(29, 27), rgb(0, 255, 0));
    EXPECT_EQ(r.pixel(32, 30), rgb(0, 0, 0));

    g().DrawAbsoluteRect(blue, 10, 40, 20, 50);  // window pixels, whatever the viewport (still clipped by it)
    EXPECT_EQ(r.pixel(10, 40), rgb(0, 0, 205));
    EXPECT_EQ(r.pixel(19, 49), rgb(0, 0, 205));
    EXPECT_EQ(r.pixel(15, 45), rgb(0, 0, 0));
}

TEST_F(Primitives, LinesPointsAndPixelCoordinates) {
    Viewport v;
    v.SetRect(0, 0, 64, 64);
    v.SetPixelCoords();
    g().set_viewport(v);
    g().DrawLine(red, 0, 10, 63, 10);
    g().DrawPoint(green, 5.7, 20.2);
    EXPECT_EQ(r.pixel(30, 10), rgb(205, 0, 0));
    EXPECT_EQ(r.pixel(5, 20), rgb(0, 255, 0));
    g().FillRectWithColour(blue, SDL_Rect{40, 40, 4, 4});
    g().FillRectSimple(SDL_Rect{50, 50, 2, 2});  // the last draw colour: blue
    EXPECT_EQ(r.pixel(51, 51), rgb(0, 0, 205));
}

TEST_F(Primitives, ViewportSumsWrapAroundLikeGlyphPositions) {
    // The corner plus the origin is 2^32 - 2, that is -2 in 32 bits, for primitives as for glyphs.
    Viewport v;
    v.SetRect(INT_MAX, 0, 64, 64);
    v.SetOrigin(INT_MAX, 0);
    v.SetCellSize(8);
    g().set_viewport(v);
    SDL_RenderSetClipRect(r.renderer(), nullptr);  // the viewport's own clip lies far outside
    g().print_at_indices(2, 1, 'A', 0, 0.5f, 0.0);  // 4 pixels past the corner: window pixels 2 to 9
    g().FillRect(green, 0.75, 2, 1.25, 3);           // 6 to 10 past it: window pixels 4 to 7, lines 16 to 23
    g().DrawLine(green, 0.75, 4, 1.25, 4);           // window pixels 4 to 8 of line 32
    EXPECT_EQ(r.pixel(2, 4), rgb(0, 0, 205));
    EXPECT_EQ(r.pixel(7, 4), rgb(205, 0, 0));
    EXPECT_EQ(r.pixel(5, 20), rgb(0, 255, 0));
    EXPECT_EQ(r.pixel(8, 20), rgb(0, 0, 0));
    EXPECT_EQ(r.pixel(6, 32), rgb(0, 255, 0));
    g().DrawAbsoluteRect(blue, 40, 40, INT_MIN, 50);   // the width wraps to a large positive one
    EXPECT_EQ(r.pixel(40, 45), rgb(0, 0, 205));
}

TEST_F(Primitives, ClearScreenIgnoresAlpha) {
    g().print_at_indices(2, 1, 'A', 0, 0, 0.0);
    g().clear_screen(SDL_Color{10, 20, 30, 0});
    EXPECT_EQ(r.pixel(3, 3), rgb(10, 20, 30));
}

}  // namespace
