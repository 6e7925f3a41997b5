// DrawListApi.cpp: registration of draw lists, their elements (glyph sprites and text), maze cell
// lists and animated elements, the wrappers that check arguments the binding cannot (palette numbers,
// part indexes, nil lists and graphics contexts, glyph tables), and the handles of lists that live
// inside other objects.
#include "script_api/DrawListApi.h"

#include "app/game/GameApplication.h"
#include "app/host/ScriptValueBinding.h"
#include "graphics/Colour.h"
#include "graphics/MyGraphics.h"
#include "scene/DrawList.h"
#include "scene/DrawListText.h"
#include "scene/MazeDrawList.h"
#include "scene/MazeDrawListAnimatedElement.h"
#include "script_api/SimpleColourArgument.h"
#include "script_api/binding/ScriptTable.h"

#include <lua.hpp>

#include <cstdint>
#include <vector>

namespace {

// Argument reading -------------------------------------------------------------------------------

float float_arg(lua_State* L, int idx) { return static_cast<float>(bind::check_number(L, idx)); }

template <class T>
T& object_arg(lua_State* L, int idx, const char* class_name) {
    T* object = bind::to<T*>(L, idx);
    if (object == nullptr) {
        bind::errors::wrong_class(L, idx, class_name);  // nil: "<class> expected, got nil"
    }
    return *object;
}

// A packed colour: whole numbers wrap to 32 bits, as a script's bit arithmetic means them.
std::uint32_t packed_colour(double value) { return static_cast<std::uint32_t>(bind::to_integer<std::int64_t>(value)); }

int part_index_arg(lua_State* L, const DrawListElement& element, int idx) {
    const int index = bind::check_integer(L, idx);
    if (!element.is_part_index(index)) {
        bind::errors::index_out_of_range(L, idx, "part index", index, element.part_count());
    }
    return index;
}

// Constructors: the class table is at index 1; arguments count as the script wrote them.
template <class T, class... Args>
int push_new(lua_State* L, Args... args) {
    return bind::guarded(L, [&] {
        bind::push_owned<T>(L, args...);
        return 1;
    });
}

// Lists that live inside other objects -----------------------------------------------------------
//
// A handle of a list that lives inside another object (a maze's mobs list or cell list) carries the
// owner in its user value, {owner}, which keeps the owner alive while the script holds the handle.
// The engine also remembers the owner of every such list it has seen, weakly, so a handle it makes
// later (an element's get_draw_list) is tied to the same owner.

constexpr char remembered_owners_key = 0;

// The table child address -> owner userdata, with weak values: it never keeps an owner alive.
void push_remembered_owners(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &remembered_owners_key);
    if (lua_istable(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &remembered_owners_key);
}

// Remembers the value on top as the child's owner and pops it.
void remember_owner(lua_State* L, const void* child) {
    push_remembered_owners(L);
    lua_insert(L, -2);
    lua_rawsetp(L, -2, child);
    lua_pop(L, 1);
}

// Pushes the child's handle, which keeps the owner (at owner_index) alive.
void push_tied_handle(lua_State* L, const void* class_key, void* child, int owner_index) {
    owner_index = lua_absindex(L, owner_index);
    bind::detail::push_referred(L, class_key, child, false);
    bind::keep_alive(L, -1, owner_index);
}

// A list handle given by a script: if it is tied to an owner, remember that owner for the list.
void remember_handle_owner(lua_State* L, int idx, const DrawList* list) {
    if (list == nullptr || list->owner() == nullptr) {
        return;
    }
    lua_getuservalue(L, idx);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
        if (!lua_isnil(L, -1)) {
            remember_owner(L, list);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// DrawList ---------------------------------------------------------------------------------------

int render_simple(lua_State* L) {
    DrawList& list = bind::check<DrawList>(L, 1);
    list.render_simple(&object_arg<MyGraphics>(L, 2, "MyGraphics"));
    return 0;
}

// DrawListElement --------------------------------------------------------------------------------

int new_draw_list_element(lua_State* L) {
    lua_remove(L, 1);
    DrawList& list = object_arg<DrawList>(L, 1, "DrawList");
    remember_handle_owner(L, 1, &list);
    const int glyph = bind::check_integer(L, 2);
    const float line = float_arg(L, 3);
    const float column = float_arg(L, 4);
    const int layer = bind::check_integer(L, 5);
    const SDL_Color colour = tw::simple_colour(tw::check_simple_colour(L, 6));
    return push_new<DrawListElement>(L, &list, glyph, line, column, layer, colour);
}

// DrawListText(list, text, line, column, layer, colour number)
int new_draw_list_text(lua_State* L) {
    lua_remove(L, 1);
    DrawList& list = object_arg<DrawList>(L, 1, "DrawList");
    remember_handle_owner(L, 1, &list);
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 2, &length);
    const float line = float_arg(L, 3);
    const float column = float_arg(L, 4);
    const int layer = bind::check_integer(L, 5);
    const SDL_Color colour = tw::simple_colour(tw::check_simple_colour(L, 6));
    return push_new<DrawListText>(L, &list, std::string_view(text, length), line, column, layer, colour);
}

// set_draw_list(list or nil, line, column, skip_click)
int set_draw_list(lua_State* L) {
    DrawListElement& element = bind::check<DrawListElement>(L, 1);
    DrawList* list = bind::to<DrawList*>(L, 2);
    remember_handle_owner(L, 2, list);
    const float line = float_arg(L, 3);
    const float column = float_arg(L, 4);
    element.set_draw_list(list, line, column, lua_toboolean(L, 5) != 0);
    return 0;
}

// Engine-owned lists (the application's) are pushed as plain handles; a list inside another object
// comes with its owner, or as nil while that owner is being collected.
int get_draw_list(lua_State* L) {
    DrawList* list = bind::check<DrawListElement>(L, 1).get_draw_list();
    if (list != nullptr && list->owner() != nullptr) {
        tw::push_remembered_child(L, bind::detail::class_key<DrawList>(), list);
    } else {
        bind::push_ref(L, list);
    }
    return 1;
}

int new_compound_glyph(lua_State* L) {
    DrawListElement& element = bind::check<DrawListElement>(L, 1);
    const int glyph = bind::check_integer(L, 2);
    const int layer = bind::check_integer(L, 3);
    const bool visible = lua_toboolean(L, 4) != 0;
    const float line_offset = float_arg(L, 5);
    const float column_offset = float_arg(L, 6);
    lua_pushnumber(L, element.new_compound_glyph(glyph, layer, visible, line_offset, column_offset));
    return 1;
}

int set_compound_glyph(lua_State* L) {
    DrawListElement& element = bind::check<DrawListElement>(L, 1);
    const int index = part_index_arg(L, element, 2);
    element.set_compound_glyph(index, bind::check_integer(L, 3));
    return 0;
}

int set_compound_glyph_layer(lua_State* L) {
    DrawListElement& element = bind::check<DrawListElement>(L, 1);
    const int index = part_index_arg(L, element, 2);
    element.set_compound_glyph_layer(index, bind::check_integer(L, 3));
    return 0;
}

int set_compound_glyph_offsets(lua_State* L) {
    DrawListElement& element = bind::check<DrawListElement>(L, 1);
    const int index = part_index_arg(L, element, 2);
    const float line_offset = float_arg(L, 3);
    element.set_compound_glyph_offsets(index, line_offset, float_arg(L, 4));
    return 0;
}

int show_compound_glyph(lua_State* L) {
    DrawListElement& element = bind::check<DrawListElement>(L, 1);
    element.show_compound_glyph(part_index_arg(L, element, 2));
    return 0;
}

int hide_compound_glyph(lua_State* L) {
    DrawListElement& element = bind::check<DrawListElement>(L, 1);
    element.hide_compound_glyph(part_index_arg(L, element, 2));
    return 0;
}

// Maze cell lists --------------------------------------------------------------------------------

int new_maze_draw_list_element(lua_State* L) {
    lua_remove(L, 1);
    MazeDrawList& list = object_arg<MazeDrawList>(L, 1, "MazeDrawList");
    const int glyph = bind::check_integer(L, 2);
    const int layer = bind::check_integer(L, 3);
    const double angle = bind::check_number(L, 4);
    return push_new<MazeDrawListElement>(L, &list, glyph, layer, angle);
}

int new_maze_draw_list_animated_element(lua_State* L) {
    lua_remove(L, 1);
    MazeDrawList& list = object_arg<MazeDrawList>(L, 1, "MazeDrawList");
    const int layer = bind::check_integer(L, 2);
    return push_new<MazeDrawListAnimatedElement>(L, &list, layer);
}

// update_glyph_list(table): the numbers of the array part (numeric strings count), truncated; other
// values are skipped. Read raw: no script code runs while the engine reads the table.
int update_glyph_list(lua_State* L) {
    MazeDrawListAnimatedElement& element = bind::check<MazeDrawListAnimatedElement>(L, 1);
    const bind::ScriptTable table = bind::ScriptTable::argument(L, 2);
    const lua_Integer length = table.length();
    return bind::guarded(L, [&] {
        std::vector<int> frames;
        for (lua_Integer i = 1; i <= length; ++i) {
            if (const std::optional<lua_Number> glyph = table.number_if_numeric(i)) {
                frames.push_back(bind::to_integer<int>(*glyph));
            }
        }
        element.update_glyph_list(std::move(frames));
        return 0;
    });
}

}  // namespace

namespace tw {

void push_child_handle(lua_State* L, const void* class_key, void* child, int owner_index) {
    owner_index = lua_absindex(L, owner_index);
    lua_pushvalue(L, owner_index);
    remember_owner(L, child);
    push_tied_handle(L, class_key, child, owner_index);
}

void push_remembered_child(lua_State* L, const void* class_key, void* child) {
    push_remembered_owners(L);
    lua_rawgetp(L, -1, child);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 2);
        lua_pushnil(L);
        return;
    }
    push_tied_handle(L, class_key, child, -1);
    lua_replace(L, -3);
    lua_pop(L, 1);
}

}  // namespace tw

void register_draw_list_classes(bind::Namespace& ns) {
    ns.begin_class<GameApplication>("GameApplication")
            .function("get_absolute_draw_list",           &GameApplication::get_absolute_draw_list)
            .function("get_status_draw_list",             &GameApplication::get_status_draw_list)
            .function("get_multiplayer_status_draw_list", &GameApplication::get_multiplayer_status_draw_list)
            .end_class()
        .begin_class<DrawList>("DrawList")
            .function("render_simple",          &render_simple)
            .function("set_rect",               &DrawList::set_rect)
            .function("set_size",               &DrawList::set_size)
            .function("set_draw_location_mode", &DrawList::set_draw_location_mode)
            .read_only("PIXEL_BASED",           &DrawList::PIXEL_BASED)
            .read_only("CELL_BASED",            &DrawList::CELL_BASED)
            .function("get_line_in_pixels",     &DrawList::get_line_in_pixels)
            .function("get_column_in_pixels",   &DrawList::get_column_in_pixels)
            .end_class()
        .begin_class<DrawListElement>("DrawListElement")
            .constructor_function(&new_draw_list_element)
            .function("show",                       &DrawListElement::show)
            .function("hide",                       &DrawListElement::hide)
            .function("is_visible",                 &DrawListElement::is_visible)
            .function("set_glyph",                  &DrawListElement::set_glyph)
            .function("set_compound_glyph",         &set_compound_glyph)
            .function("new_compound_glyph",         &new_compound_glyph)
            .function("set_compound_glyph_layer",   &set_compound_glyph_layer)
            .function("set_compound_glyph_offsets", &set_compound_glyph_offsets)
            .function("show_compound_glyph",        &show_compound_glyph)
            .function("hide_compound_glyph",        &hide_compound_glyph)
            .function("get_glyph",                  &DrawListElement::get_glyph)
            .function("set_line",                   &DrawListElement::set_line)
            .function("set_column",                 &DrawListElement::set_column)
            .function("get_line",                   &DrawListElement::get_line)
            .function("get_column",                 &DrawListElement::get_column)
            .function("get_line_in_pixels",         &DrawListElement::get_line_in_pixels)
            .function("get_column_in_pixels",       &DrawListElement::get_column_in_pixels)
            .function("set_layer",                  &DrawListElement::set_layer)
            .function("get_layer",                  &DrawListElement::get_layer)
            .function("set_fg_colour",              [](DrawListElement& e, tw::SimpleColourNumber c) { e.set_fg_colour(tw::colour_of(c)); })
            .function("set_fg_fullcolour",          [](DrawListElement& e, double c) { e.set_fg_fullcolour(packed_colour(c)); })
            .function("set_bg_colour",              [](DrawListElement& e, double c) { e.set_bg_colour(packed_colour(c)); })
            .function("set_bg_transparent",         &DrawListElement::set_bg_transparent)
            .function("set_bg_opaque",              &DrawListElement::set_bg_opaque)
            .function("set_bg_transparency",        &DrawListElement::set_bg_transparency)
            .function("set_dim",                    &DrawListElement::set_dim)
            .function("set_bright",                 &DrawListElement::set_bright)
            .function("set_width",                  &DrawListElement::set_width)
            .function("set_height",                 &DrawListElement::set_height)
            .function("set_size_ratio",             &DrawListElement::set_size_ratio)
            .function("get_width",                  &DrawListElement::get_width)
            .function("get_height",                 &DrawListElement::get_height)
            .function("get_size_ratio",             &DrawListElement::get_size_ratio)
            .function("set_click_callback",         &DrawListElement::set_click_callback)
            .function("set_draw_list",              &set_draw_list)
            .function("get_draw_list",              &get_draw_list)
            .function("set_angle",                  &DrawListElement::set_angle)
            .function("get_angle",                  &DrawListElement::get_angle)
            .end_class()
        .derive_class<DrawListText, DrawListElement>("DrawListText")
            .constructor_function(&new_draw_list_text)
            .function("set_text", &DrawListText::set_text)
            .function("get_text", &DrawListText::get_text)
            .end_class()
        .begin_class<MazeDrawList>("MazeDrawList")
            .function("check_integrity", &MazeDrawList::check_integrity)
            .end_class()
        .begin_class<MazeDrawListElement>("MazeDrawListElement")
            .constructor_function(&new_maze_draw_list_element)
            .function("update_glyph", &MazeDrawListElement::update_glyph)
            .function("hide",         &MazeDrawListElement::hide)
            .function("show",         &MazeDrawListElement::show)
            .end_class()
        .begin_class<MazeDrawListAnimatedElement>("MazeDrawListAnimatedElement")
            .constructor_function(&new_maze_draw_list_animated_element)
            .function("update_glyph_list", &update_glyph_list)
            .function("hide",              &MazeDrawListElement::hide)
            .function("setInterval",       &MazeDrawListAnimatedElement::setInterval)
            .end_class();
}
