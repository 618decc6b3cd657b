#pragma once
// Opening a plug-in module and finding a function in it: the one place where the runtime meets
// the system's loader (dlopen on Linux and macOS, LoadLibraryW on Windows).
#include <string>

namespace runtime {

struct module_entry {
    void* module = nullptr;   // the system's handle, as ext_main receives it
    void* function = nullptr; // the named function
};

// Opens PATH (UTF-8) and finds NAME in it. Modules stay loaded for the life of the process.
// Throws std::runtime_error: "cannot load PATH: reason", or "PATH has no NAME".
module_entry open_module_entry(const std::string& path, const char* name);

} // namespace runtime
