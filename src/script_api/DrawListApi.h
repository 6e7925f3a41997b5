// DrawListApi.h: the script face of draw lists and maze cell lists, and how a list that lives inside
// another object reaches scripts.
#pragma once

#include "script_api/binding/Binding.h"

#include <lua.hpp>

// DrawList, DrawListElement, MazeDrawList, MazeDrawListElement, MazeDrawListAnimatedElement and the
// application's draw-list accessors.
void register_draw_list_classes(bind::Namespace& ns);

namespace tw {

// Pushes a handle of an object that lives inside the object at owner_index (a maze's mobs list or one
// of its cell lists): the handle's user value {owner} keeps the owner alive for as long as the script
// holds it, so it never refers to freed memory. The owner is also remembered for the child (weakly);
// so is the owner of any such handle a script passes to a draw-list element. Handles of the same
// child that the engine makes later are tied to it again (see push_remembered_child).
void push_child_handle(lua_State* L, const void* class_key, void* child, int owner_index);

template <class Child>
void push_child_ref(lua_State* L, Child* child, int owner_index) {
    push_child_handle(L, bind::detail::class_key<Child>(), child, owner_index);
}

// Pushes a handle of a child pushed before with push_child_ref, tied to its owner again; nil when the
// owner is no longer known (it is being collected, and the child with it).
void push_remembered_child(lua_State* L, const void* class_key, void* child);

}  // namespace tw
