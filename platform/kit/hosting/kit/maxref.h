#pragma once
// The reference page (Max's .maxref.xml) of a registered class, written from what the class and a
// fresh instance of it declare, so that the page can never drift from the object.
#include "c74/kit_export.h"
#include "kit/hosting.h"

#include <string>
#include <string_view>

namespace c74::min {

// The page for one class. Builds a temporary instance through info.create({}) to read its inlets,
// outlets, messages and attributes, so the constructor must open nothing (ours opens nothing);
// works with the kit's bare host services or under a runtime. Throws std::invalid_argument when
// the class has no create function, and whatever the constructor throws.
NORVA_KIT_API std::string make_maxref(const class_info& info);

// The first sentence of a description (up to the first '.', '!' or '?' that ends the text or is
// followed by white space), used as the page's one-line digest.
NORVA_KIT_API std::string first_sentence(std::string_view text);

// Text escaped for XML content and attribute values; characters XML cannot carry are left out.
NORVA_KIT_API std::string xml_escaped(std::string_view text);

} // namespace c74::min
