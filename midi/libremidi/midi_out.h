#pragma once
// A libremidi output. As for inputs, the libremidi object is made on opening, for the port's
// backend. Failures of making, opening, sending and closing throw, and so does a send while no port
// is open: that one never reaches libremidi, whose ALSA raw backend aborts the process on it.
#include "midi/backend.h"
#include "midi/libremidi/config.h"

#include <memory>
#include <string>

namespace midi::libremidi_backend {

class midi_out final : public backend::midi_out_api {
public:
    explicit midi_out(std::shared_ptr<port_tables> tables);
    ~midi_out() override; // libremidi closes the port

    void open_port(const output_port& port, std::string_view local_name) override;
    void close_port() override;
    void send_message(const unsigned char* bytes, std::size_t size) override;

private:
    std::shared_ptr<port_tables> m_tables;
    std::shared_ptr<error_sink> m_errors = std::make_shared<error_sink>();
    std::unique_ptr<::libremidi::midi_out> m_out;
    std::string m_port_name; // the port last asked for, for the not-open text
};

} // namespace midi::libremidi_backend
