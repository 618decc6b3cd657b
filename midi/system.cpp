#include "midi/system.h"

#include "midi/dummy/dummy_system.h"
#if NORVA_HAVE_LIBREMIDI
#include "midi/libremidi/libremidi_system.h"
#endif

#include <mutex>

namespace midi {
namespace {

std::mutex g_mutex;
std::shared_ptr<backend::system> g_system;

// Inside a host nobody chooses: a build with libremidi talks to the machine's MIDI.
std::shared_ptr<backend::system> default_system() {
#if NORVA_HAVE_LIBREMIDI
    return libremidi_backend::make_system();
#else
    return std::make_shared<dummy::system>();
#endif
}

} // namespace

void set_system(std::shared_ptr<backend::system> system) {
    std::lock_guard lock{g_mutex};
    g_system = std::move(system);
}

std::shared_ptr<backend::system> current_system() {
    std::lock_guard lock{g_mutex};
    if (!g_system) g_system = default_system();
    return g_system;
}

} // namespace midi
