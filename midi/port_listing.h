#pragma once
#include "midi/observer.h"

#include <exception>
#include <optional>
#include <vector>

namespace midi {

// The ports of both directions as listed at one moment.
struct port_listing {
    std::vector<input_port> inputs;
    std::vector<output_port> outputs;
};

// The ports as listed now; none when they cannot be listed (the caller counts that as a failed try).
inline std::optional<port_listing> list_ports_now() {
    try {
        const observer listing{};
        return port_listing{listing.get_input_ports(), listing.get_output_ports()};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace midi
