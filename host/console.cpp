/*
 * Doubles each percent sign in one pass and copies other bytes unchanged.
 */
#include "host/console.h"

namespace host {

std::string printf_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

} // namespace host
