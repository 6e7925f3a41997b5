// PushEvents.h: input events put into SDL's queue, for tests that run the frame loop on them.
#pragma once

#include <SDL.h>

namespace test_support {

// type is whichever button event the caller passes. The event is zeroed first so unset fields are
// 0, and SDL_PushEvent's result is not checked.
inline void push_button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    SDL_PushEvent(&e);
}

// state is the mask of buttons held during the motion.
inline void push_motion(int x, int y, Uint32 state) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    SDL_PushEvent(&e);
}

// SDL_MULTIGESTURE events use normalised floats for x and y, not pixels.
inline void push_gesture(Uint16 fingers, float d_theta, float d_dist, float x, float y) {
    SDL_Event e{};
    e.type = SDL_MULTIGESTURE;
    e.mgesture.numFingers = fingers;
    e.mgesture.dTheta = d_theta;
    e.mgesture.dDist = d_dist;
    e.mgesture.x = x;
    e.mgesture.y = y;
    SDL_PushEvent(&e);
}

// A nonzero repeat marks the key event as an auto-repeat.
inline void push_key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
}

inline void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace test_support
