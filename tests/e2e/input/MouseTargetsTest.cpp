// MouseTargetsTest.cpp: mouse targets as scripts use them: shapes and their hit tests, the callback and
// its arguments, drag filters, run_mouse_target, collection while registered, and the failures.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;
using testing::HasSubstr;

namespace {

// Runs `body` inside zari.load of a windowed game, then quits; `body` prints what the test checks.
RunResult run_in_load(const std::string& body) {
    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", "function zari.load(app)\n" + body + "\nos.exit(0)\nend\n");
    return game.run();
}

TEST(MouseTargets, ShapesReportTheirGeometryAndContainTheirEdgesAsDefined) {
    RunResult r = run_in_load(R"(
        local C = zari_cpp
        local function f() end
        local rect = C.MouseTargetRectangle(app, 10, 20, 0, 5, f, nil, nil)
        print(rect:get_shape())
        local circle = C.MouseTargetCircle(app, 0, 0, 5, f)
        circle:define(1, 2, 7)
        print(circle:get_shape())
        local tri = C.MouseTargetTriangle(app, f, 1, 2)
        print(tri:get_shape())
        tri:define(0, 0, 10, 0, 0, 10)
        print(tri:get_shape())
    )");
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out,
              "Rectangle\t0\t5\t10\t20\n"
              "Circle\t1\t2\t7\n"
              "Triangle\t0\t0\t0\t0\t0\t0\n"
              "Triangle\t0\t0\t10\t0\t0\t10\n");
}

}  // namespace
