// The object's frame builders: the pure ones of display/frames.h, with the object's fw_latest.
#include "display/frames.h"
#include "source/projects/korvane.norva/korvane.norva.h"

std::vector<std::uint8_t> norva::build_legacy(char prefix, std::string_view text) {
    return display::build_legacy(prefix, text);
}

std::vector<std::uint8_t> norva::build_for(bool is_v2, char prefix, std::string_view text) const {
    return display::build_for(is_v2, prefix, text, m_fw_latest);
}
