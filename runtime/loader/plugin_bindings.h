// The C library functions through which a plug-in changes what the host
// relies on, or ends the process: the loader binds a plug-in's references to
// them to the host's own versions, which note the change for the call
// running (process_state.h) and then make it, or, for exit, _exit, _Exit and
// quick_exit, end only the call.
//
// The dynamic linker resolves a plug-in's references in the global scope
// first, where the C library comes before any library of the host, so no
// library of ours can interpose these by defining them. Instead, once the
// plug-in is loaded (every reference resolved), the loader rewrites the
// slots of its global offset table, and those of the libraries its loading
// brought in. Not seen: calls through a library the host had loaded before
// (such as the C++ runtime), through dlsym, or raw system calls.
#pragma once

#include <set>
#include <string>

namespace mexhost {

// Binds the plug-in (its dlopen handle) and the libraries it brought, those
// loaded now that were not among before (names as dl_iterate_phdr gives them),
// and tells the crash guard that their code is the plug-in's (crash_guard.h).
void bind_host_versions(void* library, const std::set<std::string>& before);

}  // namespace mexhost
