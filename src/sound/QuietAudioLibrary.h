// QuietAudioLibrary.h: keeps the sound library's own error lines off the terminal.
//
// Without a sound device ALSA writes about eight lines of its own to standard error while SDL looks
// for one, before the game has said a word; the sound manager already logs the one line that matters
// ("Couldn't open audio: ..."). SDL loads ALSA at run time, so the engine loads the same library first
// and gives it an error handler that writes nothing; SDL then uses the library with that handler.
#pragma once

namespace tw {

// Before the audio subsystem starts; does nothing where ALSA is not installed. Later calls do nothing.
void quiet_audio_library_errors();

}  // namespace tw
