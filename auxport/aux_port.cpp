// The auxiliary port: one extra input/output pair opened by name for raw traffic, outside the
// device list.
#include "auxport/port_choice.h"
#include "auxport/raw_bytes.h"
#include "auxport/twins.h"
#include "connection/open_failure.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

void norva::close_aux() {
    // Closed by the patch: a port away after a replug is no longer waited for.
    m_aux_replug.away = false;
    release_aux();
}

void norva::release_aux() {
    m_aux_in.reset();
    m_aux_out.reset();
    if (m_aux_name.empty()) return;
    // Cleared before the outlet runs: a patch that reopens from the outlet keeps its new name.
    const std::string closed = std::exchange(m_aux_name, {});
    status_output.send("aux_closed", closed);
}

void norva::open_aux_sides(const midi::input_port& in_port, const midi::output_port& out_port) {
    // The output is kept once it opened, whatever the input does: aux_send still reaches it.
    auto out = std::make_unique<midi::midi_out>();
    out->open_port(out_port, "libremidi output");
    m_aux_out = std::move(out);

    // Never stale, routed as aux traffic.
    auto in = std::make_unique<midi::midi_in>(inbound_configuration(aux_device, never_stale));
    in->open_port(in_port, "libremidi input");
    m_aux_in = std::move(in);
}

void norva::adopt_aux_pair(const midi::input_port& in_port, const midi::output_port& out_port,
                           const std::vector<midi::input_port>& inputs,
                           const std::vector<midi::output_port>& outputs) {
    m_aux_name = out_port.port_name;
    auto& r = m_aux_replug;
    r.in_entry = in_port;
    r.out_entry = out_port;
    r.in_twins = auxport::twins_of(inputs, in_port);
    r.out_twins = auxport::twins_of(outputs, out_port);
}

void norva::fresh_aux_handles() {
    // Nothing is known of new handles yet. A failing streak goes on across a reopen: it ends when a
    // send goes through.
    m_aux_replug.sent_ok = false;
    m_aux_replug.handles_failed = false;
}

void norva::open_aux(const atoms& args) {
    if (args.empty()) return;
    const std::string text = atoms_to_text(args);
    close_aux();

    try {
        // Removals noted before this listing speak of ports the new handles are not open on.
        m_aux_replug.removals.take_removed();
        const midi::observer listing{};
        const auto inputs = listing.get_input_ports();
        const auto outputs = listing.get_output_ports();
        // Chosen independently: an input and an output may carry different names.
        const auto* chosen_in = auxport::choose_port(inputs, text);
        const auto* chosen_out = auxport::choose_port(outputs, text);
        if (!chosen_in || !chosen_out) {
            status_output.send("aux_open_failed", text);
            return;
        }
        fresh_aux_handles();
        m_aux_replug.send_failing = false; // a port the patch chose afresh
        // An input that fails leaves the output open and the name empty: the pair is not open,
        // yet what the patch sends still reaches the output, and a close releases it quietly.
        open_aux_sides(*chosen_in, *chosen_out);
        adopt_aux_pair(*chosen_in, *chosen_out, inputs, outputs);
    } catch (const std::exception& e) {
        cerr << "aux_open failed: " << connection::open_failure_text(e) << endl;
        status_output.send("aux_open_failed", text);
        return;
    }
    status_output.send("aux_open", m_aux_name);
}

void norva::send_aux(const atoms& args) {
    auto& r = m_aux_replug;
    if (!m_aux_out) {
        // Away after a replug: one line for the streak its going began, not one per send.
        if (r.away && std::exchange(r.send_failing, true)) return;
        cerr << "aux_send: no aux port open" << endl;
        return;
    }
    const auto bytes = auxport::raw_bytes(args);
    if (bytes.empty()) return;
    try {
        // At once and unchanged: no queue, no pacing, no framing.
        m_aux_out->send_message(bytes.data(), bytes.size());
        r.sent_ok = true;
        r.send_failing = false;
    } catch (const std::exception& e) {
        // Handles that worked and now fail have gone with their port; handles that never worked
        // are a port that refuses us, which reopening would not mend.
        if (r.sent_ok) r.handles_failed = true;
        r.sent_ok = false;
        if (!std::exchange(r.send_failing, true)) cerr << "aux_send failed: " << e.what() << endl;
    }
}
