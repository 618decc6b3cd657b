/*
 * Makes observers, inputs and outputs that keep no state, so callers can run their usual sequence
 * of calls without a MIDI device.
 */
#include "midi/dummy/dummy_system.h"

namespace midi::dummy {
namespace {

class observer final : public backend::observer_api {
public:
    // An empty list, so a caller that chooses from it finds nothing to open.
    std::vector<input_port> get_input_ports() const override { return {}; }
    std::vector<output_port> get_output_ports() const override { return {}; }
};

class midi_in final : public backend::midi_in_api {
public:
    void open_port(const input_port&, std::string_view) override {}
    void close_port() override {}
};

class midi_out final : public backend::midi_out_api {
public:
    void open_port(const output_port&, std::string_view) override {}
    void close_port() override {}
    // The bytes are never read, so they are not checked as MIDI either.
    void send_message(const unsigned char*, std::size_t) override {}
};

} // namespace

std::unique_ptr<backend::observer_api> system::make_observer(observer_configuration) {
    return std::make_unique<observer>();
}
// The configuration is dropped here with its on_message callback, which therefore never runs.
std::unique_ptr<backend::midi_in_api> system::make_input(input_configuration) {
    return std::make_unique<midi_in>();
}
std::unique_ptr<backend::midi_out_api> system::make_output(output_configuration) {
    return std::make_unique<midi_out>();
}

} // namespace midi::dummy
