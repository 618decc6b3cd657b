/*
 * Gives the object an input that forwards to a backend input it alone owns, which is why it cannot
 * be copied.
 */
#pragma once
#include "midi/backend.h"
#include "midi/export.h"

namespace midi {

class NORVA_MIDI_API midi_in {
public:
    explicit midi_in(input_configuration config);
    ~midi_in(); // closes the port
    midi_in(const midi_in&) = delete;
    midi_in& operator=(const midi_in&) = delete;

    void open_port(const input_port& port, std::string_view local_name);
    void close_port();

private:
    std::unique_ptr<backend::midi_in_api> m_impl;
};

} // namespace midi
