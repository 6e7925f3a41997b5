// DebugApi.cpp: registration of the frame-statistics object's script class Debug and of the
// renderer queries of RendererInfo.
#include "script_api/DebugApi.h"

#include "graphics/FrameStatistics.h"
#include "graphics/RendererInfo.h"

#include <lua.hpp>

#include <optional>
#include <string>

namespace {

// set_lua_info_string(text): nil clears the overlay's last line.
void set_lua_info_string(tw::FrameStatistics& statistics, std::optional<std::string> text) {
    // A nil text becomes an empty string, and a given text is moved into the call rather than
    // copied.
    statistics.set_lua_info_string(std::move(text).value_or(std::string()));
}

// error(): the query's result and, when it failed, SDL's text.
int renderer_info_error(lua_State* L) {
    const RendererInfo& info = bind::check<const RendererInfo>(L, 1);
    // The result is pushed first, so `local r, msg = info:error()` gives the result even on
    // success.
    lua_pushnumber(L, info.result());
    // A result of zero counts as success and returns the number alone.
    if (info.result() == 0) {
        return 1;
    }
    // The explicit length keeps any embedded zero bytes and needs no terminator.
    lua_pushlstring(L, info.error_text().data(), info.error_text().size());
    return 2;
}

}  // namespace

void register_debug(bind::Namespace& ns) {
    // No constructor is registered for Debug here, so scripts reach the object through the handle
    // that set_debug_object stores.
    ns.begin_class<tw::FrameStatistics>("Debug")
        .function("set_lua_info_string", &set_lua_info_string)
        .function("info_toggle",         &tw::FrameStatistics::info_toggle)
        .end_class();
}

void register_renderer_info(bind::Namespace& ns) {
    // The drivers are built into SDL: their number is the same at every read.
    static const int number_renderers = RendererInfo::number_renderers();
    // number_renderers is static, so it is read once on the first registration and shared by every
    // state registered later. Its address stays valid for the read_only field.
    ns.begin_class<RendererInfo>("RendererInfo")
        .constructor<SDL_Renderer*, int>()
        .read_only("number_renderers",          &number_renderers)
        .function("error",                      &renderer_info_error)
        .read_only("name",                      &RendererInfo::name)
        .read_only("flags",                     &RendererInfo::flags)
        .read_only("num_texture_formats",       &RendererInfo::num_texture_formats)
        .function("get_texture_format",         &RendererInfo::get_texture_format)
        .read_only("max_texture_width",         &RendererInfo::max_texture_width)
        .read_only("max_texture_height",        &RendererInfo::max_texture_height)
        .read_only("software_flags_mask",       &RendererInfo::software_flags_mask)
        .read_only("accleratated_flags_mask",   &RendererInfo::accelerated_flags_mask)
        .read_only("vsync_flags_mask",          &RendererInfo::vsync_flags_mask)
        .read_only("target_texture_flags_mask", &RendererInfo::target_texture_flags_mask)
        .read_only("software_renderer",         &RendererInfo::software_renderer)
        .read_only("accelerated_renderer",      &RendererInfo::accelerated_renderer)
        .read_only("vsync_renderer",            &RendererInfo::vsync_renderer)
        .read_only("target_texture_renderer",   &RendererInfo::target_texture_renderer)
        .function("get_pixel_format_name",      &RendererInfo::get_pixel_format_name)
        .end_class();
}

void set_debug_object(lua_State* L) {
    // The table must already be on top of the stack. After this push it sits at -2, and
    // lua_setfield pops the handle, leaving the stack as it was.
    bind::push_ref(L, &tw::frame_statistics());
    lua_setfield(L, -2, "debug");
}
