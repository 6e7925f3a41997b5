// ScriptApiDocTest.cpp: the reference lists functions, classes with their members and the values in
// zari with their states and descriptions, and refuses names without a description, descriptions
// without a name, and one meaning given to two names.
#include "ScriptApiDoc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace script_api_doc {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each line holds a kind, a dotted name and its states. The leading # line must be skipped as a
// comment, because the test expects no problems from it.
const char* const names_text = R"(# a comment
function zari_cpp.to_utf8                 nogui thread window
class zari_cpp.Maze                       window
method zari_cpp.Maze.width                window
property zari_cpp.Maze.line               window
class zari_cpp.Rect                       window
property zari_cpp.Rect.x                  window
property zari_cpp.Rect.y                  window
constant zari.SDL_Keycode                 nogui thread window
constant zari.SDL_Keycode.SDLK_a          nogui thread window
constant zari.SDL_Keycode.SDLK_b          nogui thread window
constant zari.platform                    nogui window
)";

// Columns are name | arguments | meaning, and the arguments column may be empty. Rect.* supplies
// the meaning for every Rect member without a line of its own, while Rect.y keeps its own meaning,
// as the expectations for x and y show.
const char* const descriptions_text = R"(
zari_cpp.to_utf8 | (code point) -> string | the UTF-8 text of a code point
zari_cpp.Maze | (columns, lines) | a grid of glyph cells
zari_cpp.Maze.width | () -> integer | columns loaded
zari_cpp.Maze.line | | line | with a bar
zari_cpp.Rect | () | a rectangle
zari_cpp.Rect.* | | a corner's coordinate
zari_cpp.Rect.y | | the top edge
zari.SDL_Keycode | | SDL key codes by name
zari.platform | | the system's name
)";

TEST(ScriptApiDoc, EveryKindOfNameIsWrittenWithItsStatesAndDescription) {
    std::vector<std::string> problems;
    // Both parsers append to the same problems list. render keeps its own list in the Reference it
    // returns.
    const Reference reference = render(parse_names(names_text, problems), parse_descriptions(descriptions_text, problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(reference.problems.empty()) << reference.problems.front();
    const std::string& md = reference.markdown;
    // The states nogui, thread and window together are expected to be written as "all", while a
    // partial set is listed with commas, as the zari.platform row shows.
    EXPECT_THAT(md, HasSubstr("| `to_utf8` | (code point) -> string | all | the UTF-8 text of a code point |\n"));
    // The class heading is expected to capitalise the meaning, end it with a full stop and form
    // the constructor call from the arguments column.
    EXPECT_THAT(md, HasSubstr("### Maze\n\nA grid of glyph cells. Made with `zari_cpp.Maze(columns, lines)`. States: window.\n"));
    EXPECT_THAT(md, HasSubstr("| `width` | method | () -> integer | window | columns loaded |\n"));
    // Everything after the second separator is the meaning, so its own | is kept and escaped as \|
    // in the table cell.
    EXPECT_THAT(md, HasSubstr("| `line` | property |  | window | line \\| with a bar |\n"));
    // Constants nested under another constant are expected to appear as its keys, not as rows of
    // their own.
    EXPECT_THAT(md, HasSubstr("| `zari.SDL_Keycode` | all | SDL key codes by name; keys: `SDLK_a`, `SDLK_b` |\n"));
    EXPECT_THAT(md, HasSubstr("| `x` | property |  | window | a corner's coordinate |\n"));  // from Rect.*
    EXPECT_THAT(md, HasSubstr("| `y` | property |  | window | the top edge |\n"));
    EXPECT_THAT(md, HasSubstr("| `zari.platform` | nogui, window | the system's name |\n"));
}

TEST(ScriptApiDoc, UndescribedNamesStaleDescriptionsAndMalformedLinesAreProblems) {
    std::vector<std::string> problems;
    // The second line lacks states, so it is reported with its 1-based line number and yields no
    // entry.
    const auto names = parse_names("function zari_cpp.new_thing window\nfunction zari_cpp.broken\n", problems);
    const auto descriptions = parse_descriptions(
        "zari_cpp.old_thing | () | gone\nzari_cpp.x | no meaning\nzari_cpp.y | | \nzari_cpp.Old.* | | gone too\n", problems);
    EXPECT_THAT(problems, ElementsAre("names line 2: kind, name and states expected",
                                      "descriptions line 2: name | arguments | meaning expected",
                                      "descriptions line 3: a name and a meaning are needed"));
    // Undescribed names come first, then stale descriptions. Old.* is stale because no Old class
    // is registered, and it sorts before old_thing because 'O' has a lower byte value than 'o'.
    EXPECT_THAT(render(names, descriptions).problems,
                ElementsAre("zari_cpp.new_thing: registered but not described",
                            "zari_cpp.Old.*: described but not registered",
                            "zari_cpp.old_thing: described but not registered"));
}

TEST(ScriptApiDoc, TwoNamesWithOneMeaningAreAProblem) {
    std::vector<std::string> problems;
    const auto names = parse_names("class zari_cpp.Info window\nproperty zari_cpp.Info.name window\n"
                                   "property zari_cpp.Info.flags window\nfunction zari_cpp.f window\n",
                                   problems);
    // Info.* hands the same meaning to name and flags, and f gives that same text explicitly. The
    // class's own meaning differs, so it is not a duplicate.
    const auto descriptions = parse_descriptions(
        "zari_cpp.Info | () | a renderer's capabilities\nzari_cpp.Info.* | | one capability\nzari_cpp.f | () | one capability\n",
        problems);
    // Each later holder of a meaning is reported against the first, Info.name.
    EXPECT_THAT(render(names, descriptions).problems,
                ElementsAre("zari_cpp.Info.flags: the same meaning as zari_cpp.Info.name (one capability)",
                            "zari_cpp.f: the same meaning as zari_cpp.Info.name (one capability)"));
}

}  // namespace
}  // namespace script_api_doc
