// LeakCheckSupport.h: keeps the leak checker of sanitizer builds honest about system libraries.
//
// The GL driver that SDL loads keeps some allocations for the life of the process and SDL unloads the
// driver when video shuts down; the leak checker, running at exit, can then no longer see the driver's
// own pointers and reports its memory as leaked. In sanitizer builds this marks every library loaded
// so far as never to be unloaded, so those allocations stay reachable. Elsewhere it does nothing.
#pragma once

namespace tw {

void keep_loaded_libraries_for_leak_check();

}  // namespace tw
