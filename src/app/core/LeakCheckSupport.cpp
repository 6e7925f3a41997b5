// LeakCheckSupport.cpp: marks loaded libraries as never to be unloaded, in sanitizer builds only.
#include "app/core/LeakCheckSupport.h"

#include "app/core/Sanitizers.h"

#if TW_ADDRESS_SANITIZER
#include <dlfcn.h>
#include <link.h>
#endif

namespace tw {

void keep_loaded_libraries_for_leak_check() {
#if TW_ADDRESS_SANITIZER
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                // RTLD_NOLOAD finds the library already loaded; the handle is kept on purpose.
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
#endif
}

}  // namespace tw
