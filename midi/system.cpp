#include "midi/system.h"

#include "midi/dummy/dummy_system.h"

#include <mutex>

namespace midi {
namespace {

std::mutex g_mutex;
std::shared_ptr<backend::system> g_system;

} // namespace

void set_system(std::shared_ptr<backend::system> system) {
    std::lock_guard lock{g_mutex};
    g_system = std::move(system);
}

std::shared_ptr<backend::system> current_system() {
    std::lock_guard lock{g_mutex};
    if (!g_system) g_system = std::make_shared<dummy::system>();
    return g_system;
}

} // namespace midi
