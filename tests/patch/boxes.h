#pragma once
// The Max objects the player knows, by family; each maker returns nothing for a class not its own.
#include "tests/patch/player.h"

namespace patch {

// t/trigger, route, sel/select, s/send, r/receive, loadbang, loadmess, print, deferlow, delay,
// pcontrol.
std::unique_ptr<box> make_flow_box(player& owner, const box_entry& entry);
// i/int, +, -, clip.
std::unique_ptr<box> make_number_box(player& owner, const box_entry& entry);
// zl (len, lookup, slice), prepend, append.
std::unique_ptr<box> make_list_box(player& owner, const box_entry& entry);
// message, button, toggle, number, flonum, umenu, attrui.
std::unique_ptr<box> make_interface_box(player& owner, const box_entry& entry);
// comment, panel, the help header's jsui, subpatchers, and the externals the caller binds.
std::unique_ptr<box> make_passive_box(player& owner, const box_entry& entry);

// The box's arguments as atoms.
message arguments_of(const box_entry& entry);

} // namespace patch
