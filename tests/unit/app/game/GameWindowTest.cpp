// GameWindowTest.cpp: window sizes for known desktops, the drawable conversion, the diagonal.
#include "app/game/GameWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(GameWindow, SizesFollowTheDesktop) {
    EXPECT_EQ(tw::initial_window_size({1920, 1080}, false), (tw::Size{1680, 945}));
    EXPECT_EQ(tw::initial_window_size({1920, 1080}, true), (tw::Size{1920, 1080}));
    EXPECT_EQ(tw::windowed_size_after_fullscreen({1920, 1080}), (tw::Size{1056, 792}));
    EXPECT_EQ(tw::windowed_size_after_fullscreen({2560, 1080}), (tw::Size{1296, 972}));
}

TEST(GameWindow, WindowPositionsBecomeDrawablePixels) {
    tw::ScreenValues high_density;
    high_density.window_width = 800;
    high_density.window_height = 600;
    high_density.drawable_width = 1600;
    high_density.drawable_height = 1200;
    int x = 100, y = 50;
    tw::window_to_drawable(high_density, x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);

    // Equal sizes leave every position where it is (dividing first would move some one pixel left).
    tw::ScreenValues same;
    same.window_width = same.drawable_width = 896;
    same.window_height = same.drawable_height = 504;
    for (int p = 0; p < 896; ++p) {
        int px = p, py = p % 504;
        tw::window_to_drawable(same, px, py);
        ASSERT_EQ(px, p);
        ASSERT_EQ(py, p % 504);
    }

    // Before any window exists, or with sizes that make no sense, positions pass unchanged.
    for (int window_size : {0, -640}) {
        tw::ScreenValues no_window;
        no_window.window_width = no_window.window_height = window_size;
        no_window.drawable_width = no_window.drawable_height = 1280;
        int nx = 7, ny = 9;
        tw::window_to_drawable(no_window, nx, ny);
        EXPECT_EQ(nx, 7) << window_size;
        EXPECT_EQ(ny, 9) << window_size;
    }
}

TEST(GameWindow, DiagonalIsTruncated) {
    EXPECT_EQ(tw::diagonal_of(3, 4), 5);
    EXPECT_EQ(tw::diagonal_of(1920, 1080), 2202);
    EXPECT_EQ(tw::diagonal_of(46341, 46341), 65536);  // the squares would overflow 32 bits
}

}  // namespace
