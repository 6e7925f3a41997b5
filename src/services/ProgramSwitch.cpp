// ProgramSwitch.cpp: execv and its error report.
#include "services/ProgramSwitch.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tw {

int switch_to_program(const char* const* argv) {
    // Output the engine has buffered would vanish with the old process image.
    std::fflush(nullptr);
    // execv's prototype predates const; it does not change the vector or the strings.
    execv(argv[0], const_cast<char* const*>(argv));
    const int error = errno;
    std::perror("Execv error");
    return error;
}

}  // namespace tw
