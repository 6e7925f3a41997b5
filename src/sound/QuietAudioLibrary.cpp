// QuietAudioLibrary.cpp: ALSA's error handler, set through the library SDL loads itself.
#include "sound/QuietAudioLibrary.h"

#include <dlfcn.h>

namespace {

// ALSA's handler: source file, line, function, error number, then a printf format and its values.
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);

void write_nothing(const char*, int, const char*, int, const char*, ...) {}

bool set_quiet_handler() {
    // Kept loaded for good: unloading it would take the handler away while SDL still uses the library.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) {
        return false;
    }
    auto set_handler = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    return set_handler != nullptr && set_handler(&write_nothing) == 0;
}

}  // namespace

void tw::quiet_audio_library_errors() {
    [[maybe_unused]] static const bool quiet = set_quiet_handler();
}
