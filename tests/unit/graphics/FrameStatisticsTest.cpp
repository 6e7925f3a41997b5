// FrameStatisticsTest.cpp: the frame statistics' arithmetic on fed frame times, the overlay on
// pixels read back, and the live-element counts it prints.
#include "graphics/FrameStatistics.h"
#include "graphics/LiveElementCounters.h"
#include "script_api/binding/Binding.h"
#include "unit/graphics/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using test_support::HeadlessRenderer;
using test_support::rgb;

namespace {

constexpr std::uint64_t ticks_per_second = 10'000;  // frame times in tenths of a millisecond

// Frame statistics with the overlay shown, played through frames of the given lengths (ms).
class PlayedFrames {
public:
    PlayedFrames() {
        statistics.info_toggle();
        statistics.frame_started_at(now);
    }
    void play(double milliseconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            now += static_cast<std::uint64_t>(std::llround(milliseconds * 10));
            statistics.frame_started_at(now);
            statistics.take_sample(ticks_per_second);
        }
    }
    std::string line(std::size_t i) const { return statistics.overlay_lines()[i]; }

    tw::FrameStatistics statistics;
    std::uint64_t now = 1'000'000;
};

TEST(FrameStatistics, RatesOfSteadyFramesAppearOnTheSixthShownFrame) {
    PlayedFrames frames;
    for (int i = 0; i < 5; ++i) {
        frames.play(16.7);
        EXPECT_EQ(frames.line(0), "inffps (min=inf)") << "frame " << i;
        EXPECT_EQ(frames.line(1), "inf>inf>inf");
    }
    frames.play(16.7);
    EXPECT_EQ(frames.line(0), "59.9fps (min=59.9)");
    EXPECT_EQ(frames.line(1), "59.9>59.9>59.9");
}

TEST(FrameStatistics, OneSlowFrameIsTheWorstRateWhileItIsKept) {
    PlayedFrames frames;
    frames.play(16.7, 10);
    frames.play(100);
    frames.play(16.7, 7);  // 18 shown frames: the figures were computed at the 18th
    EXPECT_EQ(frames.line(0), "59.9fps (min=59.9)");  // the slow frame is no longer among the 5 newest
    EXPECT_EQ(frames.line(1), "59.9>46.9>10.0");
    frames.play(16.7, static_cast<int>(tw::FrameTimes::sample_limit));  // 3618 shown: computed again
    EXPECT_EQ(frames.statistics.times().size(), tw::FrameTimes::sample_limit);
    EXPECT_EQ(frames.line(1), "59.9>59.9>59.9");  // the slow frame has dropped out
}

TEST(FrameStatistics, HiddenFiguresStayUncomputedAndMinimumIsHeldAt9999) {
    tw::FrameTimes times;
    times.add(20'000);
    times.recompute();
    EXPECT_EQ(times.overall_min_ms, 9999);
    EXPECT_EQ(times.overall_max_ms, 20'000);
    EXPECT_EQ(times.recent_average_ms, 20'000);

    PlayedFrames frames;
    frames.statistics.info_toggle();  // hidden again
    frames.play(10, 12);
    EXPECT_EQ(frames.statistics.times().size(), 12u);  // samples are still taken
    EXPECT_EQ(frames.line(0), "inffps (min=inf)");
}

TEST(FrameStatistics, CountsFollowLiveElementsAndTheScriptLine) {
    using DrawListCounted = tw::CountedElement<&tw::LiveElementCounters::draw_list_elements>;
    using MazeCounted = tw::CountedElement<&tw::LiveElementCounters::maze_elements>;
    const int draw_list_before = tw::live_element_counters().draw_list_elements;
    const int maze_before = tw::live_element_counters().maze_elements;
    tw::FrameStatistics statistics;
    {
        std::vector<DrawListCounted> elements(3);
        elements.pop_back();
        MazeCounted cell;
        statistics.set_lua_info_string("level 3 \xE2\x96\x88");
        EXPECT_EQ(statistics.overlay_lines()[2], "DLE:" + std::to_string(draw_list_before + 2));
        EXPECT_EQ(statistics.overlay_lines()[3], "MD:" + std::to_string(maze_before + 1));
        EXPECT_EQ(statistics.overlay_lines()[4], "level 3 \xE2\x96\x88");
    }
    EXPECT_EQ(statistics.overlay_lines()[2], "DLE:" + std::to_string(draw_list_before));
}

// An element that scripts make and the collector destroys, as scene elements are.
struct ScriptElement {
    tw::CountedElement<&tw::LiveElementCounters::draw_list_elements> counted;
};

TEST(FrameStatistics, CountsFollowElementsTheCollectorDestroys) {
    std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
    lua_State* L = state.get();
    luaL_openlibs(L);
    bind::Namespace::global(L, "api").begin_class<ScriptElement>("Element").constructor<>().end_class();
    const int before = tw::live_element_counters().draw_list_elements;
    tw::FrameStatistics statistics;
    ASSERT_EQ(luaL_dostring(L, "a, b, c = api.Element(), api.Element(), api.Element() b = nil collectgarbage()"), LUA_OK);
    EXPECT_EQ(statistics.overlay_lines()[2], "DLE:" + std::to_string(before + 2));
    state.reset();
    EXPECT_EQ(statistics.overlay_lines()[2], "DLE:" + std::to_string(before));
}

// The overlay in a 256 x 192 window: 32-pixel cells of 8-pixel test glyphs (white squares inset by
// one glyph pixel, so 4 window pixels).
class Overlay : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(r.ok());
        r.load_test_glyphs(0);
        Viewport small;
        small.SetRect(100, 100, 20, 20);
        small.SetCellSize(4);
        r.graphics().set_viewport(small);
    }
    void frame(tw::FrameStatistics& statistics) {
        statistics.frame_started();
        statistics.draw_overlay(r.graphics());
    }
    HeadlessRenderer r{256, 192};
};

TEST_F(Overlay, ShownItPrintsWhiteOnHalfBlueAndLeavesItsViewport) {
    tw::FrameStatistics statistics;
    statistics.info_toggle();
    frame(statistics);
    EXPECT_EQ(r.graphics().viewport().w, 20);  // the very first frame draws nothing
    frame(statistics);
    EXPECT_EQ(r.graphics().viewport().w, 1024);
    EXPECT_EQ(r.graphics().viewport().cell_size, 32);
    const auto white = rgb(205, 205, 205);
    EXPECT_EQ(r.pixel(16, 16), white);                  // line 0, first glyph
    EXPECT_EQ(r.pixel(1, 1), rgb(0, 0, 128));           // its cell border: the half-blue background
    EXPECT_EQ(r.pixel(16, 3 * 32 + 16), white);         // line 3: "MD:..."
    EXPECT_EQ(r.pixel(16, 4 * 32 + 16), rgb(0, 0, 0));  // line 4: the script's line is empty
}

TEST_F(Overlay, HiddenItDrawsNothingButSetsItsViewport) {
    tw::FrameStatistics statistics;
    frame(statistics);
    frame(statistics);
    EXPECT_EQ(r.graphics().viewport().w, 1024);
    EXPECT_EQ(r.pixel(16, 16), rgb(0, 0, 0));
    EXPECT_EQ(r.pixel(1, 1), rgb(0, 0, 0));
}

}  // namespace
