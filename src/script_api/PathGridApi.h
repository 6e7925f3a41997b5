// PathGridApi.h: what scripts see of path finding: the PathGrid class (costs, walks, distance maps,
// encoding, a grid from a maze) and the DistanceMap class it makes. Every engine-prepared state gets
// them, Lua threads' states too.
#pragma once

namespace bind {
class Namespace;
}

void register_path_grid(bind::Namespace& ns);
