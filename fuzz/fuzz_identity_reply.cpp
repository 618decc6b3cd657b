// Any SysEx a device may send: the reply parser never reads past the message and only ever names
// a known model.
#include "devices/identity_reply.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<int> bytes(data, data + size);
    const auto reply = devices::parse_identity_reply(bytes);
    if (!reply) return 0;
    if (reply->code != "KF" && reply->code != "KZ" && reply->code != "KV") std::abort();
    const bool no_version =
        reply->firmware.major == -1 && reply->firmware.minor == -1 && reply->firmware.patch == -1;
    if (size < 16 && !no_version) std::abort();
    if (no_version && reply->is_v2) std::abort();
    return 0;
}
