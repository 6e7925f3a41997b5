// SdlEventMirror.cpp: the SDL event record classes and SDL_Event with one field per view.
#include "script_api/SdlEventMirror.h"

#include "app/host/LuaMain.h"

#include "app/host/ScriptValueBinding.h"
#include "script_api/ScriptApi.h"
#include "script_api/binding/Binding.h"

#include <cstring>
#include <type_traits>

namespace {

// A view is a copy of the first bytes of the event, where SDL places every record.
template <class View>
View read_view(const SdlEventRecord& record) {
    // Both conditions keep the memcpy defined: the view must be trivially copyable and must fit
    // inside the union, so reading sizeof(View) bytes never runs past the event.
    static_assert(std::is_trivially_copyable_v<View> && sizeof(View) <= sizeof(SDL_Event));
    // The view is left uninitialised here because the memcpy below overwrites every one of its
    // bytes.
    View view;
    // This copies only the view's own bytes from the start of the union. No check is made against
    // event.type, so reading "key" from a mouse event gives the mouse bytes reinterpreted as a
    // keyboard record rather than an error.
    std::memcpy(&view, &record.event, sizeof view);
    return view;
}

// There is no static_assert here because every view written by the SDL_Event class is also read
// through read_view, whose assertion checks the same type.
template <class View>
void write_view(SdlEventRecord& record, const View& view) {
    // This overwrites the first sizeof(View) bytes, including the type field each SDL record
    // starts with, so assigning a view also retypes the event. Bytes past the view stay as they
    // were; for example, a 20-byte SDL_JoyAxisEvent leaves the rest of the union untouched.
    std::memcpy(&record.event, &view, sizeof view);
}

// This reads the type straight from the union without copying a view, so it works whatever record
// the event holds.
Uint32 event_type(const SdlEventRecord& record) { return record.event.type; }
// Only the type field changes and every other byte of the record is kept, so a script can retype
// an event without clearing its payload.
void set_event_type(SdlEventRecord& record, Uint32 type) { record.event.type = type; }

// The class is registered with no members, so a script can hold such a view and assign it back
// through SDL_Event but cannot read or set any of its fields.
template <class View>
void register_opaque_record(bind::Namespace& ns, const char* name) {
    // The chain is closed at once because these records expose nothing beyond their class name.
    ns.begin_class<View>(name).end_class();
}

}  // namespace

// Only the five joystick records get fields; every other record class is registered as an opaque
// view.
void register_sdl_event_mirror(bind::Namespace& ns) {
    register_opaque_record<SDL_CommonEvent>(ns, "SDL_CommonEvent");
    register_opaque_record<SDL_WindowEvent>(ns, "SDL_WindowEvent");
    register_opaque_record<SDL_KeyboardEvent>(ns, "SDL_KeyboardEvent");
    register_opaque_record<SDL_TextEditingEvent>(ns, "SDL_TextEditingEvent");
    register_opaque_record<SDL_TextInputEvent>(ns, "SDL_TextInputEvent");
    register_opaque_record<SDL_MouseMotionEvent>(ns, "SDL_MouseMotionEvent");
    register_opaque_record<SDL_MouseButtonEvent>(ns, "SDL_MouseButtonEvent");
    register_opaque_record<SDL_MouseWheelEvent>(ns, "SDL_MouseWheelEvent");

    // The padding members are bound like the data members, so a script can see and set every byte
    // these structs declare.
    ns.begin_class<SDL_JoyAxisEvent>("SDL_JoyAxisEvent")
        .property("type",      &SDL_JoyAxisEvent::type)
        .property("timestamp", &SDL_JoyAxisEvent::timestamp)
        .property("which",     &SDL_JoyAxisEvent::which)
        .property("axis",      &SDL_JoyAxisEvent::axis)
        .property("padding1",  &SDL_JoyAxisEvent::padding1)
        .property("padding2",  &SDL_JoyAxisEvent::padding2)
        .property("padding3",  &SDL_JoyAxisEvent::padding3)
        .property("value",     &SDL_JoyAxisEvent::value)
        .property("padding4",  &SDL_JoyAxisEvent::padding4)
        .end_class()
    .begin_class<SDL_JoyBallEvent>("SDL_JoyBallEvent")
        .property("type",      &SDL_JoyBallEvent::type)
        .property("timestamp", &SDL_JoyBallEvent::timestamp)
        .property("which",     &SDL_JoyBallEvent::which)
        .property("ball",      &SDL_JoyBallEvent::ball)
        .property("padding1",  &SDL_JoyBallEvent::padding1)
        .property("padding2",  &SDL_JoyBallEvent::padding2)
        .property("padding3",  &SDL_JoyBallEvent::padding3)
        .property("xrel",      &SDL_JoyBallEvent::xrel)
        .property("yrel",      &SDL_JoyBallEvent::yrel)
        .end_class()
    .begin_class<SDL_JoyHatEvent>("SDL_JoyHatEvent")
        .property("type",      &SDL_JoyHatEvent::type)
        .property("timestamp", &SDL_JoyHatEvent::timestamp)
        .property("which",     &SDL_JoyHatEvent::which)
        .property("hat",       &SDL_JoyHatEvent::hat)
        .property("value",     &SDL_JoyHatEvent::value)
        .property("padding1",  &SDL_JoyHatEvent::padding1)
        .property("padding2",  &SDL_JoyHatEvent::padding2)
        .end_class()
    .begin_class<SDL_JoyButtonEvent>("SDL_JoyButtonEvent")
        .property("type",      &SDL_JoyButtonEvent::type)
        .property("timestamp", &SDL_JoyButtonEvent::timestamp)
        .property("which",     &SDL_JoyButtonEvent::which)
        .property("button",    &SDL_JoyButtonEvent::button)
        .property("state",     &SDL_JoyButtonEvent::state)
        .property("padding1",  &SDL_JoyButtonEvent::padding1)
        .property("padding2",  &SDL_JoyButtonEvent::padding2)
        .end_class()
    .begin_class<SDL_JoyDeviceEvent>("SDL_JoyDeviceEvent")
        .property("type",      &SDL_JoyDeviceEvent::type)
        .property("timestamp", &SDL_JoyDeviceEvent::timestamp)
        .property("which",     &SDL_JoyDeviceEvent::which)
        .end_class();

    // The controller, audio, quit, user, window-manager, touch, gesture and drop records are
    // opaque in the same way as the earlier views.
    register_opaque_record<SDL_ControllerAxisEvent>(ns, "SDL_ControllerAxisEvent");
    register_opaque_record<SDL_ControllerButtonEvent>(ns, "SDL_ControllerButtonEvent");
    register_opaque_record<SDL_ControllerDeviceEvent>(ns, "SDL_ControllerDeviceEvent");
    register_opaque_record<SDL_AudioDeviceEvent>(ns, "SDL_AudioDeviceEvent");
    register_opaque_record<SDL_QuitEvent>(ns, "SDL_QuitEvent");
    register_opaque_record<SDL_UserEvent>(ns, "SDL_UserEvent");
    register_opaque_record<SDL_SysWMEvent>(ns, "SDL_SysWMEvent");
    register_opaque_record<SDL_TouchFingerEvent>(ns, "SDL_TouchFingerEvent");
    register_opaque_record<SDL_MultiGestureEvent>(ns, "SDL_MultiGestureEvent");
    register_opaque_record<SDL_DollarGestureEvent>(ns, "SDL_DollarGestureEvent");
    register_opaque_record<SDL_DropEvent>(ns, "SDL_DropEvent");

    // The script class named SDL_Event is bound on the wrapper struct, not the union. Every
    // property except type goes through read_view and write_view, so changing a view obtained from
    // a property alters only that copy until it is assigned back.
    ns.begin_class<SdlEventRecord>("SDL_Event")
        .property("type",     &event_type,                          &set_event_type)
        .property("common",   &read_view<SDL_CommonEvent>,          &write_view<SDL_CommonEvent>)
        .property("window",   &read_view<SDL_WindowEvent>,          &write_view<SDL_WindowEvent>)
        .property("key",      &read_view<SDL_KeyboardEvent>,        &write_view<SDL_KeyboardEvent>)
        .property("edit",     &read_view<SDL_TextEditingEvent>,     &write_view<SDL_TextEditingEvent>)
        .property("text",     &read_view<SDL_TextInputEvent>,       &write_view<SDL_TextInputEvent>)
        .property("motion",   &read_view<SDL_MouseMotionEvent>,     &write_view<SDL_MouseMotionEvent>)
        .property("button",   &read_view<SDL_MouseButtonEvent>,     &write_view<SDL_MouseButtonEvent>)
        .property("wheel",    &read_view<SDL_MouseWheelEvent>,      &write_view<SDL_MouseWheelEvent>)
        .property("jaxis",    &read_view<SDL_JoyAxisEvent>,         &write_view<SDL_JoyAxisEvent>)
        .property("jball",    &read_view<SDL_JoyBallEvent>,         &write_view<SDL_JoyBallEvent>)
        .property("jhat",     &read_view<SDL_JoyHatEvent>,          &write_view<SDL_JoyHatEvent>)
        .property("jbutton",  &read_view<SDL_JoyButtonEvent>,       &write_view<SDL_JoyButtonEvent>)
        .property("jdevice",  &read_view<SDL_JoyDeviceEvent>,       &write_view<SDL_JoyDeviceEvent>)
        .property("caxis",    &read_view<SDL_ControllerAxisEvent>,  &write_view<SDL_ControllerAxisEvent>)
        .property("cbutton",  &read_view<SDL_ControllerButtonEvent>, &write_view<SDL_ControllerButtonEvent>)
        .property("cdevice",  &read_view<SDL_ControllerDeviceEvent>, &write_view<SDL_ControllerDeviceEvent>)
        .property("adevice",  &read_view<SDL_AudioDeviceEvent>,     &write_view<SDL_AudioDeviceEvent>)
        .property("quit",     &read_view<SDL_QuitEvent>,            &write_view<SDL_QuitEvent>)
        .property("user",     &read_view<SDL_UserEvent>,            &write_view<SDL_UserEvent>)
        .property("syswm",    &read_view<SDL_SysWMEvent>,           &write_view<SDL_SysWMEvent>)
        .property("tfinger",  &read_view<SDL_TouchFingerEvent>,     &write_view<SDL_TouchFingerEvent>)
        .property("mgesture", &read_view<SDL_MultiGestureEvent>,    &write_view<SDL_MultiGestureEvent>)
        .property("dgesture", &read_view<SDL_DollarGestureEvent>,   &write_view<SDL_DollarGestureEvent>)
        .property("drop",     &read_view<SDL_DropEvent>,            &write_view<SDL_DropEvent>)
        .end_class();
}

// The script gets its own copy of the record: it stays valid however long the script keeps it, and
// nothing it does can reach the frame loop's event buffer.
tw::ScriptValue sdl_event_value(LuaMain& lua_main, const SDL_Event& event) {
    // The record is built in the state that callbacks run in, so the value it returns belongs to
    // that state.
    lua_State* L = lua_main.get_lua_state();
    // push_owned places a userdata holding a copy of the event, so the record the script gets does
    // not depend on the caller's SDL_Event staying alive.
    bind::push_owned<SdlEventRecord>(L, SdlEventRecord{event});
    // The userdata is popped into the returned value, which leaves the Lua stack as it was on
    // entry.
    return tw::pop_script_value(L);
}
