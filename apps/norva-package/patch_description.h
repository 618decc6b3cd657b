#pragma once
// A Max patcher described in a few readable lines, and the patcher file Max reads.
//
// The description, one statement a line ('#' starts a comment line):
//   window W                   width of the patcher window
//   header TITLE : DIGEST      two comments at the top of every tab (or of the one patcher)
//   help OBJECT                the header of Max's help patches on every tab instead: the name,
//                              digest and description that helpdetails.js draws on the first tab
//                              and the name that helpname.js draws on the others (both from the
//                              object's reference page; Max ships the scripts)
//   tab NAME                   what follows goes into the subpatcher `p NAME`, shown as a tab
//   row Y [X]                  the next boxes go left to right on this row (X: first box, default 20)
//   KIND ID [@X,Y] [wW] [: TEXT]
//                              a box; KIND is comment, message, object, number, toggle, button,
//                              umenu or attrui (TEXT: the attribute); ID names it for `connect`
//                              ('-' for none); @X,Y places it instead of the row; wW fixes its width
//                              (a comment wraps into it); text boxes are otherwise as wide as
//                              their text
//   connect A[:OUTLET] B[:INLET] [C…]
//                              cords from A to B (to C …), outlet and inlet 0 unless given
//   into B[:INLET] A[:OUTLET] [A…]
//                              cords from each A into B
#include <nlohmann/json.hpp>

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace patchgen {

struct patcher;

struct box {
    std::string id; // obj-N
    std::string maxclass;
    std::string text; // the text of a text box, the attribute of an attrui, a jsui's script
    std::vector<std::string> jsarguments;
    double x = 0, y = 0, width = 0, height = 0;
    double fontsize = 12;
    int linecount = 1;
    int inlets = 0;
    std::vector<std::string> outlettypes;
    std::shared_ptr<patcher> subpatcher; // a `p NAME` box shown as a tab
};

struct patchline {
    std::string from;
    int outlet = 0;
    std::string to;
    int inlet = 0;
};

struct patcher {
    std::string name;
    std::vector<box> boxes;
    std::vector<patchline> lines;
};

struct patch {
    double width = 640;
    bool tabbed = false;
    patcher main; // holds the `p NAME` boxes when tabbed
};

// Throws std::runtime_error "SOURCE:LINE: what is wrong".
patch parse_description(std::istream& in, const std::string& source);
nlohmann::ordered_json to_max_json(const patch& p);

// Text measured as the layout test measures it: Arial's advances at `fontsize` pixels.
double text_width(std::string_view utf8, double fontsize);
std::vector<std::string> wrap_words(std::string_view text, double width, double fontsize);

} // namespace patchgen
