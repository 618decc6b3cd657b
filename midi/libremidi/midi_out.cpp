#include "midi/libremidi/midi_out.h"

namespace midi::libremidi_backend {

midi_out::midi_out(std::shared_ptr<port_tables> tables)
    : m_tables{std::move(tables)} {}

midi_out::~midi_out() = default;

void midi_out::open_port(const output_port& port, std::string_view local_name) {
    m_out.reset(); // one port at a time
    m_port_name = port.port_name;
    const auto target = m_tables->outputs.find(port);
    if (!target) throw error{"output port \"" + port.port_name + "\" was not listed by this MIDI system"};

    m_errors->clear();
    auto out = std::make_unique<::libremidi::midi_out>(output_config(m_errors),
                                                       ::libremidi::midi_out_configuration_for(target->api));
    m_errors->throw_if_any();
    throw_if_failed(out->open_port(*target, local_name), "open_port");
    m_errors->throw_if_any();
    if (!out->is_port_open()) throw error{"output port \"" + port.port_name + "\" did not open"};
    m_out = std::move(out);
}

void midi_out::close_port() {
    if (!m_out) return;
    const auto out = std::move(m_out); // closed or not, it is gone
    m_errors->clear();
    throw_if_failed(out->close_port(), "close_port");
    m_errors->throw_if_any();
}

void midi_out::send_message(const unsigned char* bytes, std::size_t size) {
    if (!m_out || !m_out->is_port_open()) {
        const auto which = m_port_name.empty() ? std::string{"output"} : "output \"" + m_port_name + "\"";
        throw error{which + " is not open"};
    }
    m_errors->clear();
    throw_if_failed(m_out->send_message(bytes, size), "send_message");
    m_errors->throw_if_any();
}

} // namespace midi::libremidi_backend
