/*
 * Translates between libremidi's API values and text names through one table, searched from the
 * top in both directions. Several names may lead to one value, but a value gives back only its
 * first name. The list of built APIs is filtered through the same table.
 */
#include "midi/libremidi/apis.h"

#include <libremidi/libremidi.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace midi::libremidi_backend {
namespace {

using ::libremidi::API;

struct named_api {
    std::string_view name;
    API api;
};

// The first name of each is the one listed; the others are the enum's own spellings.
constexpr std::array names{
    named_api{"coremidi", API::COREMIDI},       named_api{"alsa_seq", API::ALSA_SEQ},
    named_api{"alsa_raw", API::ALSA_RAW},       named_api{"jack", API::JACK_MIDI},
    named_api{"jack_midi", API::JACK_MIDI},     named_api{"winmm", API::WINDOWS_MM},
    named_api{"windows_mm", API::WINDOWS_MM},   named_api{"winuwp", API::WINDOWS_UWP},
    named_api{"windows_uwp", API::WINDOWS_UWP}, named_api{"webmidi", API::WEBMIDI},
    named_api{"pipewire", API::PIPEWIRE},       named_api{"keyboard", API::KEYBOARD},
    named_api{"network", API::NETWORK},         named_api{"android_amidi", API::ANDROID_AMIDI},
    named_api{"kdmapi", API::KDMAPI},           named_api{"dummy", API::DUMMY},
};

} // namespace

// The match is exact and case-sensitive: "jack" and "jack_midi" both give JACK_MIDI, "JACK" gives
// none.
std::optional<API> api_by_name(std::string_view name) {
    for (const auto& entry : names)
        if (entry.name == name) return entry.api;
    return std::nullopt;
}

// A value outside the table gets a numbered text that api_by_name does not recognise.
std::string api_name(API api) {
    for (const auto& entry : names)
        if (entry.api == api) return std::string{entry.name};
    return "libremidi API " + std::to_string(static_cast<int>(api));
}

std::vector<API> built_apis() {
    std::vector<API> built;
    // The round trip through name and back drops APIs the table lacks; the find drops repeats and
    // keeps libremidi's order.
    for (const API api : ::libremidi::available_apis())
        if (api_by_name(api_name(api)) && std::find(built.begin(), built.end(), api) == built.end())
            built.push_back(api);
    return built;
}

std::string api_label(API api) {
    const auto label = ::libremidi::get_api_display_name(api);
    // Falls back to the table's name where libremidi has no display name.
    return label.empty() ? api_name(api) : std::string{label};
}

} // namespace midi::libremidi_backend
