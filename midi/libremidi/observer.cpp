#include "midi/libremidi/observer.h"

namespace midi::libremidi_backend {

observer::observer(const observer_configuration& config, std::shared_ptr<port_tables> tables)
    : m_tables{std::move(tables)} {
    m_observer = std::make_unique<::libremidi::observer>(observer_config(config, m_tables, m_errors));
    m_errors->throw_if_any();
}

std::vector<input_port> observer::get_input_ports() const {
    m_errors->clear();
    const auto ports = m_observer->get_input_ports();
    m_errors->throw_if_any();
    return m_tables->inputs.remember_all(ports);
}

std::vector<output_port> observer::get_output_ports() const {
    m_errors->clear();
    const auto ports = m_observer->get_output_ports();
    m_errors->throw_if_any();
    return m_tables->outputs.remember_all(ports);
}

} // namespace midi::libremidi_backend
