/*
 * Runs one JACK client for many users. Opening it registers the callbacks, builds the libremidi
 * observer that lists ports, and only then activates the client. From there JACK's threads drive
 * it: process cycles go to the registered libremidi callbacks, port changes pass through the same
 * filter as the listings and on to the subscribers, and a shutdown first records its reason and
 * then tells the subscribers. Process callbacks, subscribers, port names and the shutdown reason
 * each have a mutex of their own.
 */
#if defined(LIBREMIDI_JACK)
#include "midi/libremidi/jack/shared_client.h"

#include "midi/libremidi/jack/helpers.h"

#include <libremidi/backends/jack/error_domain.hpp>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace midi::libremidi_backend::jack {
namespace {

std::string status_text(jack_status_t status) {
    // JACK's status is a set of bits, several of which may be set at once, so the raw number goes
    // along with the text.
    const auto text = ::libremidi::from_jack_status(status).message();
    return std::string{text.data(), text.size()} + " (" + std::to_string(static_cast<int>(status)) + ")";
}

} // namespace

// A local port name of a shared client, and the client itself, for as long as a port uses them.
class port_lease final : public client_lease {
public:
    port_lease(std::shared_ptr<shared_client> client, std::string name)
        : m_client{std::move(client)}
        , m_name{std::move(name)} {}
    // The name is given back before m_client lets go, so the client is still there to take it.
    ~port_lease() override { m_client->release_port_name(m_name); }
    std::string gone_reason() const override { return m_client->gone_reason(); }

private:
    std::shared_ptr<shared_client> m_client;
    std::string m_name;
};

std::shared_ptr<shared_client> shared_client::open(const std::string& name) {
    const std::string where = "JACK: opening the client \"" + name + "\"";
    // The private constructor rules out make_shared. Owning the client from here on means that a
    // throw further down runs the destructor, which closes whatever was opened.
    std::shared_ptr<shared_client> client{new shared_client};
    jack_status_t status{};
    client->m_client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client->m_client) throw error{where + " failed: " + status_text(status)};
    // JACK may have altered the requested name, and the filter for our own ports compares with the
    // real one.
    client->m_name = jack_get_client_name(client->m_client);

    // The callbacks get a raw pointer, because a shared_ptr held by the client's own lister would
    // form a cycle and keep the client alive forever.
    auto* self = client.get();
    jack_set_process_callback(
        self->m_client,
        +[](jack_nframes_t frames, void* arg) { return static_cast<shared_client*>(arg)->process(frames); },
        self);
    jack_on_info_shutdown(
        self->m_client,
        +[](jack_status_t, const char* reason, void* arg) {
            static_cast<shared_client*>(arg)->shut_down(reason);
        },
        self);

    // The one libremidi observer of the client: it registers JACK's port callbacks, which only an
    // inactive client may do. Every JACK port is listed, so every one is watched, whatever its flags.
    auto errors = std::make_shared<error_sink>();
    ::libremidi::observer_configuration config;
    report_errors_to(config, errors);
    config.track_any = true;
    config.notify_in_constructor = false;
    config.input_added = [self](const ::libremidi::input_port& port) { self->report(port, true); };
    config.input_removed = [self](const ::libremidi::input_port& port) { self->report(port, false); };
    config.output_added = [self](const ::libremidi::output_port& port) { self->report(port, true); };
    config.output_removed = [self](const ::libremidi::output_port& port) { self->report(port, false); };
    self->m_lister = std::make_unique<::libremidi::observer>(
        std::move(config),
        ::libremidi::jack_observer_configuration{.client_name = name, .context = self->m_client});
    errors->throw_if_any(where);

    // Activation comes last: once it succeeds, JACK's threads may call in at any moment, and
    // everything they use has to be in place.
    if (const int failed = jack_activate(self->m_client))
        throw error{where + " failed: activating it returned " + std::to_string(failed)};
    return client;
}

shared_client::~shared_client() {
    // After its server has gone, JACK's client library frees the client itself when a new one opens.
    if (m_client && gone_reason().empty()) {
        // The client is closed before the lister is reset, because JACK's port callbacks lead into
        // the lister.
        jack_deactivate(m_client);
        jack_client_close(m_client); // no callback runs after this
    }
    m_lister.reset(); // on a shared client, libremidi's observer leaves the client alone
}

std::string shared_client::gone_reason() const {
    std::lock_guard lock{m_gone_mutex};
    return m_gone;
}

// With m_name "app", the port "app:in" is dropped, "app2:in" stays because the colon has to follow
// the name directly, and "a2j:x" gets the device name "a2j".
template <class Port>
std::vector<Port> shared_client::as_the_graph_shows(std::vector<Port> ports) const {
    // Our own ports are no device; libremidi gives every port the lister's client as device name.
    std::erase_if(ports, [this](const Port& port) { return belongs_to(port.port_name, m_name); });
    for (auto& port : ports)
        port.device_name = client_of(port.port_name);
    return ports;
}

std::vector<::libremidi::input_port> shared_client::inputs() const {
    return as_the_graph_shows(m_lister->get_input_ports());
}

std::vector<::libremidi::output_port> shared_client::outputs() const {
    return as_the_graph_shows(m_lister->get_output_ports());
}

template <class Port>
void shared_client::report(const Port& reported, bool added) {
    // A list of one port goes through the listing's filter, so a reported port looks like a listed
    // one; an empty result means the port was our own.
    auto ports = as_the_graph_shows(std::vector<Port>{reported});
    if (ports.empty()) return;
    // Held while the subscribers run, which is what unsubscribe() relies on. A subscriber must
    // therefore not subscribe or unsubscribe from inside its callback: the mutex isn't recursive.
    std::lock_guard lock{m_subscribers_mutex};
    for (auto& [token, subscriber] : m_subscribers) {
        if constexpr (std::is_same_v<Port, ::libremidi::input_port>) {
            if (subscriber.input) subscriber.input(ports.front(), added);
        } else {
            if (subscriber.output) subscriber.output(ports.front(), added);
        }
    }
}

std::uint64_t shared_client::subscribe(hotplug_subscriber subscriber) {
    std::lock_guard lock{m_subscribers_mutex};
    // The first token is 1, which leaves 0 free to mean "not subscribed", as client_source uses
    // it.
    const auto token = ++m_last_token;
    m_subscribers.emplace(token, std::move(subscriber));
    return token;
}

void shared_client::unsubscribe(std::uint64_t token) {
    // Waits for a report or shutdown notice in progress to finish; an unknown token erases
    // nothing.
    std::lock_guard lock{m_subscribers_mutex};
    m_subscribers.erase(token);
}

void shared_client::add_process(::libremidi::jack_callback callback) {
    std::lock_guard lock{m_process_mutex};
    m_process.push_back(std::move(callback));
}

void shared_client::remove_process(std::int64_t token) {
    // Waits for the current process cycle to end, so the caller may then destroy what the callback
    // used.
    std::lock_guard lock{m_process_mutex};
    std::erase_if(m_process, [token](const auto& callback) { return callback.token == token; });
}

int shared_client::process(std::uint32_t frames) {
    std::lock_guard lock{m_process_mutex};
    for (auto& callback : m_process)
        callback.callback(static_cast<int>(frames));
    // Zero tells JACK that the cycle succeeded.
    return 0;
}

void shared_client::shut_down(const char* reason) {
    {
        std::lock_guard lock{m_gone_mutex};
        // An empty m_gone means that the client works, so a null or empty reason is replaced by a
        // fixed text.
        m_gone = reason && *reason ? reason : "the JACK server shut down";
    }
    // The reason is set by now and its mutex released, so a subscriber that calls gone_reason()
    // gets the answer without blocking on this thread.
    std::lock_guard lock{m_subscribers_mutex};
    for (auto& [token, subscriber] : m_subscribers)
        if (subscriber.server_gone) subscriber.server_gone();
}

std::shared_ptr<client_lease> shared_client::lease_port_name(std::string_view wanted, std::string& name) {
    {
        std::lock_guard lock{m_names_mutex};
        // With "in" and "in 2" taken, a request for "in" yields "in 3". Choosing and inserting
        // under one lock keeps two threads from getting the same name.
        name = first_free_name(
            wanted, [this](const std::string& candidate) { return m_port_names.contains(candidate); });
        m_port_names.insert(name);
    }
    return std::make_shared<port_lease>(shared_from_this(), name);
}

void shared_client::release_port_name(const std::string& name) {
    std::lock_guard lock{m_names_mutex};
    // The name is free again at once: after "in" is released, the next request for "in" gets it
    // without a number.
    m_port_names.erase(name);
}

} // namespace midi::libremidi_backend::jack
#endif
