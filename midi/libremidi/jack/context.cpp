#include "midi/libremidi/jack/context.h"

#if defined(LIBREMIDI_JACK)
#include "midi/libremidi/jack/shared_client.h"

#include <mutex>
#include <utility>

namespace midi::libremidi_backend::jack {
namespace {

class jack_context final : public backend_context, public std::enable_shared_from_this<jack_context> {
public:
    using backend_context::backend_context;

    // The system's client; a new one when there is none yet or the server took the old one away.
    std::shared_ptr<shared_client> client() {
        std::lock_guard lock{m_mutex};
        if (!m_client || !m_client->gone_reason().empty()) {
            m_client.reset(); // whoever still holds the old one keeps it until done
            m_client = shared_client::open(client_name());
        }
        return m_client;
    }

    std::unique_ptr<port_source> make_port_source(const observer_configuration& wanted,
                                                  const std::shared_ptr<port_tables>& tables) override;

    port_link<::libremidi::input_api_configuration> input_link(std::string_view local_name) override {
        return link<::libremidi::jack_input_configuration, ::libremidi::input_api_configuration>(local_name);
    }

    port_link<::libremidi::output_api_configuration> output_link(std::string_view local_name) override {
        return link<::libremidi::jack_output_configuration, ::libremidi::output_api_configuration>(
            local_name);
    }

private:
    // Inputs and outputs alike run their process callbacks on the shared client, under a port name
    // of their own on it.
    template <class JackConfiguration, class ApiConfiguration>
    port_link<ApiConfiguration> link(std::string_view local_name) {
        const auto shared = client();
        std::string name;
        auto lease = shared->lease_port_name(local_name, name);
        JackConfiguration config{.client_name = shared->name(),
                                 .context = shared->handle(),
                                 .set_process_func =
                                     [weak = std::weak_ptr{shared}](::libremidi::jack_callback callback) {
                                         if (const auto c = weak.lock()) c->add_process(std::move(callback));
                                     },
                                 .clear_process_func =
                                     [weak = std::weak_ptr{shared}](std::int64_t token) {
                                         if (const auto c = weak.lock()) c->remove_process(token);
                                     }};
        return {std::move(config), std::move(name), std::move(lease)};
    }

    std::mutex m_mutex;
    std::shared_ptr<shared_client> m_client;
};

// An observer on the shared client. Its callbacks follow the client, and move to the new one when
// the server has come back; when the server goes, every port it had is reported removed, so that
// the next look at the lists finds out.
class client_source final : public port_source {
public:
    client_source(std::shared_ptr<jack_context> context, const observer_configuration& wanted,
                  std::shared_ptr<port_tables> tables)
        : m_context{std::move(context)}
        , m_wanted{wanted}
        , m_tables{std::move(tables)} {
        (void)live_client(); // as libremidi's observers do, fail at once without a server
    }

    ~client_source() override {
        std::lock_guard lock{m_mutex};
        if (m_client && m_token) m_client->unsubscribe(m_token);
    }

    std::vector<::libremidi::input_port> inputs() override {
        auto ports = live_client()->inputs();
        std::lock_guard lock{m_listed_mutex};
        m_listed_inputs = ports;
        return ports;
    }

    std::vector<::libremidi::output_port> outputs() override {
        auto ports = live_client()->outputs();
        std::lock_guard lock{m_listed_mutex};
        m_listed_outputs = ports;
        return ports;
    }

private:
    std::shared_ptr<shared_client> live_client() {
        std::lock_guard lock{m_mutex};
        if (m_client && m_client->gone_reason().empty()) return m_client;
        if (m_client && m_token) m_client->unsubscribe(m_token);
        m_token = 0;
        m_client = m_context->client();
        if (m_wanted.has_callbacks()) m_token = m_client->subscribe(subscriber());
        return m_client;
    }

    // Runs on JACK's threads. m_listed_mutex is never held while anything else is taken.
    hotplug_subscriber subscriber() {
        hotplug_subscriber s;
        s.input = [this](const ::libremidi::input_port& port, bool added) {
            const auto& tell = added ? m_wanted.input_added : m_wanted.input_removed;
            if (tell) tell(m_tables->inputs.remember(port));
        };
        s.output = [this](const ::libremidi::output_port& port, bool added) {
            const auto& tell = added ? m_wanted.output_added : m_wanted.output_removed;
            if (tell) tell(m_tables->outputs.remember(port));
        };
        s.server_gone = [this] {
            std::vector<::libremidi::input_port> inputs;
            std::vector<::libremidi::output_port> outputs;
            {
                std::lock_guard lock{m_listed_mutex};
                inputs.swap(m_listed_inputs);
                outputs.swap(m_listed_outputs);
            }
            for (const auto& port : inputs)
                if (m_wanted.input_removed) m_wanted.input_removed(m_tables->inputs.remember(port));
            for (const auto& port : outputs)
                if (m_wanted.output_removed) m_wanted.output_removed(m_tables->outputs.remember(port));
        };
        return s;
    }

    std::shared_ptr<jack_context> m_context;
    observer_configuration m_wanted;
    std::shared_ptr<port_tables> m_tables;

    std::mutex m_mutex;
    std::shared_ptr<shared_client> m_client;
    std::uint64_t m_token = 0;

    std::mutex m_listed_mutex;
    std::vector<::libremidi::input_port> m_listed_inputs;
    std::vector<::libremidi::output_port> m_listed_outputs;
};

std::unique_ptr<port_source> jack_context::make_port_source(const observer_configuration& wanted,
                                                            const std::shared_ptr<port_tables>& tables) {
    return std::make_unique<client_source>(shared_from_this(), wanted, tables);
}

} // namespace

std::shared_ptr<backend_context> make_context(::libremidi::API api, const std::string& client_name) {
    if (api != ::libremidi::API::JACK_MIDI) return nullptr;
    return std::make_shared<jack_context>(api, client_name);
}

} // namespace midi::libremidi_backend::jack

#else

namespace midi::libremidi_backend::jack {

std::shared_ptr<backend_context> make_context(::libremidi::API, const std::string&) {
    return nullptr;
}

} // namespace midi::libremidi_backend::jack
#endif
