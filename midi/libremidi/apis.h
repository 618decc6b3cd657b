#pragma once
// libremidi's MIDI 1.0 backends by name: the lower-case names of its API enum, as a user types them.
#include <libremidi/api.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace midi::libremidi_backend {

// Any backend libremidi knows, built in or not.
std::optional<::libremidi::API> api_by_name(std::string_view name);

// The name api_by_name takes for it.
std::string api_name(::libremidi::API api);

// The backends this build of libremidi has.
std::vector<::libremidi::API> built_apis();

// What error texts call it: libremidi's display name ("JACK", "ALSA (sequencer)").
std::string api_label(::libremidi::API api);

} // namespace midi::libremidi_backend
