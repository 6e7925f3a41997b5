// PushedEventsApi.h: the script functions that put mouse, key and text events into SDL's queue.
#pragma once

namespace bind {
class Namespace;
}

// zari_cpp.push_mouse_event, push_mouse_motion, push_key_event, push_text_input.
void register_pushed_events(bind::Namespace& ns);
