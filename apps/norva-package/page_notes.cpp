/*
 * Parses the three note tables into one page_notes value. read_page_notes loads each file whole
 * and hands its text to the matching parser, and the first error ends the read. The parsers share
 * one pattern: split the text on newlines, count every line including skipped ones, and throw
 * notes_error with that line number, to which read_page_notes adds the file's path. The small
 * helpers above them cut and trim views of the text rather than copying it.
 */
#include "apps/norva-package/page_notes.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace norva_package {
namespace {

std::string_view trimmed(std::string_view text) {
    // The carriage return is in the set because contents reads in binary and lines are split on
    // '\n' alone, so a CRLF file leaves one at each line's end.
    const auto start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

// Keeps empty parts, so n separators give n + 1 parts: "a||b" cut at '|' gives "a", "" and "b",
// and an empty text gives one empty part. The parts point into text's storage, which must outlive
// them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Runs of spaces produce empty parts, which are dropped: "cur  title:list" gives two words. A tab
// is trimmed from a word's ends but does not separate words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    for (const auto part : split(line, ' '))
        if (const auto word = trimmed(part); !word.empty()) out.push_back(word);
    return out;
}

std::string without_backticks(std::string_view text) {
    std::string out{trimmed(text)};
    std::erase(out, '`');
    return out;
}

constexpr std::array<std::string_view, 4> argument_types{"int", "float", "symbol", "list"};

c74::min::method_argument argument_from(std::string_view word, const std::string& where) {
    c74::min::method_argument arg;
    // "[body:list]" becomes an optional argument with name body and type list. A bare "[]" is too
    // short to be unwrapped and fails below for want of a colon.
    if (word.size() > 2 && word.front() == '[' && word.back() == ']') {
        arg.optional = true;
        word = word.substr(1, word.size() - 2);
    }
    const auto colon = word.find(':');
    if (colon == std::string_view::npos || colon == 0)
        throw notes_error{where + ": an argument is name:type, not '" + std::string{word} + "'"};
    arg.name = word.substr(0, colon);
    arg.type = word.substr(colon + 1);
    if (std::find(argument_types.begin(), argument_types.end(), arg.type) == argument_types.end())
        throw notes_error{where + ": type '" + arg.type + "' is none of int, float, symbol, list"};
    return arg;
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream in{path, std::ios::binary};
    if (!in) throw notes_error{"cannot read " + path.string()};
    std::ostringstream text;
    // An empty file yields an empty string, which gives no arguments and no descriptions but is
    // refused as a status vocabulary.
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::map<std::string, std::vector<c74::min::method_argument>> read_message_arguments(std::string_view text) {
    std::map<std::string, std::vector<c74::min::method_argument>> arguments;
    int number = 0;
    for (const auto line : split(text, '\n')) {
        ++number;
        const auto w = words(line);
        if (w.empty() || w.front().starts_with('#')) continue;
        const auto where = "line " + std::to_string(number);
        if (w.size() < 2) throw notes_error{where + ": " + std::string{w.front()} + " lists no argument"};
        auto& args = arguments[std::string{w.front()}];
        // operator[] has just made an empty list for a new name, and an accepted line adds at
        // least one argument, so a list with entries means an earlier line had this name.
        if (!args.empty()) throw notes_error{where + ": " + std::string{w.front()} + " is listed twice"};
        bool optional_seen = false;
        for (std::size_t i = 1; i < w.size(); ++i) {
            args.push_back(argument_from(w[i], where));
            if (optional_seen && !args.back().optional)
                throw notes_error{where + ": a required argument after an optional one"};
            optional_seen = optional_seen || args.back().optional;
        }
    }
    return arguments;
}

std::map<std::string, std::string> read_page_descriptions(std::string_view text) {
    std::map<std::string, std::string> descriptions;
    int number = 0;
    for (const auto line : split(text, '\n')) {
        ++number;
        const auto content = trimmed(line);
        if (content.empty() || content.starts_with('#')) continue;
        const auto where = "line " + std::to_string(number);
        // The spaces are part of the separator, so a colon inside a word does not split the line.
        // The first match counts: "object : a : b" has the text "a : b".
        const auto colon = content.find(" : ");
        if (colon == std::string_view::npos) throw notes_error{where + ": expected WHAT : TEXT"};
        const auto what = words(content.substr(0, colon));
        const auto description = trimmed(content.substr(colon + 3));
        if (what.empty() || description.empty()) throw notes_error{where + ": expected WHAT : TEXT"};
        const auto kind = what.front();
        const bool named = kind == "inlet" || kind == "outlet" || kind == "message" || kind == "attribute";
        if (!(kind == "object" && what.size() == 1) && !(named && what.size() == 2))
            throw notes_error{where + ": '" + std::string{content.substr(0, colon)} +
                              "' is none of object, inlet N, outlet N, message NAME, attribute NAME"};
        // The key is rebuilt from the words with a single space, so "message   bang" and "message
        // bang" are the same key and the second is caught as a duplicate.
        auto key = std::string{kind};
        if (named) key += " " + std::string{what[1]};
        if (!descriptions.emplace(key, std::string{description}).second)
            throw notes_error{where + ": " + key + " is described twice"};
    }
    return descriptions;
}

std::vector<c74::min::output_entry> read_status_vocabulary(std::string_view markdown) {
    std::vector<c74::min::output_entry> entries;
    int number = 0;
    bool header = true;
    for (const auto raw : split(markdown, '\n')) {
        ++number;
        const auto line = trimmed(raw);
        if (!line.starts_with('|')) continue;
        // With the leading bar removed, "| a | b | c |" splits into three cells and an empty one
        // after the closing bar. That last one is dropped, so a row without a closing bar also
        // counts three cells.
        auto cells = split(line.substr(1), '|');
        if (!cells.empty() && trimmed(cells.back()).empty()) cells.pop_back();
        const auto where = "line " + std::to_string(number);
        if (cells.size() != 3) throw notes_error{where + ": a row has three cells: message, arguments, when"};
        // The first row is taken as the column names whatever it says. The flag is cleared once
        // for the whole text, so the column names of a second table would be read as an entry.
        if (header || trimmed(cells[0]).starts_with("---")) {
            header = false; // the column names, then the rule under them
            continue;
        }
        // Entries from one row share its arguments and when cells. A stray comma, as in "a,,b",
        // leaves an empty selector and is refused.
        for (const auto selector : split(cells[0], ',')) {
            const auto name = without_backticks(selector);
            if (name.empty()) throw notes_error{where + ": an empty selector"};
            entries.push_back({name, without_backticks(cells[1]), without_backticks(cells[2])});
        }
    }
    if (entries.empty()) throw notes_error{"the status vocabulary has no rows"};
    return entries;
}

c74::min::page_notes read_page_notes(const std::filesystem::path& folder) {
    c74::min::page_notes notes;
    const auto arguments = folder / "message_arguments.txt";
    const auto vocabulary = folder / "status_vocabulary.md";
    const auto descriptions = folder / "page_descriptions.txt";
    try {
        notes.arguments = read_message_arguments(contents(arguments));
    } catch (const notes_error& e) {
        throw notes_error{arguments.string() + ": " + e.what()};
    }
    try {
        notes.descriptions = read_page_descriptions(contents(descriptions));
    } catch (const notes_error& e) {
        throw notes_error{descriptions.string() + ": " + e.what()};
    }
    try {
        notes.output = read_status_vocabulary(contents(vocabulary));
    } catch (const notes_error& e) {
        throw notes_error{vocabulary.string() + ": " + e.what()};
    }
    return notes;
}

} // namespace norva_package
