#include "midi/libremidi/config.h"

namespace midi::libremidi_backend {

::libremidi::observer_configuration observer_config(const observer_configuration& wanted,
                                                    const std::shared_ptr<port_tables>& tables,
                                                    const std::shared_ptr<error_sink>& sink) {
    ::libremidi::observer_configuration config;
    report_errors_to(config, sink);
    config.track_hardware = wanted.track_hardware;
    config.track_virtual = wanted.track_virtual;
    // The ports present now are what get_*_ports() is for; the callbacks report changes only.
    config.notify_in_constructor = false;

    // Only the callbacks asked for are set. Each hands over a port that opens like a listed one.
    if (wanted.input_added)
        config.input_added = [tables, tell = wanted.input_added](const ::libremidi::input_port& port) {
            tell(tables->inputs.remember(port));
        };
    if (wanted.input_removed)
        config.input_removed = [tables, tell = wanted.input_removed](const ::libremidi::input_port& port) {
            tell(tables->inputs.remember(port));
        };
    if (wanted.output_added)
        config.output_added = [tables, tell = wanted.output_added](const ::libremidi::output_port& port) {
            tell(tables->outputs.remember(port));
        };
    if (wanted.output_removed)
        config.output_removed = [tables, tell = wanted.output_removed](const ::libremidi::output_port& port) {
            tell(tables->outputs.remember(port));
        };
    return config;
}

::libremidi::input_configuration input_config(const input_configuration& wanted,
                                              const std::shared_ptr<error_sink>& sink) {
    ::libremidi::input_configuration config;
    report_errors_to(config, sink);
    // The message is only read, never moved from: libremidi then keeps its buffer, with the
    // capacity it has grown to, for the next one, and nothing on its thread allocates.
    config.on_message = [deliver = wanted.on_message](::libremidi::message&& received) {
        if (!deliver) return;
        deliver(message{{received.bytes.data(), received.bytes.size()}, received.timestamp});
    };
    config.ignore_sysex = wanted.ignore_sysex;
    config.ignore_timing = wanted.ignore_timing;
    config.ignore_sensing = wanted.ignore_sensing;
    return config;
}

::libremidi::output_configuration output_config(const std::shared_ptr<error_sink>& sink) {
    ::libremidi::output_configuration config;
    report_errors_to(config, sink);
    return config;
}

} // namespace midi::libremidi_backend
