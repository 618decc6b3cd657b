#pragma once
// The inlets and outlets of the Max objects the package's patchers use, as Max gives them when
// it makes the box from its text.
#include <optional>
#include <string>
#include <vector>

namespace patchgen {

struct object_ports {
    int inlets = 0;
    std::vector<std::string> outlettypes;
};

// Empty for an object this table does not know.
std::optional<object_ports> ports_of_object(const std::string& text);

} // namespace patchgen
