// Paths.cpp: resource and save-data bases, determined lazily through SDL, and the four path classes.
#include "services/Paths.h"

#include "app/core/Diagnostics.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace {

// Shared by every path object. An empty base means it has not been determined yet.
struct PathSettings {
    std::string resource_base;
    std::string save_base;
    std::string subfolder;
    std::string org_name = "my_company";
    std::string app_name = "my_new_app";
    bool save_path_unavailable = false;
    bool developer_mode = false;
};

PathSettings& settings() {
    static PathSettings s;
    return s;
}

void use_backslashes(std::string& path) { std::replace(path.begin(), path.end(), '/', '\\'); }

bool ends_in_backslash(const std::string& text) { return !text.empty() && text.back() == '\\'; }

// A file counts as present only if it can be opened for reading.
bool file_is_readable(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    std::fclose(f);
    return true;
}

}  // namespace

// ---- AppResourcePath ----

const std::string& AppResourcePath::base() {
    PathSettings& s = settings();
    // A base set by override is used as is, and SDL is never asked. Overriding with an empty
    // string makes the next call ask SDL again.
    if (s.resource_base.empty()) {
        if (char* sdl_base = SDL_GetBasePath()) {
            s.resource_base = sdl_base;
            SDL_free(sdl_base);
        } else {
            log_message("AppResourcePath SDL_GetBasePath failed: %s", SDL_GetError());
            s.resource_base = "./";
        }
    }
    return s.resource_base;
}

AppResourcePath::AppResourcePath(const std::string& relative) {
    // Read before base() fills the base, so only the construction that triggers the SDL lookup
    // sees true.
    bool base_from_sdl_now = settings().resource_base.empty();
    const std::string& b = base();
    full_path_ = b + "data/" + relative;
    // Windows-style bases get backslashes, but only on the construction that asked SDL.
    if (base_from_sdl_now && ends_in_backslash(b)) {
        use_backslashes(full_path_);
    }
}

const char* AppResourcePath::c_str() const { return full_path_.c_str(); }
std::string AppResourcePath::str() const { return full_path_; }
void AppResourcePath::override(const std::string& new_base) { settings().resource_base = new_base; }

// ---- SaveDataPath ----

const char* SaveDataPath::get_base_pref_path() {
    PathSettings& s = settings();
    // Once set, the flag stays set until reset_settings_for_tests; the stored base is then
    // returned even if it is empty.
    if (s.save_path_unavailable) {
        return s.save_base.c_str();
    }
    if (!s.save_base.empty()) {
        return s.save_base.c_str();
    }
    // Empty names mark the save path unavailable without asking SDL.
    if (s.app_name.empty() || s.org_name.empty()) {
        s.save_path_unavailable = true;
        return nullptr;
    }
    char* pref = SDL_GetPrefPath(s.org_name.c_str(), s.app_name.c_str());
    if (pref == nullptr) {
        log_message("SaveDataPath SDL_GetPrefPath failed: %s", SDL_GetError());
        s.save_path_unavailable = true;
        return nullptr;
    }
    s.save_base = pref;
    SDL_free(pref);
    return s.save_base.c_str();
}

SaveDataPath::SaveDataPath(const std::string& relative) {
    const char* base = get_base_pref_path();
    // full_path_ stays empty here.
    if (base == nullptr || *base == '\0') {
        return;  // no base: an empty path, never one relative to the working folder
    }
    std::string b = base;
    const std::string& subfolder = settings().subfolder;
    // The subfolder is joined with '/', which becomes '\' below when the base ends in one; base
    // "B/", subfolder "saves" and "a.sav" give "B/saves/a.sav".
    full_path_ = subfolder.empty() ? b + relative : b + subfolder + "/" + relative;
    if (ends_in_backslash(b)) {
        use_backslashes(full_path_);
    }
}

const char* SaveDataPath::c_str() const {
    // The flag is read at call time, not at construction, so a path built before the lookup failed
    // also returns nullptr.
    return settings().save_path_unavailable ? nullptr : full_path_.c_str();
}
std::string SaveDataPath::str() const { return full_path_; }
void SaveDataPath::override(const std::string& new_base) { settings().save_base = new_base; }
void SaveDataPath::set_subfolder(const std::string& name) { settings().subfolder = name; }
void SaveDataPath::set_org_name(const std::string& name) { settings().org_name = name; }
void SaveDataPath::set_app_name(const std::string& name) { settings().app_name = name; }
// Clears the bases, names and flags alike, so the next use asks SDL afresh.
void SaveDataPath::reset_settings_for_tests() { settings() = PathSettings{}; }

// ---- LoadPath ----

LoadPath::LoadPath(const std::string& relative) : relative_(relative) {}

const std::string& LoadPath::resolve() {
    // Evaluated on every call: a save copy that becomes readable later wins from then on.
    // Otherwise the resource path is used.
    SaveDataPath saved(relative_);
    const char* save_copy = saved.c_str();
    if (save_copy != nullptr && file_is_readable(save_copy)) {
        last_full_path_ = save_copy;
    } else {
        last_full_path_ = AppResourcePath(relative_).str();
    }
    return last_full_path_;
}

// The pointer belongs to last_full_path_ and lasts until this object resolves again.
const char* LoadPath::c_str() { return resolve().c_str(); }
std::string LoadPath::str() { return resolve(); }

// ---- SaveDataPathDeveloper ----

SaveDataPathDeveloper::SaveDataPathDeveloper(const std::string& relative) : relative_(relative) {}

// Calls query on the resource path in developer mode, else on the save path; each is made on first use.
template <class Query>
auto SaveDataPathDeveloper::with_current_path(Query query) {
    // The mode is read on every call. Each path is built once and cached separately, so switching
    // modes moves between two fixed paths.
    if (developer_mode()) {
        if (!resource_path_) {
            resource_path_ = std::make_unique<AppResourcePath>(relative_);
        }
        return query(*resource_path_);
    }
    if (!save_path_) {
        save_path_ = std::make_unique<SaveDataPath>(relative_);
    }
    return query(*save_path_);
}

const char* SaveDataPathDeveloper::c_str() {
    return with_current_path([](const auto& path) { return path.c_str(); });
}

std::string SaveDataPathDeveloper::str() {
    return with_current_path([](const auto& path) { return path.str(); });
}

// Process-wide: it applies to every SaveDataPathDeveloper on its next call.
void SaveDataPathDeveloper::set_developer_mode(bool on) { settings().developer_mode = on; }
bool SaveDataPathDeveloper::developer_mode() { return settings().developer_mode; }
