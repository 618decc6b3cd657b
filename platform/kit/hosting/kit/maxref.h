#pragma once
// The reference page (Max's .maxref.xml) of a registered class, written from what the class and a
// fresh instance of it declare, so that the page can never drift from the object.
#include "c74/kit_export.h"
#include "kit/hosting.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace c74::min {

// What the page says that the declarations cannot: each message's arguments and what an outlet
// sends. The project keeps them in package/ tables (apps/norva-package/page_notes.h reads them).
struct method_argument {
    std::string name;
    std::string type; // int, float, symbol, list
    bool optional = false;
};

struct output_entry {
    std::string selector;  // "identity"
    std::string arguments; // "index, code, major, ..."
    std::string when;      // "a device identified or changed model"
};

struct page_notes {
    std::map<std::string, std::vector<method_argument>> arguments; // by message name
    std::vector<output_entry> output;                              // the status outlet's vocabulary
    // The page's descriptions, written for a patch author, by "object", "inlet N", "outlet N",
    // "message NAME" and "attribute NAME"; the declared description where none is given.
    std::map<std::string, std::string> descriptions;
};

// The page for one class, laid out as Min's doc_update writes it (its DO-NOT-EDIT comment,
// attributes sorted by name, `long` for int and bool attributes, on/off style for a bool one),
// with the notes' message arguments, descriptions and Output section added. Builds a temporary instance
// through info.create({}) to read its inlets, outlets, messages and attributes, so the constructor must open
// nothing (ours opens nothing); works with the kit's bare host services or under a runtime. Throws
// std::invalid_argument when the class has no create function or the notes name a message, attribute, inlet
// or outlet the class lacks, and whatever the constructor throws.
NORVA_KIT_API std::string make_maxref(const class_info& info, const page_notes& notes = {});

// The first sentence of a description (up to the first '.', '!' or '?' that ends the text or is
// followed by white space), used as the page's one-line digest.
NORVA_KIT_API std::string first_sentence(std::string_view text);

// The page's digest of a description: its first sentence without the closing period, as Min
// writes digests.
NORVA_KIT_API std::string digest_of(std::string_view description);

// Text escaped for XML content and attribute values; characters XML cannot carry are left out.
NORVA_KIT_API std::string xml_escaped(std::string_view text);

} // namespace c74::min
