// MIDI from the library threads to the main thread: a locked hand-over queue and the drain that
// routes what it holds.
#include "source/projects/korvane.norva/korvane.norva.h"

#include <utility>

// Library thread: touches nothing but the inbox and the drain request.
void norva::handle_incoming(int device, const midi::message& message, std::uint32_t generation) {
    inmsg entry{device, generation, std::vector<int>(message.bytes.begin(), message.bytes.end())};
    {
        std::lock_guard lock{m_in_mutex};
        m_inbox.push_back(std::move(entry));
    }
    m_drain.set();
}

void norva::drain() {
    std::vector<inmsg> batch;
    {
        std::lock_guard lock{m_in_mutex};
        batch.swap(m_inbox);
    }

    // Checked again before each step that can be reached after an outlet send: a patch that
    // reconnects from an outlet makes the rest of the batch stale.
    const auto stale = [this](const inmsg& m) {
        return m.generation != never_stale && m.generation != m_generation;
    };

    for (const inmsg& m : batch) {
        if (m.bytes.empty() || stale(m)) continue;
        if (m.device == aux_device) {
            atoms message{symbol{"aux_rx"}};
            message.insert(message.end(), m.bytes.begin(), m.bytes.end());
            status_output.send(message);
        } else if (m.bytes.front() == 0xF0) {
            sysex_output.send(atoms(m.bytes.begin(), m.bytes.end()));
            if (!stale(m)) parse_identity(m.device, m.bytes);
        } else {
            midi_output.send(atoms(m.bytes.begin(), m.bytes.end()));
        }
    }
}
