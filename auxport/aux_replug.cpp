// The aux port follows a replug of its device as the devices do: evidence noted as it comes, acted
// on at the next poll tick.
#include "source/projects/korvane.norva/korvane.norva.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

void norva::note_aux_removed(const std::string& name) {
    // MIDI-layer thread: the aux members belong to the main thread and the tick, so every name is
    // kept and the tick picks out its own.
    m_aux_replug.removals.note_removed(name);
}

void norva::heal_aux(bool ports_listed) {
    auto& r = m_aux_replug;
    const std::vector<std::string> removed = r.removals.take_removed();
    bool just_gone = false;
    if (m_aux_out) {
        const bool named_gone = holds(removed, m_aux_name) || holds(removed, r.input_name);
        if (named_gone || r.handles_failed) {
            r.away = true;
            r.awaited_output = m_aux_name;
            r.awaited_input = r.input_name;
            r.reopen_failure_posted = false;
            release_aux(); // tells the patch "aux_closed"
            just_gone = true;
        }
    }
    // Tried at once, for a port already back, then whenever the port lists were looked at: a
    // notification or a sweep. An idle tick enumerates nothing.
    if (r.away && (just_gone || ports_listed)) reopen_aux();
}

void norva::reopen_aux() {
    auto& r = m_aux_replug;
    try {
        // Taken before the listing: a removal from here on speaks of the handles about to open.
        r.removals.take_removed();
        const midi::observer listing{};
        const auto inputs = listing.get_input_ports();
        const auto outputs = listing.get_output_ports();
        // The same names, exactly: the port that went, not whatever else now contains the text.
        const auto* in = midi::find_named(inputs, r.awaited_input);
        const auto* out = midi::find_named(outputs, r.awaited_output);
        if (!in || !out) return; // not back yet
        open_aux_pair(*in, *out);
    } catch (const std::exception& e) {
        if (!std::exchange(r.reopen_failure_posted, true)) cerr << "aux_open failed: " << e.what() << endl;
        return;
    }
    r.away = false;
    status_output.send("aux_open", m_aux_name);
}

std::string norva::aux_waiting_note() const {
    if (!m_aux_replug.away) return {};
    return "   waiting for \"" + m_aux_replug.awaited_output + "\" to come back";
}
