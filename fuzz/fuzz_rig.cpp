// Any rig file: it loads, or is refused with a rig_error that says why; nothing else escapes.
#include "sim/rig.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        sim::parse_rig(std::string_view{reinterpret_cast<const char*>(data), size});
    } catch (const sim::rig_error&) {
    }
    return 0;
}
