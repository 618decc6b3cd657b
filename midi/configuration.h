#pragma once
// Configurations for observers, inputs and outputs, shaped as libremidi's.
#include "midi/message.h"
#include "midi/ports.h"

#include <functional>

namespace midi {

struct observer_configuration {
    // Hot-plug callbacks; they run on a MIDI-layer thread. Empty ones are not called.
    std::function<void(const input_port&)> input_added;
    std::function<void(const input_port&)> input_removed;
    std::function<void(const output_port&)> output_added;
    std::function<void(const output_port&)> output_removed;
    bool track_hardware = true;
    bool track_virtual = false;

    bool has_callbacks() const { return input_added || input_removed || output_added || output_removed; }
};

struct input_configuration {
    // Runs on a MIDI-layer thread, maybe a real-time one; the message's bytes last only for the call.
    std::function<void(const message&)> on_message;
    bool ignore_sysex = true;
    bool ignore_timing = true;  // 0xF8 clock
    bool ignore_sensing = true; // 0xFE active sensing
};

struct output_configuration {};

} // namespace midi
