/*
 * Tries the box makers in order until one returns a box, giving null when none does, and parses
 * box arguments.
 */
#include "tests/patch/boxes.h"

namespace patch {

message arguments_of(const box_entry& entry) {
    return parse_message(entry.arguments());
}

std::unique_ptr<box> make_box(player& owner, const box_entry& entry) {
    for (auto* maker : {make_flow_box, make_number_box, make_list_box, make_interface_box, make_passive_box})
        if (auto b = maker(owner, entry)) return b;
    return nullptr;
}

} // namespace patch
