/*
 * Turns a line of text into atoms, and atoms into text. parse_atoms() splits the line at blanks,
 * takes double-quoted text as a symbol and lets classify() choose integer, float or symbol for
 * each bare token. format_atoms() joins atoms with single spaces and quotes symbols that are empty
 * or contain a space or a double quote.
 */
#include "platform/runtime/message_line.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace runtime {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The token must not be empty, as token[0] is read; parse_atoms() passes at least one character.
c74::min::atom classify(const std::string& token) {
    std::int64_t integer = 0;
    const auto* end = token.data() + token.size();
    // from_chars takes a '-' but not a '+'; "+-5" is no number.
    const bool plus = token[0] == '+' && token.size() > 1 && token[1] != '-';
    const auto [ptr, ec] = std::from_chars(token.data() + (plus ? 1 : 0), end, integer);
    // "12" passes both tests; "1.5" stops at the dot and an integer beyond 64 bits fails on range,
    // so these go on to strtod.
    if (ec == std::errc{} && ptr == end) return integer;

    // A decimal number starts like one ("inf" and "nan" stay symbols).
    const char first = token[0];
    const bool numeric_start = std::isdigit(static_cast<unsigned char>(first)) || first == '.' ||
                               ((first == '-' || first == '+') && token.size() > 1);
    if (numeric_start) {
        char* stop = nullptr;
        const double value = std::strtod(token.c_str(), &stop);
        // strtod must use up the whole token; the digit test turns down "-inf", and the letter
        // test "0x10", which strtod can read as 16.
        if (stop == token.c_str() + token.size() && token.find_first_of("0123456789") != std::string::npos &&
            token.find_first_of("xXnN") == std::string::npos)
            return value;
    }
    return c74::min::symbol{token};
}

} // namespace

c74::min::atoms parse_atoms(std::string_view line) {
    c74::min::atoms result;
    std::size_t i = 0;
    while (i < line.size()) {
        if (is_blank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                // A backslash takes the next character literally: \" gives a quote, \n the letter
                // n.
                if (c == '\\' && i < line.size())
                    text += line[i++];
                else if (c == '"') {
                    closed = true;
                    break;
                } else
                    text += c;
            }
            if (!closed) throw parse_error{"unterminated double quote"};
            // Quoted text skips classify(), so "12" in quotes stays a symbol.
            result.emplace_back(c74::min::symbol{text});
            continue;
        }
        std::string token;
        while (i < line.size() && !is_blank(line[i]))
            token += line[i++];
        result.push_back(classify(token));
    }
    return result;
}

std::string atom_text(const c74::min::atom& a) {
    if (a.type() == c74::min::message_type::float_argument) {
        char buffer[32];
        // %g keeps six significant digits: 1234567.0 prints as 1.23457e+06.
        std::snprintf(buffer, sizeof buffer, "%g", double(a));
        return buffer;
    }
    const std::string text = a;
    return text;
}

std::string format_atoms(const c74::min::atoms& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ' ';
        const auto& a = values[i];
        if (!is_symbol(a)) {
            text += atom_text(a);
            continue;
        }
        const std::string s = a;
        // A backslash alone calls for no quotes, since bare tokens are read without escapes.
        if (!s.empty() && s.find_first_of(" \"") == std::string::npos) {
            text += s;
            continue;
        }
        text += '"';
        for (const char c : s) {
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text;
}

} // namespace runtime
