// Paths.h: every file the engine reads or writes is named by one of these four classes.
// AppResourcePath: the read-only game data beside the executable (<base>data/<relative>).
// SaveDataPath: the per-user save-data folder SDL provides for an organisation and application.
// LoadPath: the save-data copy when one exists, otherwise the resource copy.
// SaveDataPathDeveloper: where to write: save data normally, the game's own data in developer mode.
// The class-wide settings are shared by every Lua state and thread and are not locked: change them
// only while no other thread builds paths (start-up).
#pragma once

#include <memory>
#include <string>

class AppResourcePath {
public:
    explicit AppResourcePath(const std::string& relative);
    virtual ~AppResourcePath() = default;
    virtual const char* c_str() const;
    virtual std::string str() const;

    static void override(const std::string& base);
    static const std::string& base();  // determines the resource base on first use

private:
    std::string full_path_;
};

class SaveDataPath {
public:
    explicit SaveDataPath(const std::string& relative);
    virtual ~SaveDataPath() = default;
    virtual const char* c_str() const;  // nullptr while the save path is unavailable
    virtual std::string str() const;

    static void override(const std::string& base);
    static void set_subfolder(const std::string& name);
    static void set_org_name(const std::string& name);
    static void set_app_name(const std::string& name);
    // The save base, determined on first need; nullptr when it cannot be determined.
    static const char* get_base_pref_path();

    // Puts every class-wide setting back to its initial value (tests only).
    static void reset_settings_for_tests();

private:
    std::string full_path_;
};

class LoadPath {
public:
    explicit LoadPath(const std::string& relative);
    virtual ~LoadPath() = default;
    virtual const char* c_str();
    virtual std::string str();

private:
    const std::string& resolve();

    std::string relative_;
    std::string last_full_path_;
};

class SaveDataPathDeveloper {
public:
    explicit SaveDataPathDeveloper(const std::string& relative);
    virtual ~SaveDataPathDeveloper() = default;
    virtual const char* c_str();
    virtual std::string str();

    // A method for scripts, but the mode is class-wide and read on every query.
    void set_developer_mode(bool on);
    static bool developer_mode();

private:
    template <class Query>
    auto with_current_path(Query query);

    std::string relative_;
    std::unique_ptr<AppResourcePath> resource_path_;
    std::unique_ptr<SaveDataPath> save_path_;
};
