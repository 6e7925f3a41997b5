// SdlEventMirror.h: SDL's event records as script classes, for the events the frame loop hands to
// unknown_event. Each view of an event reads as a copy of its bytes and is written back by assignment.
#pragma once

#include <SDL.h>

namespace bind {
class Namespace;
}

// The script class SDL_Event: SDL's union kept in a struct, so that it can be bound like a class.
struct SdlEventRecord {
    SDL_Event event;
};

// Registers the record classes (joystick views with their fields) and SDL_Event.
void register_sdl_event_mirror(bind::Namespace& ns);
