#pragma once
// A Max message as it travels along a cord: its atoms, the selector first when it is a symbol
// ("cur Blue Train", "bang"), the numbers alone for int, float and list ("5", "1 2 3").
#include "c74_min.h"

#include <string>
#include <string_view>
#include <vector>

namespace patch {

using c74::min::atom;
using c74::min::atoms;
using c74::min::symbol;
using message = atoms;

bool is_symbol(const atom& a);
bool is_number(const atom& a);
bool is_bang(const message& m);
message bang();

// Max's explicit selectors dropped where the atoms imply them: "list 1 2" is "1 2", "int 5" is "5".
message implied(message m);
// The selector Max dispatches on: "bang", "int", "float", "list" or the leading symbol.
std::string selector_of(const message& m);
// As a Max console shows it: "cur \"Blue Train\"", "1 2".
std::string text_of(const message& m);
// One message in message-box syntax, no commas or semicolons: "prev Intro", "1 2".
message parse_message(std::string_view text);

// The content of a message box: atoms with the commas and semicolons between them.
struct content_token {
    enum kind { value, comma, semicolon } what = value;
    atom a;
};
using content = std::vector<content_token>;

content parse_content(std::string_view text);
std::string content_text(const content& c);
content content_of(const message& m);

// What a message box sends for its content with these arguments: $1 to $9 replaced by them (0
// where there is none); each message goes to the outlet (empty receiver) or, after a semicolon,
// to the receiver it names.
struct addressed {
    std::string receiver;
    message m;
};
std::vector<addressed> expand(const content& c, const message& args);

} // namespace patch
