#pragma once
// What one backend of a system shares between the observers, inputs and outputs it makes: which
// libremidi backend, the client name the user sees, and for backends with a shared client (JACK)
// that client. Errors name the backend and the step: "JACK: opening the input \"x:y\" failed: ...".
#include "midi/configuration.h"
#include "midi/libremidi/config.h"

#include <libremidi/libremidi.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace midi::libremidi_backend {

// Keeps a backend client alive while a port uses it, and says when it has gone away.
class client_lease {
public:
    virtual ~client_lease() = default;
    virtual std::string gone_reason() const = 0; // empty while the client works
};

// Keeps an object for the rest of the process, never destroyed, on one list that a leak checker
// sees as still in use, so that only real leaks are reported.
void keep_for_good(const void* object);

// Destroys a libremidi input or output, unless the server under its client has gone: JACK's
// client library frees such a client itself once a new client opens, and libremidi's destructor
// would then unregister its port on freed memory. What is kept is small and bounded by the ports
// that were open when the server went.
template <class Object>
void discard(std::unique_ptr<Object> object, const std::shared_ptr<client_lease>& lease) {
    if (object && lease && !lease->gone_reason().empty()) keep_for_good(object.release());
}

// The listing and the hot-plug callbacks behind one observer.
class port_source {
public:
    virtual ~port_source() = default;
    virtual std::vector<::libremidi::input_port> inputs() = 0;
    virtual std::vector<::libremidi::output_port> outputs() = 0;
};

// How to make one libremidi input or output: its backend configuration, the local port name it
// registers, and what must outlive it.
template <class ApiConfiguration>
struct port_link {
    ApiConfiguration config;
    std::string local_name;
    std::shared_ptr<client_lease> lease; // null where libremidi owns the client
};

class backend_context {
public:
    backend_context(::libremidi::API api, std::string client_name);
    virtual ~backend_context() = default;
    backend_context(const backend_context&) = delete;
    backend_context& operator=(const backend_context&) = delete;

    ::libremidi::API api() const { return m_api; }
    const std::string& client_name() const { return m_client_name; }
    // "JACK: <step>", the start of every error text.
    std::string where(std::string_view step) const;

    virtual std::unique_ptr<port_source> make_port_source(const observer_configuration& wanted,
                                                          const std::shared_ptr<port_tables>& tables);
    virtual port_link<::libremidi::input_api_configuration> input_link(std::string_view local_name);
    virtual port_link<::libremidi::output_api_configuration> output_link(std::string_view local_name);

private:
    ::libremidi::API m_api;
    std::string m_client_name;
    std::string m_label;
};

// The JACK one where the build has JACK, the plain one otherwise.
std::shared_ptr<backend_context> make_context(::libremidi::API api, std::string client_name);

} // namespace midi::libremidi_backend
