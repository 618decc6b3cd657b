// MIDI from the library threads to the main thread: a lock-free hand-over queue and the drain that
// routes what it holds.
#include "source/projects/korvane.norva/korvane.norva.h"

#include <vector>

midi::input_configuration norva::inbound_configuration(int device, std::uint32_t generation) {
    midi::input_configuration config;
    // Runs on a library thread: only the hand-over, which takes the one copy of the bytes.
    config.on_message = [this, device, generation](const midi::message& message) {
        handle_incoming(device, message, generation);
    };
    config.ignore_sysex = false;
    config.ignore_timing = true;
    config.ignore_sensing = true;
    return config;
}

// Library thread, maybe a real-time one: no lock, no allocation for a short message, and a
// drain requested only by the first message since the last drain began.
void norva::handle_incoming(int device, const midi::message& message, std::uint32_t generation) {
    if (m_inbox.push(device, generation, message.bytes)) m_drain.set();
}

void norva::discard_device_messages() {
    // The aux port stays open across a reconnection: what it has sent is still owed to the patch.
    m_inbox.discard_if([](const inmsg& m) { return m.generation != never_stale; });
}

void norva::drain() {
    // Checked again before each step that can be reached after an outlet send: a patch that
    // reconnects from an outlet makes the rest of the batch stale.
    const auto stale = [this](const inmsg& m) {
        return m.generation != never_stale && m.generation != m_generation;
    };
    // One list reused for every message: the drain allocates only when a message is longer.
    atoms list;
    const auto as_atoms = [&list](const inmsg& m) -> const atoms& {
        list.assign(m.bytes.begin(), m.bytes.end());
        return list;
    };

    m_inbox.drain([&](const inmsg& m) {
        if (m.bytes.empty() || stale(m)) return;
        if (m.device == aux_device) {
            list.assign(1, symbol{"aux_rx"});
            list.insert(list.end(), m.bytes.begin(), m.bytes.end());
            status_output.send(list);
        } else if (m.bytes.front() == 0xF0) {
            sysex_output.send(as_atoms(m));
            if (!stale(m)) parse_identity(m.device, std::vector<int>(m.bytes.begin(), m.bytes.end()));
        } else {
            midi_output.send(as_atoms(m));
        }
    });
}
