/*
 * Runs one libremidi output at a time and sends bytes through it. A port is looked up in the
 * shared tables, opened on a link from the context and kept, with its lease, once the checks have
 * passed. Sending and closing first ask the lease whether the server is gone, then clear the error
 * sink, make the call and check both its result and the sink.
 */
#include "midi/libremidi/midi_out.h"

namespace midi::libremidi_backend {

midi_out::midi_out(std::shared_ptr<port_tables> tables, std::shared_ptr<backend_context> context)
    : m_tables{std::move(tables)}
    , m_context{std::move(context)} {}

midi_out::~midi_out() {
    discard(std::move(m_out), m_lease); // before the client it may use
}

void midi_out::open_port(const output_port& port, std::string_view local_name) {
    discard(std::move(m_out), m_lease); // one port at a time
    m_lease.reset();
    // Set before the lookup, so later error texts name this port even if opening it fails.
    m_port_name = port.port_name;
    const auto where = m_context->where("opening the output \"" + port.port_name + "\"");
    const auto target = m_tables->outputs.find(port);
    if (!target)
        throw error{
            failure_text(where, "output port \"" + port.port_name + "\" was not listed by this MIDI system")};

    auto link = m_context->output_link(local_name);
    m_errors->clear();
    auto out = std::make_unique<::libremidi::midi_out>(output_config(m_errors), std::move(link.config));
    m_errors->throw_if_any(where);
    throw_if_failed(out->open_port(*target, link.local_name), "open_port", where);
    m_errors->throw_if_any(where);
    // A port can fail to open without an error from either route, so the state is asked for too.
    if (!out->is_port_open()) throw error{failure_text(where, "the port did not open")};
    m_lease = std::move(link.lease);
    m_out = std::move(out);
}

void midi_out::close_port() {
    if (!m_out) return;
    // The lease is the first local and so the last destroyed, which keeps it alive while the
    // output goes.
    const auto lease = std::move(m_lease);
    auto out = std::move(m_out); // closed or not, it is gone (before its lease)
    if (lease && !lease->gone_reason().empty())
        return discard(std::move(out), lease); // nothing left to close
    m_errors->clear();
    const auto where = m_context->where("closing the output \"" + m_port_name + "\"");
    throw_if_failed(out->close_port(), "close_port", where);
    m_errors->throw_if_any(where);
}

void midi_out::send_message(const unsigned char* bytes, std::size_t size) {
    const auto where =
        m_context->where(m_port_name.empty() ? std::string{"sending"} : "sending to \"" + m_port_name + "\"");
    // After a failed open of "Synth" the text says that output "Synth" is not open; before a first
    // open it has no name to give.
    if (!m_out || !m_out->is_port_open()) {
        const auto which = m_port_name.empty() ? std::string{"output"} : "output \"" + m_port_name + "\"";
        throw error{failure_text(where, which + " is not open")};
    }
    // A link may come without a lease, and then there is no server to ask about.
    if (m_lease) {
        if (const auto gone = m_lease->gone_reason(); !gone.empty())
            throw error{failure_text(where, "the server has gone away (" + gone + ")")};
    }
    // Drops errors reported since the last call, which would otherwise be blamed on this send.
    m_errors->clear();
    throw_if_failed(m_out->send_message(bytes, size), "send_message", where);
    m_errors->throw_if_any(where);
}

} // namespace midi::libremidi_backend
