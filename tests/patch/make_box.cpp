#include "tests/patch/boxes.h"

namespace patch {

message arguments_of(const box_spec& spec) {
    return parse_message(spec.arguments());
}

std::unique_ptr<box> make_box(player& owner, const box_spec& spec) {
    for (auto* maker : {make_flow_box, make_number_box, make_list_box, make_interface_box, make_passive_box})
        if (auto b = maker(owner, spec)) return b;
    return nullptr;
}

} // namespace patch
