// SdlInputApi.h: registration of the joystick and game-controller wrappers and their handle classes.
#pragma once

#include "script_api/binding/Binding.h"

// The wrappers that pass SDL's own numbers, strings and handles.
void register_input_device_functions(bind::Namespace& ns);
// The wrappers over SDL types without a script class of their own (booleans, GUIDs, bindings,
// controller handles, streams), in the forms described in SdlInputApi.cpp.
void register_input_device_script_forms(bind::Namespace& ns);
// SDL_Joystick and SDL_GameController: handles that scripts own.
void register_input_device_classes(bind::Namespace& ns);
