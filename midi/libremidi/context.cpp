/*
 * Supplies the plain backend context, used when the JACK factory hands back null. Its links and
 * observers start from libremidi's default configuration for the chosen API and get the client
 * name patched in, so nothing but that name is shared between them. An observer clears its error
 * sink before a call into libremidi and checks it afterwards, which turns reports into exceptions.
 * The list behind keep_for_good is separate from this and serves discard(), which hands it objects
 * too risky to destroy.
 */
#include "midi/libremidi/context.h"

#include "midi/libremidi/apis.h"
#include "midi/libremidi/jack/context.h"

#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace midi::libremidi_backend {

void keep_for_good(const void* object) {
    static std::mutex mutex;
    // Never freed: a list destroyed at exit would leave its objects unreachable when the leak
    // checker looks, after the static destructors.
    static auto* const kept = new std::vector<const void*>;
    std::lock_guard lock{mutex};
    kept->push_back(object);
}

namespace {

// Every backend configuration that has a client name gets ours instead of "libremidi client".
template <class Variant>
void name_client(Variant& config, const std::string& name) {
    std::visit(
        [&](auto& alternative) {
            // A backend configuration without a client_name member compiles to nothing here, so
            // one visitor fits the whole variant.
            if constexpr (requires { alternative.client_name; }) {
                // Only owned strings: a string_view here would outlive the text.
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(alternative.client_name)>,
                                             std::string>)
                    alternative.client_name = name;
            }
        },
        config);
}

// A libremidi observer of its own for every observer: backends without a shared client.
class observer_source final : public port_source {
public:
    observer_source(const backend_context& context, const observer_configuration& wanted,
                    const std::shared_ptr<port_tables>& tables)
        : m_where{context.where("listing the ports")} {
        auto api_config = ::libremidi::observer_configuration_for(context.api());
        name_client(api_config, context.client_name());
        m_errors->clear();
        m_observer =
            std::make_unique<::libremidi::observer>(observer_config(wanted, tables, m_errors), api_config);
        // Throwing here also destroys the observer just made, so no port source exists whose setup
        // reported an error.
        m_errors->throw_if_any(context.where("making the observer"));
    }

    std::vector<::libremidi::input_port> inputs() override {
        m_errors->clear();
        auto ports = m_observer->get_input_ports();
        // A list that came with an error report is dropped for the exception, so a failed listing
        // can't pass for an empty one.
        m_errors->throw_if_any(m_where);
        return ports;
    }
    std::vector<::libremidi::output_port> outputs() override {
        m_errors->clear();
        auto ports = m_observer->get_output_ports();
        m_errors->throw_if_any(m_where);
        return ports;
    }

private:
    std::string m_where;
    // Shared with the observer's on_error callback, which holds its own reference to it.
    std::shared_ptr<error_sink> m_errors = std::make_shared<error_sink>();
    std::unique_ptr<::libremidi::observer> m_observer;
};

} // namespace

backend_context::backend_context(::libremidi::API api, std::string client_name)
    : m_api{api}
    , m_client_name{std::move(client_name)}
    , m_label{api_label(api)} {}

std::string backend_context::where(std::string_view step) const {
    return m_label + ": " + std::string{step};
}

std::unique_ptr<port_source> backend_context::make_port_source(const observer_configuration& wanted,
                                                               const std::shared_ptr<port_tables>& tables) {
    return std::make_unique<observer_source>(*this, wanted, tables);
}

port_link<::libremidi::input_api_configuration> backend_context::input_link(std::string_view local_name) {
    auto config = ::libremidi::midi_in_configuration_for(m_api);
    name_client(config, m_client_name);
    // With a null lease, discard() destroys the port in the ordinary way, as there is no shared
    // client whose end it would have to check.
    return {std::move(config), std::string{local_name}, nullptr};
}

port_link<::libremidi::output_api_configuration> backend_context::output_link(std::string_view local_name) {
    auto config = ::libremidi::midi_out_configuration_for(m_api);
    name_client(config, m_client_name);
    return {std::move(config), std::string{local_name}, nullptr};
}

std::shared_ptr<backend_context> make_context(::libremidi::API api, std::string client_name) {
    // The JACK factory takes the name by const reference, so it is still intact for the move below
    // when the result is null.
    if (auto jack = jack::make_context(api, client_name)) return jack;
    return std::make_shared<backend_context>(api, std::move(client_name));
}

} // namespace midi::libremidi_backend
