// The auxiliary port: one extra input/output pair opened by name for raw traffic, outside the
// device list.
#include "auxport/port_choice.h"
#include "auxport/raw_bytes.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

void norva::close_aux() {
    m_aux_in.reset();
    m_aux_out.reset();
    if (m_aux_name.empty()) return;
    // Cleared before the outlet runs: a patch that reopens from the outlet keeps its new name.
    const std::string closed = std::exchange(m_aux_name, {});
    status_output.send("aux_closed", closed);
}

void norva::open_aux(const atoms& args) {
    if (args.empty()) return;
    const std::string text = atoms_to_text(args);
    close_aux();

    try {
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

        // Built in locals and kept only when both open: a port reported as failed is never left
        // half open for aux_send to use.
        auto out = std::make_unique<midi::midi_out>();
        out->open_port(*chosen_out, "libremidi output");

        // Never stale, routed as aux traffic.
        auto in = std::make_unique<midi::midi_in>(inbound_configuration(aux_device, never_stale));
        in->open_port(*chosen_in, "libremidi input");

        m_aux_out = std::move(out);
        m_aux_in = std::move(in);
        m_aux_name = chosen_out->port_name;
    } catch (const std::exception& e) {
        cerr << "aux_open failed: " << e.what() << endl;
        status_output.send("aux_open_failed", text);
        return;
    }
    status_output.send("aux_open", m_aux_name);
}

void norva::send_aux(const atoms& args) {
    if (!m_aux_out) {
        cerr << "aux_send: no aux port open" << endl;
        return;
    }
    const auto bytes = auxport::raw_bytes(args);
    if (bytes.empty()) return;
    try {
        // At once and unchanged: no queue, no pacing, no framing.
        m_aux_out->send_message(bytes.data(), bytes.size());
    } catch (const std::exception& e) {
        cerr << "aux_send failed: " << e.what() << endl;
    }
}
