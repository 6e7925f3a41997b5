// MazeDrawListTest.cpp: a cell's element order, what draw_entries prints, lifetimes in either order,
// and the animation clock at chosen times.
#include "graphics/LiveElementCounters.h"
#include "scene/MazeDrawList.h"
#include "scene/MazeDrawListAnimatedElement.h"
#include "unit/scene/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using test_support::RecordingGraphics;

namespace {

// Copies the list's entries into a vector of pointers so EXPECT_EQ can compare the order directly.
std::vector<const MazeDrawListElement*> entries(const MazeDrawList& list) {
    return {list.entries().begin(), list.entries().end()};
}

// Arguments are list, glyph, layer and angle. 'C' with layer 100 goes in front of 'A' with the
// same layer. draw_entries takes a minimum layer, a maximum layer, a forced transparency flag,
// then line and column. An entry above the maximum ends the walk.
TEST(MazeDrawList, NewElementGoesBeforeEqualLayersAndHighestLayerStopsTheWalk) {
    MazeDrawList list;
    MazeDrawListElement first(&list, 'A', 100, 0.0);
    MazeDrawListElement low(&list, 'B', 0, 0.0);
    MazeDrawListElement third(&list, 'C', 100, 0.0);
    EXPECT_EQ(entries(list), (std::vector<const MazeDrawListElement*>{&low, &third, &first}));

    RecordingGraphics g;
    list.draw_entries(g, 0, 50, false, 2.0f, 3.0f);
    EXPECT_EQ(g.codes(), std::vector<int>{'B'});
    g.prints.clear();
    // 'B' is below the minimum and is not printed, but the background is still counted as painted,
    // so 'C' prints transparent.
    list.draw_entries(g, 1, 100, false, 2.0f, 3.0f);  // below the minimum: skipped, yet it took the background
    EXPECT_EQ(g.codes(), (std::vector<int>{'C', 'A'}));
    EXPECT_TRUE(g.prints[0].transparent);

    // Changing the layer moves the element, and -5 puts it ahead of every other entry.
    third.set_layer(-5);  // re-inserted in order
    EXPECT_EQ(entries(list), (std::vector<const MazeDrawListElement*>{&third, &low, &first}));
}

// An empty list prints one opaque blank by default. After set_draw_empty(false) it prints nothing.
// Only the first entry drawn is opaque, and width, angle, line and column go to the print
// unchanged.
TEST(MazeDrawList, OnlyTheFirstEntryPaintsTheBackgroundAndEmptyCellsFollowDrawEmpty) {
    MazeDrawList list;
    RecordingGraphics g;
    list.draw_entries(g, 0, 1000, false, 1.0f, 2.0f);
    ASSERT_EQ(g.prints.size(), 1u);
    EXPECT_EQ(g.prints[0].code, ' ');
    EXPECT_FALSE(g.prints[0].transparent);
    EXPECT_FALSE(g.transparent);  // left opaque

    g.prints.clear();
    list.set_draw_empty(false);
    list.draw_entries(g, 0, 1000, false, 1.0f, 2.0f);
    EXPECT_TRUE(g.prints.empty());

    MazeDrawListElement floor(&list, 'F', 0, 0.0), item(&list, 'I', 10, 90.0);
    item.set_width(2);
    list.draw_entries(g, 0, 1000, false, 1.0f, 2.0f);
    ASSERT_EQ(g.prints.size(), 2u);
    EXPECT_FALSE(g.prints[0].transparent);
    EXPECT_TRUE(g.prints[1].transparent);
    EXPECT_EQ(g.prints[1].width, 2);
    EXPECT_EQ(g.prints[1].angle, 90.0);
    EXPECT_EQ(g.prints[1].line, 1.0f);
    EXPECT_EQ(g.prints[1].column, 2.0f);

    g.prints.clear();
    list.draw_entries(g, 0, 1000, true, 1.0f, 2.0f);  // the caller forces transparency
    EXPECT_TRUE(g.prints[0].transparent);
}

// Each show() adds another entry for the same element, so it is drawn once per entry. hide() takes
// away one entry and destruction takes away all that are left.
TEST(MazeDrawList, ShownTwiceDrawsTwiceHideRemovesOneAndDestructionRemovesAll) {
    MazeDrawList list;
    auto element = std::make_unique<MazeDrawListElement>(&list, 'X', 0, 0.0);
    element->show();
    EXPECT_EQ(list.entries().size(), 2u);
    RecordingGraphics g;
    list.draw_entries(g, 0, 1000, false, 0.0f, 0.0f);
    EXPECT_EQ(g.codes(), (std::vector<int>{'X', 'X'}));

    element->hide();
    EXPECT_EQ(list.entries().size(), 1u);
    element->show();
    element.reset();
    EXPECT_TRUE(list.entries().empty());
    list.check_integrity();
}

// The list is destroyed first. Elements then report no list, show, hide and set_layer do nothing,
// and the elements' own destruction at scope end must not touch the freed list.
TEST(MazeDrawList, ElementsOutliveTheirListSafely) {
    std::optional<MazeDrawList> list(std::in_place);
    MazeDrawListElement shown(&*list, 'S', 0, 0.0);
    MazeDrawListAnimatedElement hidden(&*list, 0);
    hidden.hide();
    list.reset();

    for (MazeDrawListElement* element : std::initializer_list<MazeDrawListElement*>{&shown, &hidden}) {
        EXPECT_EQ(element->list(), nullptr);
        element->show();
        element->hide();
        element->set_layer(7);
        EXPECT_EQ(element->layer(), 0);  // without a list the layer stays
    }
}

// Plain and animated elements both count toward maze_elements, and the count returns to its
// earlier value when they are destroyed.
TEST(MazeDrawList, LiveCountFollowsEveryElement) {
    auto& count = tw::live_element_counters().maze_elements;
    const int before = count;
    {
        MazeDrawList list;
        MazeDrawListElement plain(&list, 'P', 0, 0.0);
        MazeDrawListAnimatedElement animated(&list, 0);
        EXPECT_EQ(count, before + 2);
    }
    EXPECT_EQ(count, before);
}

// The animation clock -----------------------------------------------------------------------------

struct AnimatedCase {
    const char* name;
    std::vector<int> frames;
    double interval;
    double now;
    int glyph;
    double frame_time_after;
};

// A time exactly one interval on does not advance yet, and frame_time keeps the phase. At
// 86,400,100.5 with interval 100, 864,001 steps over three frames leave frame 1 (glyph 66). An
// empty list gives 32. A zero, negative, NaN or infinite interval never advances. A step count too
// large to count puts frame_time at now and the frame at 0.
TEST(MazeDrawListAnimatedElement, FrameAtChosenClockTimes) {
    const double inf = std::numeric_limits<double>::infinity();
    const AnimatedCase cases[] = {
        {"before the first interval has passed", {65, 66, 67}, 100, 50, 65, 0},
        {"exactly one interval: not advanced yet", {65, 66, 67}, 100, 100, 65, 0},
        {"250 ms: two steps, phase kept", {65, 66, 67}, 100, 250, 67, 200},
        {"wraps around", {65, 66, 67}, 100, 350, 65, 300},
        {"a day later: one step of arithmetic", {65, 66, 67}, 100, 86'400'100.5, 66, 86'400'100},
        {"no frames: a blank", {}, 100, 250, 32, 0},
        {"interval 0 never advances", {65, 66}, 0, 1e9, 65, 0},
        {"negative interval never advances", {65, 66}, -5, 1e9, 65, 0},
        {"NaN interval never advances", {65, 66}, std::nan(""), 1e9, 65, 0},
        {"infinite interval never advances", {65, 66}, inf, 1e9, 65, 0},
        {"steps beyond counting restart the phase", {65, 66}, 1e-300, 1e9, 65, 1e9},
        {"a clock going back changes nothing", {65, 66}, 100, -500, 65, 0},
    };
    // Each case builds a new list and element, so every clock starts from frame_time 0 and frame
    // 0.
    for (const AnimatedCase& c : cases) {
        SCOPED_TRACE(c.name);
        MazeDrawList list;
        MazeDrawListAnimatedElement element(&list, 0);
        element.update_glyph_list(c.frames);
        // setInterval returns true even for the zero, negative, NaN and infinite intervals.
        EXPECT_TRUE(element.setInterval(c.interval));
        EXPECT_EQ(element.glyph_at(c.now), c.glyph);
        EXPECT_EQ(element.frame_time(), c.frame_time_after);
    }
}

// Fixed at 150 with interval 100, one step has passed, so the element shows frame 1, glyph 66.
double fixed_clock() { return 150.0; }

// The clock is set on the class, not on one element, so it is cleared again right after the draw.
TEST(MazeDrawListAnimatedElement, DrawingReadsTheInjectedClockAndShorterListsResetOnlyWhenNeeded) {
    MazeDrawListAnimatedElement::set_clock(&fixed_clock);
    MazeDrawList list;
    MazeDrawListAnimatedElement element(&list, 0);
    element.update_glyph_list({65, 66, 67});
    element.setInterval(100);
    RecordingGraphics g;
    list.draw_entries(g, 0, 1000, false, 0.0f, 0.0f);
    EXPECT_EQ(g.codes(), std::vector<int>{66});
    MazeDrawListAnimatedElement::set_clock(nullptr);

    EXPECT_EQ(element.frame(), 1u);
    // A shorter list keeps the current frame while it is still in range and resets it to 0 when it
    // is not.
    element.update_glyph_list({70, 71});  // frame 1 is still in range
    EXPECT_EQ(element.frame(), 1u);
    element.update_glyph_list({80});
    EXPECT_EQ(element.frame(), 0u);
    element.update_glyph_list({});
    EXPECT_EQ(element.glyph_at(1e6), 32);
}

// Both element kinds check their list when constructed, and a null list ends the process with code
// 43 and the magic message.
TEST(MazeDrawListDeathTest, ElementsWithoutALiveListAreFatal) {
    // Fatal reports go to standard output; the death test reads standard error.
    EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), MazeDrawListElement(nullptr, 'A', 0, 0.0)),
                testing::ExitedWithCode(43), "MazeDrawListElement got something without correct magic. Aborting!");
    EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), MazeDrawListAnimatedElement(nullptr, 0)),
                testing::ExitedWithCode(43), "MazeDrawListElement got something without correct magic. Aborting!");
}

}  // namespace
