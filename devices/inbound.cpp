// MIDI from the library threads to the main thread: a lock-free hand-over queue and the drain that
// routes what it holds.
#include "source/projects/korvane.norva/korvane.norva.h"

#include <vector>

// Library thread, maybe a real-time one: no lock, no allocation for a short message, and a
// drain requested only by the first message since the last drain began.
void norva::handle_incoming(int device, const midi::message& message, std::uint32_t generation) {
    if (m_inbox.push(device, generation, message.bytes)) m_drain.set();
}

void norva::drain() {
    // Checked again before each step that can be reached after an outlet send: a patch that
    // reconnects from an outlet makes the rest of the batch stale.
    const auto stale = [this](const inmsg& m) {
        return m.generation != never_stale && m.generation != m_generation;
    };
    const auto as_atoms = [](const inmsg& m) { return atoms(m.bytes.begin(), m.bytes.end()); };

    m_inbox.drain([&](const inmsg& m) {
        if (m.bytes.empty() || stale(m)) return;
        if (m.device == aux_device) {
            atoms message;
            message.reserve(m.bytes.size() + 1);
            message.emplace_back(symbol{"aux_rx"});
            message.insert(message.end(), m.bytes.begin(), m.bytes.end());
            status_output.send(message);
        } else if (m.bytes.front() == 0xF0) {
            sysex_output.send(as_atoms(m));
            if (!stale(m)) parse_identity(m.device, std::vector<int>(m.bytes.begin(), m.bytes.end()));
        } else {
            midi_output.send(as_atoms(m));
        }
    });
}
