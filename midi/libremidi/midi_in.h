#pragma once
// A libremidi input, made when a port is opened, on the system's backend. Failures of making,
// opening and closing throw, naming the backend and the step.
#include "midi/backend.h"
#include "midi/libremidi/context.h"

#include <memory>

namespace midi::libremidi_backend {

class midi_in final : public backend::midi_in_api {
public:
    midi_in(input_configuration config, std::shared_ptr<port_tables> tables,
            std::shared_ptr<backend_context> context);
    ~midi_in() override; // libremidi closes the port

    void open_port(const input_port& port, std::string_view local_name) override;
    void close_port() override;

private:
    input_configuration m_config;
    std::shared_ptr<port_tables> m_tables;
    std::shared_ptr<backend_context> m_context;
    std::shared_ptr<error_sink> m_errors = std::make_shared<error_sink>();
    std::string m_port_name;
    std::shared_ptr<client_lease> m_lease; // outlives m_in
    std::unique_ptr<::libremidi::midi_in> m_in;
};

} // namespace midi::libremidi_backend
