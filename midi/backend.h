#pragma once
// What a backend (the simulator, libremidi, the do-nothing one) implements. The object never sees
// this header; it uses observer, midi_in and midi_out, which forward here.
// Failures are exceptions of the std::exception family carrying the backend's text.
#include "midi/configuration.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace midi::backend {

class observer_api {
public:
    virtual ~observer_api() = default;
    virtual std::vector<input_port> get_input_ports() const = 0;
    virtual std::vector<output_port> get_output_ports() const = 0;
};

class midi_in_api {
public:
    virtual ~midi_in_api() = default; // closes the port
    virtual void open_port(const input_port& port, std::string_view local_name) = 0;
    virtual void close_port() = 0;
};

class midi_out_api {
public:
    virtual ~midi_out_api() = default; // closes the port
    virtual void open_port(const output_port& port, std::string_view local_name) = 0;
    virtual void close_port() = 0;
    virtual void send_message(const unsigned char* bytes, std::size_t size) = 0;
};

// A MIDI system makes the three kinds of object. The process has one current system, chosen by
// whoever plays the host (the runtime, a test) before any box exists.
class system {
public:
    virtual ~system() = default;
    virtual std::string name() const = 0;
    virtual std::unique_ptr<observer_api> make_observer(observer_configuration config) = 0;
    virtual std::unique_ptr<midi_in_api> make_input(input_configuration config) = 0;
    virtual std::unique_ptr<midi_out_api> make_output(output_configuration config) = 0;
};

} // namespace midi::backend
