/*
 * Turns text into atoms and message-box content, tells messages apart by their first atom, and
 * works out what content sends. parse_content cuts text at unquoted commas and semicolons; expand
 * walks the resulting tokens, fills in the arguments and groups the atoms into messages by
 * receiver. No function here keeps state between calls.
 */
#include "tests/patch/max_message.h"

#include "platform/runtime/message_line.h"

namespace patch {

bool is_symbol(const atom& a) {
    return a.type() == c74::min::message_type::symbol_argument;
}

bool is_number(const atom& a) {
    return !is_symbol(a);
}

// An empty message is not a bang here, although selector_of gives "bang" for one.
bool is_bang(const message& m) {
    return m.size() == 1 && is_symbol(m[0]) && std::string(m[0]) == "bang";
}

message bang() {
    return {symbol{"bang"}};
}

message implied(message m) {
    // "list" is dropped only before a number, so "list a" stays whole; "int" and "float" only when
    // one number is all that follows.
    if (m.size() >= 2 && is_symbol(m[0]) && is_number(m[1])) {
        const std::string s = m[0];
        if (s == "list" || (m.size() == 2 && (s == "int" || s == "float"))) m.erase(m.begin());
    }
    return m;
}

std::string selector_of(const message& m) {
    if (m.empty()) return "bang";
    if (is_symbol(m[0])) return m[0];
    if (m.size() > 1) return "list";
    return m[0].type() == c74::min::message_type::float_argument ? "float" : "int";
}

std::string text_of(const message& m) {
    return runtime::format_atoms(m);
}

message parse_message(std::string_view text) {
    return runtime::parse_atoms(text);
}

content parse_content(std::string_view text) {
    content c;
    std::string run;
    const auto flush = [&] {
        for (auto& a : runtime::parse_atoms(run))
            c.push_back({content_token::value, a});
        run.clear();
    };
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // An escaped character is copied with its backslash, so \, does not split and \" does not
        // open a quote; parse_atoms gets both characters.
        if (ch == '\\' && i + 1 < text.size()) {
            run += ch;
            run += text[++i];
        } else if (ch == '"') {
            quoted = !quoted;
            run += ch;
        } else if (!quoted && (ch == ',' || ch == ';')) {
            flush();
            c.push_back({ch == ',' ? content_token::comma : content_token::semicolon, {}});
        } else
            run += ch;
    }
    flush();
    return c;
}

std::string content_text(const content& c) {
    std::string text;
    for (const auto& t : c) {
        // A comma follows its word directly, a semicolon has a space before it: "a, b ; c".
        if (t.what == content_token::comma) {
            text += ",";
            continue;
        }
        if (!text.empty()) text += ' ';
        text += t.what == content_token::semicolon ? ";" : text_of({t.a});
    }
    return text;
}

content content_of(const message& m) {
    content c;
    for (const auto& a : m)
        c.push_back({content_token::value, a});
    return c;
}

namespace {

// "$3" names the third argument; any other atom stands for itself.
atom substitute(const atom& a, const message& args) {
    if (!is_symbol(a)) return a;
    const std::string s = a;
    // Exactly two characters count, so "$10" stays as it is; "$1" is index 0.
    if (s.size() != 2 || s[0] != '$' || s[1] < '1' || s[1] > '9') return a;
    const std::size_t n = static_cast<std::size_t>(s[1] - '1');
    return n < args.size() ? args[n] : atom{0};
}

} // namespace

std::vector<addressed> expand(const content& c, const message& args) {
    std::vector<addressed> out;
    std::string receiver;
    bool after_semicolon = false;
    message m;
    const auto finish = [&] {
        // An empty message is skipped, and the receiver outlives a comma: "; there 1 2, 3" gives
        // there "1 2" and then "3".
        if (!m.empty()) out.push_back({receiver, implied(m)});
        m.clear();
    };
    for (const auto& t : c) {
        if (t.what == content_token::comma) {
            finish();
        } else if (t.what == content_token::semicolon) {
            finish();
            after_semicolon = true;
            receiver.clear();
        } else if (after_semicolon && receiver.empty()) {
            // The first word after a semicolon names the receiver of what follows, up to the next one.
            receiver = std::string(substitute(t.a, args));
        } else {
            m.push_back(substitute(t.a, args));
        }
    }
    finish();
    return out;
}

} // namespace patch
