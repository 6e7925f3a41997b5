// ProgramSwitch.h: replaces the running process with another program (POSIX execv). The new program
// keeps the process, its environment and its open files; nothing of the engine is shut down first.
#pragma once

namespace tw {

// argv: the program's argument vector, ending with a null entry; argv[0] is also the file to run,
// named by its path (no search in the executable search path). Returns only when the system refused
// to run it: the reason has then been written to standard error after "Execv error: ", and the
// result is the errno value.
int switch_to_program(const char* const* argv);

}  // namespace tw
