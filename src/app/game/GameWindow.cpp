// GameWindow.cpp: creating the window, refreshing the screen values, switching full screen.
#include "app/game/GameWindow.h"

#include "app/core/Diagnostics.h"
#include "app/core/Numeric.h"

#include <cmath>
#include <stdexcept>

namespace tw {

// Every function below reads and writes this one instance, which is built on the first call and
// kept for the rest of the process.
ScreenValues& screen() {
    static ScreenValues values;
    return values;
}

// Example: a 1920 x 1080 desktop gives 1680 x 945 when windowed, or 1920 x 1080 unchanged when
// fullscreen.
Size initial_window_size(Size desktop, bool fullscreen) {
    if (fullscreen) {
        return desktop;
    }
    return {truncate_to_int(desktop.width * 0.875), truncate_to_int(desktop.height * 0.875)};
}

// Example: on a 1920 x 1080 desktop, width 1056 gives height 792, under the limit of 972, so it is
// kept. On 3840 x 1080, 2112 x 1584 exceeds 972 and both sides shrink by 972/1584 to about 1296 x
// 972, which keeps 4:3.
Size windowed_size_after_fullscreen(Size desktop) {
    int width = truncate_to_int(desktop.width * 0.55);
    int height = truncate_to_int(width * 0.75);
    double limit = desktop.height * 0.9;
    if (height > limit) {
        double factor = limit / height;
        width = truncate_to_int(width * factor);
        height = truncate_to_int(height * factor);
    }
    return {width, height};
}

void window_to_drawable(const ScreenValues& values, int& x, int& y) {
    // Multiplying first keeps positions exact when the drawable equals the window. A size of 0 or less
    // (no window yet, or values not read) leaves positions as they are.
    if (values.window_width > 0) {
        // Example: window 800 x 600, drawable 1600 x 1200, x = 100 becomes 1600 * 100 / 800 = 200.
        x = truncate_to_int(static_cast<double>(values.drawable_width) * x / values.window_width);
    }
    if (values.window_height > 0) {
        y = truncate_to_int(static_cast<double>(values.drawable_height) * y / values.window_height);
    }
}

// The squares are summed in 64 bits because one large side squared can overflow 32 bits. Example:
// 1920 x 1080 gives sqrt(4852800) ≈ 2202.9, truncated to 2202.
std::int32_t diagonal_of(std::int32_t width, std::int32_t height) {
    std::int64_t sum = static_cast<std::int64_t>(width) * width + static_cast<std::int64_t>(height) * height;
    return truncate_to_int(std::sqrt(static_cast<double>(sum)));
}

}  // namespace tw

namespace {

// Reads display 0. On failure the process ends through fatal_sdl_error, with SDL's error text
// added to the message.
SDL_DisplayMode desktop_mode_or_fatal() {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        std::string message = std::string("GetInitialScreenSettings() SDL_GetDesktopDisplayMode()") + SDL_GetError();
        fatal_sdl_error(message.c_str());
    }
    return mode;
}

// A window size a script asked for: at least one pixel each way, both or neither given.
void check_window_size(std::optional<std::int32_t> width, std::optional<std::int32_t> height) {
    if (width.has_value() != height.has_value()) {
        throw std::invalid_argument("window size needs both a width and a height");
    }
    // By this point both values are present or both are absent, so checking width alone is enough.
    if (width && (*width < 1 || *height < 1)) {
        throw std::invalid_argument("window size " + std::to_string(*width) + " x " + std::to_string(*height) +
                                    " is not at least 1 x 1");
    }
}

// ALLOW_HIGHDPI is why the drawable size can differ from the window size on high-density screens.
constexpr Uint32 window_flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;

}  // namespace

// Sets only the window size and the centring, keeping the current fullscreen setting. The window
// is centred only when windowed; fullscreen windows are placed at 0, 0.
void GetInitialScreenSettings() {
    tw::ScreenValues& s = tw::screen();
    SDL_DisplayMode mode = desktop_mode_or_fatal();
    tw::Size size = tw::initial_window_size({mode.w, mode.h}, s.fullscreen);
    s.window_width = size.width;
    s.window_height = size.height;
    s.centre_x = s.centre_y = !s.fullscreen;
}

// The size is checked before anything else, so a bad size throws before the screen values or the
// window change. A size that is given replaces the initial size afterwards.
bool CreateGameWindow(std::optional<std::int32_t> width, std::optional<std::int32_t> height) {
    check_window_size(width, height);
    tw::ScreenValues& s = tw::screen();
    GetInitialScreenSettings();
    if (width) {
        s.window_width = *width;
        s.window_height = *height;
    }
    int x = s.centre_x ? SDL_WINDOWPOS_CENTERED : 0;
    int y = s.centre_y ? SDL_WINDOWPOS_CENTERED : 0;
    Uint32 flags = window_flags | (s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* window = SDL_CreateWindow("Tarnwick Engine", x, y, s.window_width, s.window_height, flags);
    if (window == nullptr) {
        log_message("%s\n", SDL_GetError());
        return false;
    }
    // Stored before update_screen_data so the window's sizes can be read.
    s.game_window = window;
    SDL_DisplayMode mode{};
    // If the desktop mode cannot be read, the display mode is left as SDL chose it.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        SDL_SetWindowDisplayMode(window, &mode);
    }
    update_screen_data(window);
    return true;
}

SDL_Window* GetGameWindow() { return tw::screen().game_window; }

void SetWindowTitle(const std::string& title) {
    if (SDL_Window* window = tw::screen().game_window) {
        SDL_SetWindowTitle(window, title.c_str());
    }
}

// A null window leaves the values as they are. The diagonal comes from the drawable size, so it
// counts physical pixels.
void update_screen_data(SDL_Window* window) {
    if (window == nullptr) {
        return;
    }
    tw::ScreenValues& s = tw::screen();
    SDL_GetWindowSize(window, &s.window_width, &s.window_height);
    SDL_GL_GetDrawableSize(window, &s.drawable_width, &s.drawable_height);
    s.diagonal_pixels = tw::diagonal_of(s.drawable_width, s.drawable_height);
}

void UpdateScreenData_game_window() { update_screen_data(tw::screen().game_window); }

void window_to_drawable(int& x, int& y) { tw::window_to_drawable(tw::screen(), x, y); }

// Both return drawable pixels, not window coordinates.
int GetWindowWidth() { return tw::screen().drawable_width; }
int GetWindowHeight() { return tw::screen().drawable_height; }

float GetWindowDiagonalInches() {
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) != 0) {
        return 0.0f;
    }
    // Uses the diagonal DPI first, then the horizontal, then the vertical. Example: 2202 pixels at
    // 96 dpi is about 22.9 inches.
    float dpi = ddpi != 0 ? ddpi : (hdpi != 0 ? hdpi : vdpi);
    if (dpi == 0) {
        return 0.0f;
    }
    return static_cast<float>(tw::screen().diagonal_pixels) / dpi;
}

bool ToggleFullscreen() {
    tw::ScreenValues& s = tw::screen();
    bool was_fullscreen = s.fullscreen;
    // The flag flips before the window check, so the call also works before a window exists.
    s.fullscreen = !s.fullscreen;
    SDL_Window* window = s.game_window;
    if (window == nullptr) {
        // No window yet: only the setting changes, for the window still to be made.
        return true;
    }
    // Leaving fullscreen: if the switch fails, the flag is restored and false is returned. After
    // it succeeds, the window becomes the 4:3 size and is centred.
    if (was_fullscreen) {
        if (SDL_SetWindowFullscreen(window, 0) != 0) {
            log_message("Unable to switch window mode: %s", SDL_GetError());
            SDL_ClearError();
            s.fullscreen = was_fullscreen;
            return false;
        }
        SDL_DisplayMode mode{};
        SDL_GetDesktopDisplayMode(0, &mode);
        tw::Size size = tw::windowed_size_after_fullscreen({mode.w, mode.h});
        SDL_SetWindowSize(window, size.width, size.height);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        // Entering fullscreen: the window takes the desktop mode and size before switching. A
        // failed switch is logged, the SDL error is cleared, and the flag stays set.
        SDL_DisplayMode mode{};
        SDL_GetDesktopDisplayMode(0, &mode);
        SDL_SetWindowDisplayMode(window, &mode);
        SDL_SetWindowSize(window, mode.w, mode.h);
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            log_message("Unable to switch window mode: %s", SDL_GetError());
            SDL_ClearError();
        }
    }
    // Both directions change the window's sizes, so the cached values are read again.
    update_screen_data(window);
    return true;
}

bool SetWindowSize(std::int32_t width, std::int32_t height) {
    // The size is checked before the window, so a bad size throws even when there is no window.
    check_window_size(width, height);
    SDL_Window* window = tw::screen().game_window;
    if (window == nullptr) {
        return false;
    }
    SDL_SetWindowSize(window, width, height);
    update_screen_data(window);
    return true;
}

bool IsFullscreen() { return tw::screen().fullscreen; }

void close_game_window() {
    tw::ScreenValues& s = tw::screen();
    if (s.game_window == nullptr) {
        return;
    }
    // The renderer is destroyed before the window it belongs to.
    if (SDL_Renderer* renderer = SDL_GetRenderer(s.game_window)) {
        SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(s.game_window);
    // Set to null so that a second call, and GetGameWindow, see no window.
    s.game_window = nullptr;
}
