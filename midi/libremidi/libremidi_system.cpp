/*
 * Makes the MIDI system that runs on libremidi. The backend name is settled first, a context is
 * made for it, and the system hands that context to the observers, inputs and outputs it makes.
 * They also share one set of port tables, which is how a port listed by an observer can be opened
 * by an input or output. A name that cannot be used throws before a context exists.
 */
#include "midi/libremidi/libremidi_system.h"

#include "midi/libremidi/apis.h"
#include "midi/libremidi/context.h"
#include "midi/libremidi/midi_in.h"
#include "midi/libremidi/midi_out.h"
#include "midi/libremidi/observer.h"

#include <algorithm>

namespace midi::libremidi_backend {
namespace {

class libremidi_system final : public backend::system {
public:
    explicit libremidi_system(std::shared_ptr<backend_context> context)
        : m_context{std::move(context)} {}

    std::string name() const override { return "libremidi " + api_name(m_context->api()); }

    std::unique_ptr<backend::observer_api> make_observer(observer_configuration config) override {
        return std::make_unique<observer>(config, m_tables, m_context);
    }
    std::unique_ptr<backend::midi_in_api> make_input(input_configuration config) override {
        return std::make_unique<midi_in>(std::move(config), m_tables, m_context);
    }
    // The configuration is left unused, as midi_out needs just the tables and the context.
    std::unique_ptr<backend::midi_out_api> make_output(output_configuration) override {
        return std::make_unique<midi_out>(m_tables, m_context);
    }

private:
    // Made once per system: with a set of its own, an input could not find the ports an observer
    // listed.
    std::shared_ptr<port_tables> m_tables = std::make_shared<port_tables>();
    std::shared_ptr<backend_context> m_context;
};

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    // The separator goes in front of a name once there is text, so "jack" and "alsa_seq" give
    // "jack, alsa_seq" and an empty list gives an empty text.
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

::libremidi::API chosen_api(const std::string& name) {
    if (name.empty()) return ::libremidi::midi1::default_api();
    const auto api = api_by_name(name);
    const auto built = built_apis();
    // Has to come before the search below, which dereferences api.
    if (!api) throw unknown_api{"unknown MIDI backend '" + name + "'; available: " + joined(api_names())};
    if (std::find(built.begin(), built.end(), *api) == built.end())
        throw unknown_api{
            "the " + name +
            " backend is not available in this build of libremidi or on this machine; available: " +
            joined(api_names())};
    return *api;
}

} // namespace

std::vector<std::string> api_names() {
    std::vector<std::string> names;
    for (const auto api : built_apis())
        names.push_back(api_name(api));
    return names;
}

std::shared_ptr<backend::system> make_system(const system_options& options) {
    return std::make_shared<libremidi_system>(make_context(chosen_api(options.api), options.client_name));
}

} // namespace midi::libremidi_backend
