// MessageHandler.h: the message handler the engine's protected calls run under (the host's calls
// into scripts, the console, the callback seam). It lives here, beside the Lua it speaks, so that
// every layer above can use it without reaching up into the host.
#pragma once

struct lua_State;

namespace bind {

// A string or number error gets Lua's traceback appended; another value becomes the text of its
// __tostring, or "(no error message)" without one; nil stays nil.
int traceback_message_handler(lua_State* L);

}  // namespace bind
