#pragma once
// A libremidi observer: lists the ports of the first backend libremidi finds, and with callbacks
// reports hot-plug. A failure while it is made or while it lists throws.
#include "midi/backend.h"
#include "midi/libremidi/config.h"

#include <memory>

namespace midi::libremidi_backend {

class observer final : public backend::observer_api {
public:
    observer(const observer_configuration& config, std::shared_ptr<port_tables> tables);

    std::vector<input_port> get_input_ports() const override;
    std::vector<output_port> get_output_ports() const override;

private:
    std::shared_ptr<port_tables> m_tables;
    std::shared_ptr<error_sink> m_errors = std::make_shared<error_sink>();
    std::unique_ptr<::libremidi::observer> m_observer;
};

} // namespace midi::libremidi_backend
