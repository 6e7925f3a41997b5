// GameWindow.h: the one game window and the screen values other code reads: window size in window
// coordinates, drawable size in pixels (larger on high-density screens), the diagonal, fullscreen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tw {

struct ScreenValues {
    SDL_Window* game_window = nullptr;
    bool fullscreen = false;
    bool centre_x = false;
    bool centre_y = false;
    std::int32_t window_width = 0;
    std::int32_t window_height = 0;
    std::int32_t drawable_width = 0;
    std::int32_t drawable_height = 0;
    std::int32_t diagonal_pixels = 0;
};

// The mouse id that marks mouse events a script pushed into SDL's queue: their positions are drawable
// pixels already, so the frame loop takes them as they are.
inline constexpr Uint32 script_mouse_id = SDL_TOUCH_MOUSEID - 1;

// The process-wide screen values (main thread only).
ScreenValues& screen();

struct Size {
    std::int32_t width;
    std::int32_t height;
    bool operator==(const Size&) const = default;
};

// The size the first window asks for: the desktop when fullscreen, else 87.5 % of it.
Size initial_window_size(Size desktop, bool fullscreen);
// The 4:3 window that leaving fullscreen makes: 55 % of the desktop width, within 90 % of its height.
Size windowed_size_after_fullscreen(Size desktop);
// Converts a window position to drawable pixels with the given screen values.
void window_to_drawable(const ScreenValues& values, int& x, int& y);
// The drawable diagonal, truncated.
std::int32_t diagonal_of(std::int32_t width, std::int32_t height);

}  // namespace tw

void GetInitialScreenSettings();
// Creates the game window; without a size it asks for the size GetInitialScreenSettings chose. A size
// must be positive (std::invalid_argument otherwise; nothing is created).
bool CreateGameWindow(std::optional<std::int32_t> width = {}, std::optional<std::int32_t> height = {});
SDL_Window* GetGameWindow();
void SetWindowTitle(const std::string& title);
void update_screen_data(SDL_Window* window);
void UpdateScreenData_game_window();
void window_to_drawable(int& x, int& y);
int GetWindowWidth();
int GetWindowHeight();
float GetWindowDiagonalInches();
bool ToggleFullscreen();
// Resizes the game window (its windowed size while it is fullscreen) and refreshes the screen values;
// false when there is no window. A size must be positive (std::invalid_argument otherwise).
bool SetWindowSize(std::int32_t width, std::int32_t height);
bool IsFullscreen();
// At exit, just before SDL shuts down: destroys the window's renderer and the window, which SDL itself
// would leave behind.
void close_game_window();
