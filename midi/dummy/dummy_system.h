#pragma once
// The do-nothing backend: no ports, opens and sends succeed and go nowhere.
#include "midi/backend.h"
#include "midi/export.h"

namespace midi::dummy {

class NORVA_MIDI_API system final : public backend::system {
public:
    std::string name() const override { return "dummy"; }
    std::unique_ptr<backend::observer_api> make_observer(observer_configuration config) override;
    std::unique_ptr<backend::midi_in_api> make_input(input_configuration config) override;
    std::unique_ptr<backend::midi_out_api> make_output(output_configuration config) override;
};

} // namespace midi::dummy
