// main.cpp: the program entry: SDL without subsystems, the one application, its exit status.
#define SDL_MAIN_HANDLED
#include "app/core/Diagnostics.h"
#include "app/core/LeakCheckSupport.h"
#include "app/game/GameApplication.h"
#include "app/game/GameWindow.h"
#include "script_api/ScriptApi.h"
#include "services/ScriptDiagnostics.h"

#include <SDL.h>

#include <memory>

int main(int argc, char* argv[]) {
    get_time_since_last_call();  // the interval clock starts with the program
    SDL_SetMainReady();
    if (SDL_Init(0) < 0) {
        log_message("Could not initialize SDL\n");
        return 1;
    }
    tw::set_main_thread_id(SDL_ThreadID());
    // SDL stops batching draw calls when a script asks for a renderer by driver index; keep it on.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");

    auto app = std::make_unique<GameApplication>(engine_script_setup());
    set_application_instance(app.get());
    int rc = app->run(argc, argv);
    app.reset();
    set_application_instance(nullptr);
    tw::keep_loaded_libraries_for_leak_check();
    close_game_window();
    SDL_Quit();

    if (rc == engine_version_exit_code) {
        log_message("%s", engine_version_line);
    }
    return rc;
}
