#include "midi/libremidi/libremidi_system.h"

#include "midi/libremidi/midi_in.h"
#include "midi/libremidi/midi_out.h"
#include "midi/libremidi/observer.h"

namespace midi::libremidi_backend {
namespace {

class libremidi_system final : public backend::system {
public:
    std::string name() const override { return "libremidi"; }

    std::unique_ptr<backend::observer_api> make_observer(observer_configuration config) override {
        return std::make_unique<observer>(config, m_tables);
    }
    std::unique_ptr<backend::midi_in_api> make_input(input_configuration config) override {
        return std::make_unique<midi_in>(std::move(config), m_tables);
    }
    std::unique_ptr<backend::midi_out_api> make_output(output_configuration) override {
        return std::make_unique<midi_out>(m_tables);
    }

private:
    std::shared_ptr<port_tables> m_tables = std::make_shared<port_tables>();
};

} // namespace

std::shared_ptr<backend::system> make_system() {
    return std::make_shared<libremidi_system>();
}

} // namespace midi::libremidi_backend
