// DebugApi.h: registration of the frame-statistics class (zari.debug) and of RendererInfo.
#pragma once

#include "script_api/binding/Binding.h"

void register_debug(bind::Namespace& ns);
void register_renderer_info(bind::Namespace& ns);
// zari.debug: the process-wide frame-statistics object, into the table on top of the stack.
void set_debug_object(lua_State* L);
