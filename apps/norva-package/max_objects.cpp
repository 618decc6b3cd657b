#include "max_objects.h"

#include <sstream>

namespace patchgen {

std::optional<object_ports> ports_of_object(const std::string& text) {
    std::istringstream in{text};
    std::string name;
    in >> name;
    std::vector<std::string> args;
    for (std::string a; in >> a;)
        args.push_back(a);
    const auto untyped = [](std::size_t n) { return std::vector<std::string>(n, ""); };

    // korvane.norva: one inlet; SysEx, status and other MIDI out.
    if (name == "korvane.norva") return object_ports{1, untyped(3)};
    if (name == "print" || name == "s" || name == "send") return object_ports{1, {}};
    if (name == "r" || name == "receive") return object_ports{0, untyped(1)};
    if (name == "prepend" || name == "deferlow") return object_ports{1, untyped(1)};
    if (name == "loadbang") return object_ports{1, {"bang"}};
    // Max 8 gives each argument an inlet of its own, which changes it.
    if (name == "route") return object_ports{static_cast<int>(args.size()) + 1, untyped(args.size() + 1)};
    if (name == "sel" || name == "select") {
        std::vector<std::string> types(args.size(), "bang");
        types.push_back("");
        return object_ports{2, types};
    }
    if (name == "t" || name == "trigger") {
        std::vector<std::string> types;
        for (const auto& a : args)
            types.push_back(a == "b" ? "bang" : a == "i" ? "int" : a == "f" ? "float" : "");
        return object_ports{1, types};
    }
    if (name == "zl") return object_ports{2, untyped(2)};
    if (name == "i" || name == "int" || name == "+" || name == "-") return object_ports{2, {"int"}};
    if (name == "clip") return object_ports{3, untyped(1)};
    if (name == "delay" || name == "del") return object_ports{2, {"bang"}};
    // Opens the help patch of the object a `help NAME` message names.
    if (name == "pcontrol") return object_ports{1, untyped(1)};
    return std::nullopt;
}

} // namespace patchgen
