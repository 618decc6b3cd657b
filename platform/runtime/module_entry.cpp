/*
 * Loads a shared library and looks up one function in it, with a Windows branch and a dlopen
 * branch that fill the same two fields. Either step throws on failure, so an entry that is
 * returned holds two non-null pointers.
 */
#include "platform/runtime/module_entry.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace runtime {

module_entry open_module_entry(const std::string& path, const char* name) {
    module_entry found;
#ifdef _WIN32
    // The bytes are viewed as char8_t so that filesystem::path converts them from UTF-8 to wide
    // text; plain char would be read in the system's code page.
    const std::filesystem::path native{
        std::u8string_view{reinterpret_cast<const char8_t*>(path.data()), path.size()}};
    HMODULE module = LoadLibraryW(native.c_str());
    if (!module) {
        const DWORD code = GetLastError();
        char* text = nullptr;
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
        std::string reason = text ? text : "error " + std::to_string(code);
        if (text) LocalFree(text);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
            reason.pop_back();
        throw std::runtime_error{"cannot load " + path + ": " + reason};
    }
    found.module = module;
    found.function = reinterpret_cast<void*>(GetProcAddress(module, name));
#else
    // RTLD_NOW makes a missing symbol fail here, with a reason, and not at a later call.
    found.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!found.module) throw std::runtime_error{"cannot load " + path + ": " + dlerror()};
    found.function = dlsym(found.module, name);
#endif
    if (!found.function) throw std::runtime_error{path + " has no " + name};
    return found;
}

} // namespace runtime
