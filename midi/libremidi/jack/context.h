#pragma once
// The JACK backend's context: one shared client per system, opened again when the server has
// gone and come back.
#include "midi/libremidi/context.h"

#include <memory>
#include <string>

namespace midi::libremidi_backend::jack {

// Null when api is not JACK or this build of libremidi has no JACK.
std::shared_ptr<backend_context> make_context(::libremidi::API api, const std::string& client_name);

} // namespace midi::libremidi_backend::jack
