#pragma once
// A libremidi output, made when a port is opened, on the system's backend. Failures of making,
// opening, sending and closing throw, naming the backend and the step; so does a send on an output
// that is not open (libremidi's ALSA raw backend aborts the process) or whose server has gone
// (JACK's queue would wait forever for a process cycle that never comes).
#include "midi/backend.h"
#include "midi/libremidi/context.h"

#include <memory>
#include <string>

namespace midi::libremidi_backend {

class midi_out final : public backend::midi_out_api {
public:
    midi_out(std::shared_ptr<port_tables> tables, std::shared_ptr<backend_context> context);
    ~midi_out() override; // libremidi closes the port

    void open_port(const output_port& port, std::string_view local_name) override;
    void close_port() override;
    void send_message(const unsigned char* bytes, std::size_t size) override;

private:
    std::shared_ptr<port_tables> m_tables;
    std::shared_ptr<backend_context> m_context;
    std::shared_ptr<error_sink> m_errors = std::make_shared<error_sink>();
    std::string m_port_name;               // the port last asked for, for the texts
    std::shared_ptr<client_lease> m_lease; // outlives m_out
    std::unique_ptr<::libremidi::midi_out> m_out;
};

} // namespace midi::libremidi_backend
