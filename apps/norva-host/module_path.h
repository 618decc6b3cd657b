#pragma once
// Where norva-host finds the plug-in when --external names none: beside itself, in the installed
// layout (the package's externals/ folder) or in the build tree's, so that neither copy depends
// on where it was built.
#include <string>

namespace norva_host {

// The first of the two that exists. Throws std::runtime_error naming the places looked at when
// there is none.
std::string default_module_path();

} // namespace norva_host
