#pragma once
// The MIDI layer's configurations as libremidi configurations. Every one reports its errors into
// an error_sink, so that no libremidi failure goes unheard.
#include "midi/configuration.h"
#include "midi/libremidi/failure.h"
#include "midi/libremidi/port_table.h"

#include <libremidi/libremidi.hpp>

#include <memory>

namespace midi::libremidi_backend {

using input_table = port_table<::libremidi::input_port, input_port>;
using output_table = port_table<::libremidi::output_port, output_port>;

// Shared by a system and everything it makes, so that a port listed anywhere opens everywhere.
struct port_tables {
    input_table inputs;
    output_table outputs;
};

// on_error of any libremidi configuration. The callback is taken as it comes, whatever else it
// passes along with the text.
template <class Configuration>
void report_errors_to(Configuration& config, const std::shared_ptr<error_sink>& sink) {
    config.on_error = [sink](const auto&... args) { sink->report(args...); };
}

::libremidi::observer_configuration observer_config(const observer_configuration& wanted,
                                                    const std::shared_ptr<port_tables>& tables,
                                                    const std::shared_ptr<error_sink>& sink);

::libremidi::input_configuration input_config(const input_configuration& wanted,
                                              const std::shared_ptr<error_sink>& sink);

::libremidi::output_configuration output_config(const std::shared_ptr<error_sink>& sink);

} // namespace midi::libremidi_backend
