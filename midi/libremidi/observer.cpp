/*
 * Lists ports from the context's port source and records each listing in the shared tables, whose
 * handles open_port later looks up.
 */
#include "midi/libremidi/observer.h"

namespace midi::libremidi_backend {

// The source gets m_tables, not the parameter, which has been moved from by then.
observer::observer(const observer_configuration& config, std::shared_ptr<port_tables> tables,
                   const std::shared_ptr<backend_context>& context)
    : m_tables{std::move(tables)}
    , m_source{context->make_port_source(config, m_tables)} {}

std::vector<input_port> observer::get_input_ports() const {
    return m_tables->inputs.remember_all(m_source->inputs());
}

std::vector<output_port> observer::get_output_ports() const {
    return m_tables->outputs.remember_all(m_source->outputs());
}

} // namespace midi::libremidi_backend
