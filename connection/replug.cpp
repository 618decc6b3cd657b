// A device unplugged and plugged back between two ticks leaves the port names as they were, but
// its open handles are dead. Two kinds of evidence say so: a removal notification naming a port a
// record holds, and a send failing on handles that had worked. Either makes the next tick
// reconnect, although the names did not change.
#include "source/projects/korvane.norva/korvane.norva.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

void norva::note_removed_port(const std::string& name) {
    // MIDI-layer thread: the name is all it leaves, for the next tick.
    std::lock_guard lock{m_removed_mutex};
    if (std::find(m_removed_ports.begin(), m_removed_ports.end(), name) == m_removed_ports.end())
        m_removed_ports.push_back(name);
}

bool norva::handles_gone() {
    if (m_handles_failed) return true;
    std::vector<std::string> removed;
    {
        std::lock_guard lock{m_removed_mutex};
        removed = std::exchange(m_removed_ports, {});
    }
    // Records are named after their output, and their input carries the same name.
    return std::any_of(m_devices.begin(), m_devices.end(), [&](const auto& d) {
        return std::find(removed.begin(), removed.end(), d->name) != removed.end();
    });
}

void norva::forget_replug_evidence() {
    // The reconnection about to list the ports sees whatever was removed before this point.
    m_handles_failed = false;
    std::lock_guard lock{m_removed_mutex};
    m_removed_ports.clear();
}

void norva::note_send_through(std::int32_t device) {
    vdev& d = *m_devices[device];
    d.sent_ok = true;
    d.send_failing = false;
}

bool norva::note_send_failure(std::int32_t device) {
    vdev& d = *m_devices[device];
    // Handles that worked and now fail have gone with their port. Handles that never worked are a
    // port that refuses us: reconnecting would only fail again, once a tick.
    if (d.sent_ok) m_handles_failed = true;
    d.sent_ok = false;
    return !std::exchange(d.send_failing, true);
}
