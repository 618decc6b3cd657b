// The aux port follows a replug of its device as the devices do: evidence noted as it comes, acted
// on at the next poll tick.
#include "auxport/twins.h"
#include "connection/open_failure.h"
#include "midi/port_listing.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <algorithm>
#include <exception>
#include <optional>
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
    // A pair that opened whole: an output left open by a failed aux_open has no name to wait for.
    if (m_aux_out && !m_aux_name.empty()) {
        const bool named_gone = holds(removed, r.out_entry.port_name) || holds(removed, r.in_entry.port_name);
        if (named_gone || r.handles_failed || ports_listed) {
            const auto now = midi::list_ports_now();
            const bool ours_listed = now && auxport::is_listed(now->outputs, r.out_entry) &&
                                     auxport::is_listed(now->inputs, r.in_entry);
            // Its own entries listed as they were while a twin is not: the removal was the twin's.
            const bool twin_went = ours_listed && !(auxport::all_listed(now->outputs, r.out_twins) &&
                                                    auxport::all_listed(now->inputs, r.in_twins));
            if (r.handles_failed || (named_gone && !twin_went)) {
                r.away = true;
                r.reopen_failure_posted = false;
                // Without a listing the twins last seen are the ones to keep away from.
                r.out_stayed = now ? auxport::still_listed(now->outputs, r.out_twins) : r.out_twins;
                r.in_stayed = now ? auxport::still_listed(now->inputs, r.in_twins) : r.in_twins;
                release_aux(); // tells the patch "aux_closed"
                just_gone = true;
            } else if (ours_listed) {
                r.out_twins = auxport::twins_of(now->outputs, r.out_entry);
                r.in_twins = auxport::twins_of(now->inputs, r.in_entry);
            }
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
        // The same names, exactly: the port that went, not whatever else now contains the text,
        // and not the twin that stayed.
        const auto* in = auxport::returned_entry(inputs, r.in_entry, r.in_stayed);
        const auto* out = auxport::returned_entry(outputs, r.out_entry, r.out_stayed);
        if (!in || !out) return; // not back yet
        fresh_aux_handles();
        try {
            open_aux_sides(*in, *out);
        } catch (const std::exception&) {
            // Still away: nothing is left half open while it waits.
            m_aux_in.reset();
            m_aux_out.reset();
            throw;
        }
        adopt_aux_pair(*in, *out, inputs, outputs);
    } catch (const std::exception& e) {
        if (!std::exchange(r.reopen_failure_posted, true))
            cerr << "aux_open failed: " << connection::open_failure_text(e) << endl;
        return;
    }
    r.away = false;
    status_output.send("aux_open", m_aux_name);
}

std::string norva::aux_waiting_note() const {
    if (!m_aux_replug.away) return {};
    return "   waiting for \"" + m_aux_replug.out_entry.port_name + "\" to come back";
}
