#pragma once
#include "midi/backend.h"
#include "midi/export.h"

namespace midi {

// Lists the ports of the current system; with callbacks it also reports hot-plug.
class NORVA_MIDI_API observer {
public:
    explicit observer(observer_configuration config = {});
    ~observer();
    observer(const observer&) = delete;
    observer& operator=(const observer&) = delete;

    std::vector<input_port> get_input_ports() const;
    std::vector<output_port> get_output_ports() const;

private:
    std::unique_ptr<backend::observer_api> m_impl;
};

} // namespace midi
