#pragma once
// One JACK client shared by every observer, input and output of a system, as libremidi's shared
// contexts do: libremidi opens a client of its own for each object, all under one default name, so
// the second one in a process fails, and each shows up in the graph as "libremidi client".
//
// The client runs libremidi's process callbacks for the ports on it, lists ports through one
// libremidi observer, and hands that observer's hot-plug reports to whoever subscribed. When the
// server goes away it says so to its subscribers and to everything holding it.
#include "midi/libremidi/context.h"

#include <libremidi/backends/jack/config.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace midi::libremidi_backend::jack {

struct hotplug_subscriber {
    std::function<void(const ::libremidi::input_port&, bool added)> input;
    std::function<void(const ::libremidi::output_port&, bool added)> output;
    std::function<void()> server_gone; // on a JACK thread; may call no JACK function
};

class shared_client final : public client_lease, public std::enable_shared_from_this<shared_client> {
public:
    // Opens and activates a client under the name (JACK appends a number when it is taken).
    // Throws error, naming the step and carrying JACK's status.
    static std::shared_ptr<shared_client> open(const std::string& name);
    ~shared_client() override;
    shared_client(const shared_client&) = delete;
    shared_client& operator=(const shared_client&) = delete;

    jack_client_t* handle() const { return m_client; }
    const std::string& name() const { return m_name; } // as JACK gave it
    std::string gone_reason() const override;

    // Every port the server has, this client's own left out.
    std::vector<::libremidi::input_port> inputs() const;
    std::vector<::libremidi::output_port> outputs() const;

    std::uint64_t subscribe(hotplug_subscriber subscriber);
    // Once it returns, no callback of that subscriber runs or will run.
    void unsubscribe(std::uint64_t token);

    // The process hooks that libremidi's inputs and outputs register on a shared client.
    void add_process(::libremidi::jack_callback callback);
    void remove_process(std::int64_t token); // once it returns, that callback no longer runs

    // A local port name no other port of this client holds; held until the lease goes.
    std::shared_ptr<client_lease> lease_port_name(std::string_view wanted, std::string& name);

private:
    friend class port_lease;
    shared_client() = default;
    int process(std::uint32_t frames);
    void shut_down(const char* reason);
    void release_port_name(const std::string& name);
    template <class Port>
    std::vector<Port> as_the_graph_shows(std::vector<Port> ports) const;
    template <class Port>
    void report(const Port& port, bool added);

    jack_client_t* m_client = nullptr;
    std::string m_name;
    std::unique_ptr<::libremidi::observer> m_lister;

    mutable std::mutex m_gone_mutex;
    std::string m_gone; // why the server went, once it has

    std::mutex m_process_mutex; // taken on JACK's process thread: held only for short lists
    std::vector<::libremidi::jack_callback> m_process;

    std::mutex m_subscribers_mutex;
    std::map<std::uint64_t, hotplug_subscriber> m_subscribers;
    std::uint64_t m_last_token = 0;

    std::mutex m_names_mutex;
    std::set<std::string> m_port_names;
};

} // namespace midi::libremidi_backend::jack
