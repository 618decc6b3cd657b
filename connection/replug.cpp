// A device unplugged and plugged back between two ticks leaves the port names as they were, but
// its open handles are dead. Two kinds of evidence say so: a removal notification naming a port a
// record holds, and a send failing on handles that had worked. Either makes the next tick
// reconnect, although the names did not change.
#include "source/projects/korvane.norva/korvane.norva.h"

#include <algorithm>
#include <string>
#include <utility>

void norva::note_removed_port(const std::string& name) {
    // MIDI-layer thread: the name is all it leaves, for the next tick.
    m_replug.note_removed(name);
}

bool norva::handles_gone() {
    if (m_replug.handles_failed()) return true;
    const std::vector<std::string> removed = m_replug.take_removed();
    const auto was_removed = [&](const std::string& name) {
        return std::find(removed.begin(), removed.end(), name) != removed.end();
    };
    // Records are named after their output, and their input carries the same name. A port waiting
    // to be opened again holds no handle, but its port description is as stale.
    return std::any_of(m_devices.begin(), m_devices.end(),
                       [&](const auto& d) { return was_removed(d->name); }) ||
           std::any_of(m_failed_opens.begin(), m_failed_opens.end(),
                       [&](const auto& waiting) { return was_removed(waiting.output.port_name); });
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
    if (d.sent_ok) m_replug.note_failed_handles();
    d.sent_ok = false;
    return !std::exchange(d.send_failing, true);
}
