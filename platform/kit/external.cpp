/*
 * Keeps one table of classes by name behind one mutex: registration fills it, lookup and listing
 * read it, and the file-name helper derives a class's key. Entries are never removed and each has
 * its own allocation, so the pointers handed out stay valid after the lock is released.
 */
#include "c74/external.h"
#include "kit/hosting.h"

#include <map>
#include <mutex>

namespace c74::min {
namespace {

std::mutex g_mutex;
std::map<std::string, std::unique_ptr<class_info>, std::less<>>& classes() {
    static std::map<std::string, std::unique_ptr<class_info>, std::less<>> table;
    return table;
}

} // namespace

void register_class(class_info info) {
    std::lock_guard lock{g_mutex};
    // A class is registered once; a module loaded again keeps the first registration.
    auto name = info.name;
    // The name is taken out beforehand because info is moved from here; for a duplicate, the new
    // class_info is built and then dropped.
    classes().try_emplace(std::move(name), std::make_unique<class_info>(std::move(info)));
}

const class_info* find_class(std::string_view name) {
    std::lock_guard lock{g_mutex};
    const auto it = classes().find(name);
    return it == classes().end() ? nullptr : it->second.get();
}

std::vector<const class_info*> registered_classes() {
    std::lock_guard lock{g_mutex};
    std::vector<const class_info*> list;
    for (const auto& [name, info] : classes())
        list.push_back(info.get());
    return list;
}

std::string external_name_from_file(std::string_view source_file) {
    const auto slash = source_file.find_last_of("/\\");
    auto base = slash == std::string_view::npos ? source_file : source_file.substr(slash + 1);
    const auto dot = base.find_last_of('.');
    // Only the last extension goes: "src/korvane.norva.cpp" gives "korvane.norva", while a name
    // whose only dot comes first, such as ".cpp", stays whole.
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    return std::string{base};
}

} // namespace c74::min
