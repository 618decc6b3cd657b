#pragma once
// A libremidi observer: lists the ports of the system's backend, and with callbacks reports
// hot-plug. A failure while it is made or while it lists throws, naming the backend.
#include "midi/backend.h"
#include "midi/libremidi/context.h"

#include <memory>

namespace midi::libremidi_backend {

class observer final : public backend::observer_api {
public:
    observer(const observer_configuration& config, std::shared_ptr<port_tables> tables,
             const std::shared_ptr<backend_context>& context);

    std::vector<input_port> get_input_ports() const override;
    std::vector<output_port> get_output_ports() const override;

private:
    std::shared_ptr<port_tables> m_tables;
    std::unique_ptr<port_source> m_source;
};

} // namespace midi::libremidi_backend
