# Imported targets for every library the engine links; all come from Debian packages (tools/setup.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LUA52 REQUIRED IMPORTED_TARGET lua5.2)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2>=2.0.18)  # its poll sentinel bounds a frame's events
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
find_package(SQLite3 REQUIRED)

find_path(LODEPNG_INCLUDE_DIR lodepng.h REQUIRED)
find_library(LODEPNG_LIBRARY lodepng REQUIRED)
add_library(tw::lodepng INTERFACE IMPORTED)
target_include_directories(tw::lodepng INTERFACE ${LODEPNG_INCLUDE_DIR})
target_link_libraries(tw::lodepng INTERFACE ${LODEPNG_LIBRARY})

# The Lua extension modules are linked statically from the Debian -dev packages.
foreach(module socket mime filesystem)
    find_library(LUA52_${module}_STATIC NAMES liblua5.2-${module}.a REQUIRED)
endforeach()
add_library(tw::lua_modules INTERFACE IMPORTED)
target_link_libraries(tw::lua_modules INTERFACE
    ${LUA52_socket_STATIC} ${LUA52_mime_STATIC} ${LUA52_filesystem_STATIC} PkgConfig::LUA52)
