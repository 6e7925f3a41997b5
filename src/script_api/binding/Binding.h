// Binding.h: our Lua 5.2 binding layer, the one header registrations and hand-written wrappers
// include.
//
//   Namespace / Class   registration builders (Namespace.h)
//   push_ref, push_owned, check, to, is
//                       objects between C++ and the stack (ClassRegistry.h)
//   LuaRef, LuaException
//                       Lua values held by engine objects, calls through them (LuaRef.h)
//   guarded             the exception guard for hand-written wrappers (Calls.h)
//   push_protected      pushes under a protected call, for wrappers holding C++ objects meanwhile
//   push_handle, take_handle
//                       objects owned by their userdata through a release function of their own
//   push_new_shared, push_shared, share_of
//                       objects shared by userdata, in one state or several; the last share frees them
//   keep_alive, is_registered
//                       a userdata that keeps another value alive (a child that keeps its owner);
//                       whether a class is registered
//   close_state, is_closing
//                       closes a state, refusing objects that its last finalizers would make
//   Class::refuse_while_in_use
//                       objects that scripts may not use while another thread does (a busy Lua host)
//   ScriptTable         the reader of tables that scripts pass (ScriptTable.h)
//
// Objects are either owned by their userdata (made by a script through a constructor, or by
// push_owned; destroyed once by __gc), shared by userdata (push_new_shared; the last share's __gc
// destroys them) or referred to (push_ref; the engine owns them and Lua never destroys them). Misuse
// by scripts raises Lua errors worded in errors.cpp; exceptions thrown by bound engine code become
// Lua errors carrying their what() text, prefixed by the script position.
//
// Bound C++ code reports failures by throwing, never by raising a Lua error itself: a Lua error
// would jump over the destructors of the converted arguments. Only lua_CFunctions (registered
// unchanged) raise Lua errors, after checking their arguments with check/to/luaL_check*.
// Pushing an object of a class not registered in that state is a Lua error; register first.
#pragma once

#include "script_api/binding/ClassRegistry.h"
#include "script_api/binding/LuaRef.h"
#include "script_api/binding/Namespace.h"
#include "script_api/binding/ScriptTable.h"
