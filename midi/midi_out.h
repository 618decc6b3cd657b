/*
 * Gives the object an output that forwards to a backend output it alone owns, so it cannot be
 * copied.
 */
#pragma once
#include "midi/backend.h"
#include "midi/export.h"

#include <span>

namespace midi {

class NORVA_MIDI_API midi_out {
public:
    explicit midi_out(output_configuration config = {});
    ~midi_out(); // closes the port
    midi_out(const midi_out&) = delete;
    midi_out& operator=(const midi_out&) = delete;

    void open_port(const output_port& port, std::string_view local_name);
    void close_port();
    void send_message(const unsigned char* bytes, std::size_t size);
    // An empty span arrives at the pointer overload with size 0 and perhaps a null pointer.
    void send_message(std::span<const unsigned char> bytes) { send_message(bytes.data(), bytes.size()); }

private:
    std::unique_ptr<backend::midi_out_api> m_impl;
};

} // namespace midi
