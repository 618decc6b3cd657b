/*
 * Runs one libremidi input at a time. Opening finds the port in the shared tables, takes a link
 * from the context, then makes and opens the libremidi object. Errors arrive both as returned
 * results and through the sink given to that object, so both are checked.
 */
#include "midi/libremidi/midi_in.h"

namespace midi::libremidi_backend {

midi_in::midi_in(input_configuration config, std::shared_ptr<port_tables> tables,
                 std::shared_ptr<backend_context> context)
    : m_config{std::move(config)}
    , m_tables{std::move(tables)}
    , m_context{std::move(context)} {}

midi_in::~midi_in() {
    discard(std::move(m_in), m_lease); // before the client it may use
}

void midi_in::open_port(const input_port& port, std::string_view local_name) {
    discard(std::move(m_in), m_lease); // one port at a time
    m_lease.reset();
    m_port_name = port.port_name;
    const auto where = m_context->where("opening the input \"" + port.port_name + "\"");
    const auto target = m_tables->inputs.find(port);
    // The former port has been given up by now, so a failed open leaves the input with no port.
    if (!target)
        throw error{
            failure_text(where, "input port \"" + port.port_name + "\" was not listed by this MIDI system")};

    auto link = m_context->input_link(local_name);
    m_errors->clear();
    auto in =
        std::make_unique<::libremidi::midi_in>(input_config(m_config, m_errors), std::move(link.config));
    m_errors->throw_if_any(where);
    throw_if_failed(in->open_port(*target, link.local_name), "open_port", where);
    m_errors->throw_if_any(where);
    // Members are set last: if a step above throws, m_in stays null and close_port returns at
    // once.
    m_lease = std::move(link.lease);
    m_in = std::move(in);
}

void midi_in::close_port() {
    if (!m_in) return;
    // Declared before the object so that it is destroyed after it, also when a check below throws.
    const auto lease = std::move(m_lease);
    auto in = std::move(m_in); // closed or not, it is gone (before its lease)
    if (lease && !lease->gone_reason().empty()) return discard(std::move(in), lease); // nothing left to close
    m_errors->clear();
    const auto where = m_context->where("closing the input \"" + m_port_name + "\"");
    throw_if_failed(in->close_port(), "close_port", where);
    m_errors->throw_if_any(where);
}

} // namespace midi::libremidi_backend
