#include "apps/norva-host/module_path.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace norva_host {
namespace {

std::filesystem::path running_program() {
#ifdef __APPLE__
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string path(size, '\0');
    if (_NSGetExecutablePath(path.data(), &size) != 0) return {};
    return std::filesystem::weakly_canonical(std::string{path.c_str()});
#elif defined(_WIN32)
    // The buffer grows until the whole path fits (long paths may exceed MAX_PATH).
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return std::filesystem::path{path.substr(0, length)};
        path.resize(path.size() * 2);
    }
#else
    std::error_code failed;
    auto path = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::filesystem::path{} : path;
#endif
}

// UTF-8 on every system, as the runtime reads a module's path (path::string() is the ANSI code
// page on Windows).
std::string utf8(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return {text.begin(), text.end()};
}

// Both relative to the folder of norva-host, set by the build.
std::vector<std::filesystem::path> module_candidates(const std::filesystem::path& host_dir) {
    return {(host_dir / NORVA_MODULE_FROM_INSTALLED_HOST).lexically_normal(),
            (host_dir / NORVA_MODULE_FROM_BUILT_HOST).lexically_normal()};
}

} // namespace

std::string default_module_path() {
    const auto program = running_program();
    if (program.empty())
        throw std::runtime_error{"cannot tell where norva-host is, so cannot find the korvane.norva plug-in; "
                                 "give its path with --external PATH"};
    const auto candidates = module_candidates(program.parent_path());
    std::string looked;
    for (const auto& candidate : candidates) {
        std::error_code failed;
        if (std::filesystem::is_regular_file(candidate, failed)) return utf8(candidate);
        looked += (looked.empty() ? "" : ", ") + utf8(candidate);
    }
    throw std::runtime_error{"no korvane.norva plug-in beside norva-host (looked at " + looked +
                             "); give its path with --external PATH"};
}

} // namespace norva_host
