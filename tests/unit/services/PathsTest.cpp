// PathsTest.cpp: resource and save-data paths with temporary bases.
#include "services/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test runs against its own per-process folder, set as XDG_DATA_HOME, so save paths resolve
// under a known root; the save settings are reset on both sides of every test so names and a base
// found by one test never reach the next.
class PathsTest : public testing::Test {
protected:
    void SetUp() override {
        // The reset must come before any save path is built, because the save base is looked up
        // once and then kept, as the test on later names shows.
        SaveDataPath::reset_settings_for_tests();
        root = fs::temp_directory_path() / ("tw-paths-" + std::to_string(::getpid()));
        fs::create_directories(root);
        // The last argument 1 overwrites any existing value, so the save base always lands under
        // root, as in root / "Acme/Game/saves/slot1.db".
        setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    void TearDown() override {
        SaveDataPath::reset_settings_for_tests();
        // An empty override brings back the default base, the executable's folder.
        AppResourcePath::override("");
        // remove_all also deletes the organisation and application folders created under root
        // while the test ran.
        fs::remove_all(root);
    }
    // ofstream does not create folders, so the parent folders are made first; the single byte
    // gives the file content.
    static void touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    fs::path root;
};

TEST_F(PathsTest, ResourcePathsAreBaseDataAndRelative) {
    AppResourcePath::override("/tmp/res/");
    // The result is base + "data/" + relative path: "/tmp/res/" + "data/" + "a.png".
    EXPECT_EQ(AppResourcePath("a.png").str(), "/tmp/res/data/a.png");
    EXPECT_STREQ(AppResourcePath("scripts/conf.lua").c_str(), "/tmp/res/data/scripts/conf.lua");
}

TEST_F(PathsTest, ResourceBaseDefaultsToTheExecutablesFolder) {
    AppResourcePath::override("");
    // canonical follows the /proc/self/exe link to the real executable file, so its parent folder
    // is the expected default base.
    fs::path exe = fs::canonical("/proc/self/exe");
    EXPECT_EQ(AppResourcePath("scripts/conf.lua").str(), exe.parent_path().string() + "/data/scripts/conf.lua");
}

TEST_F(PathsTest, SavePathsUseOrganisationApplicationAndSubfolder) {
    SaveDataPath::set_org_name("Acme");
    SaveDataPath::set_app_name("Game");
    SaveDataPath::set_subfolder("saves");
    SaveDataPath slot("slot1.db");
    EXPECT_EQ(slot.str(), (root / "Acme/Game/saves/slot1.db").string());
    EXPECT_STREQ(slot.c_str(), slot.str().c_str());
    EXPECT_TRUE(fs::is_directory(root / "Acme/Game"));  // SDL makes the folder

    SaveDataPath::set_app_name("Other");  // names set after the base was found change nothing
    EXPECT_EQ(SaveDataPath("x").str(), (root / "Acme/Game/saves/x").string());
}

TEST_F(PathsTest, DefaultNamesAreUsedWithoutSettings) {
    // Without settings, the organisation and application names are "my_company" and "my_new_app",
    // and the base text ends in a slash.
    EXPECT_STREQ(SaveDataPath::get_base_pref_path(), (root / "my_company/my_new_app/").c_str());
}

TEST_F(PathsTest, EmptyApplicationNameMakesSavePathsUnavailableForGood) {
    SaveDataPath::set_app_name("");
    EXPECT_EQ(SaveDataPath::get_base_pref_path(), nullptr);
    EXPECT_EQ(SaveDataPath("a").c_str(), nullptr);
    SaveDataPath::set_app_name("back");
    EXPECT_EQ(SaveDataPath("a").c_str(), nullptr);
    EXPECT_EQ(SaveDataPath("a").str(), "");  // no base: empty, never "a" in the working folder
    EXPECT_STREQ(SaveDataPath::get_base_pref_path(), "");  // unavailable: the base's current text

    // The override changes what str() returns, but c_str() stays null.
    SaveDataPath::override("/tmp/saves/");
    EXPECT_EQ(SaveDataPath("a").str(), "/tmp/saves/a");
    EXPECT_EQ(SaveDataPath("a").c_str(), nullptr);  // still unavailable after an override
}

TEST_F(PathsTest, LoadPathPrefersAnExistingSaveCopyOnEveryQuery) {
    AppResourcePath::override("/games/x/");
    // The save copy is checked on each query, not at construction, so this same object follows the
    // file as it appears and disappears.
    LoadPath main_script("scripts/main.lua");
    EXPECT_EQ(main_script.str(), "/games/x/data/scripts/main.lua");

    fs::path saved = root / "my_company/my_new_app/scripts/main.lua";
    touch(saved);
    EXPECT_EQ(main_script.str(), saved.string());
    EXPECT_STREQ(main_script.c_str(), saved.c_str());

    fs::remove(saved);
    EXPECT_EQ(main_script.str(), "/games/x/data/scripts/main.lua");
}

TEST_F(PathsTest, DeveloperModeSwitchesExistingObjectsToTheResources) {
    AppResourcePath::override("/games/x/");
    SaveDataPathDeveloper font("glyphs/font.txt");
    EXPECT_EQ(font.str(), (root / "my_company/my_new_app/glyphs/font.txt").string());
    SaveDataPathDeveloper other("other");
    // Developer mode is shared state: switching it through other also moves font, built earlier,
    // to the resources folder.
    other.set_developer_mode(true);
    EXPECT_EQ(font.str(), "/games/x/data/glyphs/font.txt");
    EXPECT_STREQ(font.c_str(), "/games/x/data/glyphs/font.txt");
    other.set_developer_mode(false);
    EXPECT_EQ(font.str(), (root / "my_company/my_new_app/glyphs/font.txt").string());
}

}  // namespace
