// The public observer, midi_in and midi_out forward to the current system's backend objects.
#include "midi/midi_in.h"
#include "midi/midi_out.h"
#include "midi/observer.h"
#include "midi/system.h"

namespace midi {

// The system is asked once, here, so a later set_system does not move an existing observer to the
// new one. If none is set yet, this makes the default system, and a failure to do so leaves the
// constructor as an exception.
observer::observer(observer_configuration config)
    : m_impl{current_system()->make_observer(std::move(config))} {}
observer::~observer() = default;
std::vector<input_port> observer::get_input_ports() const {
    return m_impl->get_input_ports();
}
std::vector<output_port> observer::get_output_ports() const {
    return m_impl->get_output_ports();
}

// A port's handle belongs to the system that listed it, so make the input under the same system as
// the observer.
midi_in::midi_in(input_configuration config)
    : m_impl{current_system()->make_input(std::move(config))} {}
midi_in::~midi_in() = default;
void midi_in::open_port(const input_port& port, std::string_view local_name) {
    m_impl->open_port(port, local_name);
}
void midi_in::close_port() {
    m_impl->close_port();
}

midi_out::midi_out(output_configuration config)
    : m_impl{current_system()->make_output(std::move(config))} {}
midi_out::~midi_out() = default;
void midi_out::open_port(const output_port& port, std::string_view local_name) {
    m_impl->open_port(port, local_name);
}
void midi_out::close_port() {
    m_impl->close_port();
}
// Nothing is caught on the way, so the caller has to expect the backend's exceptions.
void midi_out::send_message(const unsigned char* bytes, std::size_t size) {
    m_impl->send_message(bytes, size);
}

} // namespace midi
