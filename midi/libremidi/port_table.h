#pragma once
// The ports this system has listed, keyed by the handle the object carries around. Opening needs
// libremidi's own port object, so every port an observer lists or reports is kept here, and any
// observer, input or output of the same system finds it by handle.
//
// A port keeps its handle for as long as it is listed with the same texts, so lists taken at
// different times compare equal when nothing changed; ports listed twice with the same texts (two
// units of one model) are told apart by their order in the list. The newest libremidi object is
// kept from each listing, as the operating system's numbering may change on replugging.
//
// Nothing here includes libremidi: BackendPort is libremidi's port type, Port the MIDI layer's.
#include "midi/ports.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace midi::libremidi_backend {

// Handles are unique across every system in the process, so a port from another system never
// finds a stranger here.
inline std::uint64_t next_port_handle() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// The text of a port's api field, which names the backend that listed it.
template <class Api>
std::string api_text(const Api& api) {
    if constexpr (std::is_convertible_v<const Api&, std::string_view>) {
        return std::string{std::string_view{api}};
    } else if constexpr (std::is_enum_v<Api>) {
        return "libremidi " + std::to_string(static_cast<long long>(api));
    } else if constexpr (std::is_integral_v<Api>) {
        return "libremidi " + std::to_string(static_cast<long long>(api));
    } else {
        return "libremidi";
    }
}

// The MIDI layer's description of a libremidi port, without its handle.
template <class Port, class BackendPort>
Port describe_port(const BackendPort& port) {
    Port info;
    info.port_name = std::string{port.port_name};
    info.device_name = std::string{port.device_name};
    info.display_name = std::string{port.display_name};
    info.manufacturer = std::string{port.manufacturer};
    info.api = api_text(port.api);
    return info;
}

template <class BackendPort, class Port>
class port_table {
public:
    // One whole listing, in its order.
    template <class Ports>
    std::vector<Port> remember_all(const Ports& ports) {
        std::vector<Port> listed;
        std::map<key, int> seen;
        std::lock_guard lock{m_mutex};
        for (const auto& port : ports) {
            auto info = describe_port<Port>(port);
            const int occurrence = seen[texts_of(info, 0)]++;
            listed.push_back(keep(std::move(info), port, occurrence, true));
        }
        return listed;
    }

    // A port reported on its own (hot-plug). It takes the handle of the first port listed with its
    // texts and leaves the kept object alone: a report cannot tell which of two equal units it is
    // about, and the object lists again before it opens anything.
    Port remember(const BackendPort& port) {
        std::lock_guard lock{m_mutex};
        return keep(describe_port<Port>(port), port, 0, false);
    }

    // libremidi's port for a port this table handed out; none for a handle it never gave, or one
    // whose name or backend no longer matches.
    std::optional<BackendPort> find(const Port& port) const {
        std::lock_guard lock{m_mutex};
        const auto it = m_ports.find(port.handle);
        if (it == m_ports.end()) return std::nullopt;
        const auto& known = it->second.info;
        if (known.port_name != port.port_name || known.api != port.api) return std::nullopt;
        return it->second.port;
    }

private:
    using key = std::tuple<std::string, std::string, std::string, std::string, std::string, int>;

    struct entry {
        Port info;
        BackendPort port;
    };

    static key texts_of(const Port& info, int occurrence) {
        return {info.api, info.port_name, info.device_name, info.display_name, info.manufacturer, occurrence};
    }

    Port keep(Port info, const BackendPort& port, int occurrence, bool refresh) {
        auto [it, added] = m_handles.try_emplace(texts_of(info, occurrence), 0);
        if (added) it->second = next_port_handle();
        info.handle = it->second;
        if (added || refresh) {
            m_ports.erase(info.handle);
            m_ports.emplace(info.handle, entry{info, port});
        }
        return info;
    }

    mutable std::mutex m_mutex;
    std::map<key, std::uint64_t> m_handles;
    std::unordered_map<std::uint64_t, entry> m_ports;
};

} // namespace midi::libremidi_backend
