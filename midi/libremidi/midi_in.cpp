#include "midi/libremidi/midi_in.h"

namespace midi::libremidi_backend {

midi_in::midi_in(input_configuration config, std::shared_ptr<port_tables> tables)
    : m_config{std::move(config)}
    , m_tables{std::move(tables)} {}

midi_in::~midi_in() = default;

void midi_in::open_port(const input_port& port, std::string_view local_name) {
    m_in.reset(); // one port at a time
    const auto target = m_tables->inputs.find(port);
    if (!target) throw error{"input port \"" + port.port_name + "\" was not listed by this MIDI system"};

    m_errors->clear();
    auto in = std::make_unique<::libremidi::midi_in>(input_config(m_config, m_errors),
                                                     ::libremidi::midi_in_configuration_for(target->api));
    m_errors->throw_if_any();
    throw_if_failed(in->open_port(*target, local_name), "open_port");
    m_errors->throw_if_any();
    m_in = std::move(in);
}

void midi_in::close_port() {
    if (!m_in) return;
    const auto in = std::move(m_in); // closed or not, it is gone
    m_errors->clear();
    throw_if_failed(in->close_port(), "close_port");
    m_errors->throw_if_any();
}

} // namespace midi::libremidi_backend
