// SdlInputApi.cpp: the thin SDL wrappers over joysticks and game controllers.
//
// Joysticks and game controllers reach scripts as handles that hold one of SDL's references to the
// device (SDL counts opens): the collector, or SDL_JoystickClose / SDL_GameControllerClose, gives it
// back, and a closed handle is an error to use instead of a pointer into freed memory. Functions that
// find a device (by instance id, or a controller's joystick) open it once more for their handle.
//
// Where SDL's types have no script class: SDL booleans cross as booleans, GUIDs as their 32-digit
// string form, axes, buttons and power levels as numbers, a button binding as its type followed by
// its values, an integer out-pointer as a further result, and the mapping stream of
// SDL_GameControllerAddMappingsFromRW as the mapping text itself.
#include "script_api/SdlInputApi.h"

#include <SDL.h>
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

void close_joystick(void* joystick) { SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick)); }
void close_controller(void* controller) { SDL_GameControllerClose(static_cast<SDL_GameController*>(controller)); }

// The device index of an opened joystick, or -1 once it is gone.
int device_index_of(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            return i;
        }
    }
    return -1;
}

// Pushes a new handle on the joystick that is open as instance `id` (nil if none is): opening it
// again takes a reference of the handle's own.
void push_joystick_for_instance(lua_State* L, SDL_JoystickID id) {
    const int index = SDL_JoystickFromInstanceID(id) != nullptr ? device_index_of(id) : -1;
    bind::push_handle(L, index >= 0 ? SDL_JoystickOpen(index) : nullptr, &close_joystick);
}

void push_controller_for_instance(lua_State* L, SDL_JoystickID id) {
    const int index = SDL_GameControllerFromInstanceID(id) != nullptr ? device_index_of(id) : -1;
    bind::push_handle(L, index >= 0 ? SDL_GameControllerOpen(index) : nullptr, &close_controller);
}

SDL_Joystick* joystick_arg(lua_State* L, int idx) { return bind::to<SDL_Joystick*>(L, idx); }
SDL_GameController* controller_arg(lua_State* L, int idx) { return bind::to<SDL_GameController*>(L, idx); }

void push_guid(lua_State* L, SDL_JoystickGUID guid) {
    std::array<char, 33> text{};
    SDL_JoystickGetGUIDString(guid, text.data(), static_cast<int>(text.size()));
    lua_pushstring(L, text.data());
}

// A string SDL allocated for the caller: pushed (nil for null), then freed.
void push_and_free(lua_State* L, char* text) {
    if (text == nullptr) {
        lua_pushnil(L);
        return;
    }
    lua_pushstring(L, text);
    SDL_free(text);
}

// Open(device index) gives a handle or nil; Close(handle) gives the handle's reference back (nil
// does nothing, as in SDL).
template <class Device, Device* (*open)(int), void (*release)(void*)>
int open_device(lua_State* L) {
    bind::push_handle(L, open(bind::check_integer(L, 1)), release);
    return 1;
}

template <class Device, void (*release)(void*)>
int close_device(lua_State* L) {
    if (!lua_isnoneornil(L, 1)) {
        release(bind::take_handle<Device>(L, 1, release));
    }
    return 0;
}

// ---- joysticks ----

int lua_JoystickFromInstanceID(lua_State* L) {
    push_joystick_for_instance(L, static_cast<SDL_JoystickID>(bind::check_integer(L, 1)));
    return 1;
}

// SDL reads its arrays at any index below the count, negative ones included: those give 0 here.
template <class R, R (*read)(SDL_Joystick*, int)>
int joystick_element(lua_State* L) {
    SDL_Joystick* joystick = joystick_arg(L, 1);
    const int index = bind::check_integer(L, 2);
    lua_pushnumber(L, index < 0 ? 0 : read(joystick, index));
    return 1;
}

// SDL_JoystickGetBall(joystick, ball): SDL's result, then dx and dy.
int lua_JoystickGetBall(lua_State* L) {
    SDL_Joystick* joystick = joystick_arg(L, 1);
    const int ball = bind::check_integer(L, 2);
    int dx = 0;
    int dy = 0;
    const int result = ball < 0 ? -1 : SDL_JoystickGetBall(joystick, ball, &dx, &dy);
    lua_pushnumber(L, result);
    lua_pushnumber(L, dx);
    lua_pushnumber(L, dy);
    return 3;
}

int lua_JoystickGetDeviceGUID(lua_State* L) {
    push_guid(L, SDL_JoystickGetDeviceGUID(bind::check_integer(L, 1)));
    return 1;
}

int lua_JoystickGetGUID(lua_State* L) {
    push_guid(L, SDL_JoystickGetGUID(joystick_arg(L, 1)));
    return 1;
}

// Both take a GUID's string form and give it back as SDL writes it.
int lua_JoystickGUIDString(lua_State* L) {
    push_guid(L, SDL_JoystickGetGUIDFromString(luaL_checkstring(L, 1)));
    return 1;
}

// ---- game controllers ----

int lua_GameControllerFromInstanceID(lua_State* L) {
    push_controller_for_instance(L, static_cast<SDL_JoystickID>(bind::check_integer(L, 1)));
    return 1;
}

int lua_GameControllerGetJoystick(lua_State* L) {
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller_arg(L, 1));
    if (joystick == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    push_joystick_for_instance(L, SDL_JoystickInstanceID(joystick));
    return 1;
}

// A binding as its type (SDL_CONTROLLER_BINDTYPE_*: 0 none, 1 button, 2 axis, 3 hat), then the
// button, the axis, or the hat and its mask.
int push_bind(lua_State* L, SDL_GameControllerButtonBind bind) {
    lua_pushnumber(L, bind.bindType);
    switch (bind.bindType) {
    case SDL_CONTROLLER_BINDTYPE_BUTTON:
        lua_pushnumber(L, bind.value.button);
        return 2;
    case SDL_CONTROLLER_BINDTYPE_AXIS:
        lua_pushnumber(L, bind.value.axis);
        return 2;
    case SDL_CONTROLLER_BINDTYPE_HAT:
        lua_pushnumber(L, bind.value.hat.hat);
        lua_pushnumber(L, bind.value.hat.hat_mask);
        return 3;
    default:
        return 1;
    }
}

int lua_GameControllerGetBindForAxis(lua_State* L) {
    SDL_GameController* controller = controller_arg(L, 1);
    return push_bind(L, SDL_GameControllerGetBindForAxis(controller, static_cast<SDL_GameControllerAxis>(bind::check_integer(L, 2))));
}

int lua_GameControllerGetBindForButton(lua_State* L) {
    SDL_GameController* controller = controller_arg(L, 1);
    return push_bind(L, SDL_GameControllerGetBindForButton(controller,
                                                           static_cast<SDL_GameControllerButton>(bind::check_integer(L, 2))));
}

// SDL_GameControllerAddMappingsFromRW(mapping text): the mappings of the text, one a line.
int lua_GameControllerAddMappingsFromRW(lua_State* L) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    SDL_RWops* stream = SDL_RWFromConstMem(text, static_cast<int>(std::min<std::size_t>(length, INT32_MAX)));
    lua_pushnumber(L, stream == nullptr ? -1 : SDL_GameControllerAddMappingsFromRW(stream, 1));
    return 1;
}

int lua_GameControllerMapping(lua_State* L) {
    push_and_free(L, SDL_GameControllerMapping(controller_arg(L, 1)));
    return 1;
}

int lua_GameControllerMappingForGUID(lua_State* L) {
    push_and_free(L, SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(luaL_checkstring(L, 1))));
    return 1;
}

bool is_true(SDL_bool value) { return value == SDL_TRUE; }

}  // namespace

void register_input_device_functions(bind::Namespace& ns) {
    ns.function("SDL_JoystickClose",            &close_device<SDL_Joystick, &close_joystick>)
      .function("SDL_JoystickEventState",       &SDL_JoystickEventState)
      .function("SDL_JoystickFromInstanceID",   &lua_JoystickFromInstanceID)
      .function("SDL_JoystickGetAxis",          &joystick_element<Sint16, &SDL_JoystickGetAxis>)
      .function("SDL_JoystickGetButton",        &joystick_element<Uint8, &SDL_JoystickGetButton>)
      .function("SDL_JoystickGetHat",           &joystick_element<Uint8, &SDL_JoystickGetHat>)
      .function("SDL_JoystickInstanceID",       &SDL_JoystickInstanceID)
      .function("SDL_JoystickName",             &SDL_JoystickName)
      .function("SDL_JoystickNameForIndex",     &SDL_JoystickNameForIndex)
      .function("SDL_JoystickNumAxes",          &SDL_JoystickNumAxes)
      .function("SDL_JoystickNumBalls",         &SDL_JoystickNumBalls)
      .function("SDL_JoystickNumButtons",       &SDL_JoystickNumButtons)
      .function("SDL_JoystickNumHats",          &SDL_JoystickNumHats)
      .function("SDL_JoystickOpen",             &open_device<SDL_Joystick, &SDL_JoystickOpen, &close_joystick>)
      .function("SDL_JoystickUpdate",           &SDL_JoystickUpdate)
      .function("SDL_NumJoysticks",             &SDL_NumJoysticks)
      .function("SDL_GameControllerAddMapping", &SDL_GameControllerAddMapping)
      .function("SDL_GameControllerEventState", &SDL_GameControllerEventState)
      .function("SDL_GameControllerNameForIndex", &SDL_GameControllerNameForIndex)
      .function("SDL_GameControllerUpdate",     &SDL_GameControllerUpdate);
}

void register_input_device_script_forms(bind::Namespace& ns) {
    ns.function("SDL_JoystickCurrentPowerLevel",        [](SDL_Joystick* j) { return static_cast<int>(SDL_JoystickCurrentPowerLevel(j)); })
      .function("SDL_JoystickGetAttached",              [](SDL_Joystick* j) { return is_true(SDL_JoystickGetAttached(j)); })
      .function("SDL_JoystickGetBall",                  &lua_JoystickGetBall)
      .function("SDL_JoystickGetDeviceGUID",            &lua_JoystickGetDeviceGUID)
      .function("SDL_JoystickGetGUID",                  &lua_JoystickGetGUID)
      .function("SDL_JoystickGetGUIDFromString",        &lua_JoystickGUIDString)
      .function("SDL_JoystickGetGUIDString",            &lua_JoystickGUIDString)
      .function("SDL_GameControllerAddMappingsFromRW",  &lua_GameControllerAddMappingsFromRW)
      .function("SDL_GameControllerClose",              &close_device<SDL_GameController, &close_controller>)
      .function("SDL_GameControllerFromInstanceID",     &lua_GameControllerFromInstanceID)
      .function("SDL_GameControllerGetAttached",        [](SDL_GameController* c) { return is_true(SDL_GameControllerGetAttached(c)); })
      .function("SDL_GameControllerGetAxis",            [](SDL_GameController* c, int axis) {
                    return SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(axis)); })
      .function("SDL_GameControllerGetAxisFromString",  [](const char* text) { return static_cast<int>(SDL_GameControllerGetAxisFromString(text)); })
      .function("SDL_GameControllerGetBindForAxis",     &lua_GameControllerGetBindForAxis)
      .function("SDL_GameControllerGetBindForButton",   &lua_GameControllerGetBindForButton)
      .function("SDL_GameControllerGetButton",          [](SDL_GameController* c, int button) {
                    return SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(button)); })
      .function("SDL_GameControllerGetButtonFromString", [](const char* text) { return static_cast<int>(SDL_GameControllerGetButtonFromString(text)); })
      .function("SDL_GameControllerGetJoystick",        &lua_GameControllerGetJoystick)
      .function("SDL_GameControllerGetStringForAxis",   [](int axis) { return SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axis)); })
      .function("SDL_GameControllerGetStringForButton", [](int button) { return SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button)); })
      .function("SDL_GameControllerMapping",            &lua_GameControllerMapping)
      .function("SDL_GameControllerMappingForGUID",     &lua_GameControllerMappingForGUID)
      .function("SDL_GameControllerName",               &SDL_GameControllerName)
      .function("SDL_GameControllerOpen",               &open_device<SDL_GameController, &SDL_GameControllerOpen, &close_controller>)
      .function("SDL_IsGameController",                 [](int index) { return is_true(SDL_IsGameController(index)); });
}

void register_input_device_classes(bind::Namespace& ns) {
    ns.begin_class<SDL_Joystick>("SDL_Joystick")
        .end_class()
      .begin_class<SDL_GameController>("SDL_GameController")
        .end_class();
}
