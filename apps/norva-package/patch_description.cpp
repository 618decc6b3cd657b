/*
 * Turns a line-based description into a patch: boxes with sizes and positions, and the cords
 * between them. parse_description hands the lines one at a time to a builder, which acts on each
 * at once and fills the patch it was given. The builder carries state from line to line (current
 * patcher, box names, row cursor, header texts), so order matters: a header comes before the tabs
 * or boxes it is to top, and a box before its cords. The first bad statement ends the parse with
 * an exception.
 */
#include "patch_description.h"
#include "patch_text.h"

#include "arial_widths.h"
#include "max_objects.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace patchgen {

namespace {

// Max's text boxes keep about 4 px left and right and 2 px above and below the text, and set
// lines 1.4 font sizes apart; one line of an object or message box is 22 px high at 12 px.
constexpr double inset_x = 4;
constexpr double inset_y = 2;
constexpr double line_spacing = 1.4;
constexpr double slack = 2; // so that rounding never leaves a box a fraction too narrow
constexpr double box_gap = 10;
constexpr double margin = 20;

constexpr double header_title_size = 24;
// The sizes min-devkit's help patches give the two header scripts.
constexpr double help_name_height = 57.6;
constexpr double help_details_height = 125;
constexpr double help_name_size = 28;

// Says only what is wrong; parse_description catches this type and puts the source and line number
// in front.
struct statement_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// strtod, not from_chars: some standard libraries still lack from_chars for floating point.
double number(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // end has to reach the end of the text, so "12px" is refused at the p. Empty text needs its
    // own test: strtod leaves end at the start, which is also where an empty string ends.
    if (text.empty() || end != text.c_str() + text.size())
        throw statement_error{"\"" + text + "\" is no number"};
    return value;
}

// The height of `lines` lines of text in a box.
double text_height(int lines, double fontsize) {
    return std::ceil(lines * fontsize * line_spacing + 2 * inset_y);
}

class builder {
public:
    explicit builder(patch& p)
        : m_patch{p}
        , m_current{&p.main} {}

    void statement(const std::string& line) {
        const auto colon = line.find(" :");
        // The first space followed by a colon divides the statement, so the colon in "connect a:1
        // b" does not. "object r : route 1" gives the head "object r" and the text "route 1".
        std::string head = line.substr(0, colon);
        std::string text;
        if (colon != std::string::npos) {
            text = line.substr(colon + 2);
            text.erase(0, text.find_first_not_of(' '));
        }
        const auto words = patch_text::words(head);
        if (words.empty()) return;
        const auto& verb = words.front();
        if (verb == "window") {
            need(words, 2, "window W");
            m_patch.width = number(words[1]);
        } else if (verb == "header") {
            // Cut from the head rather than joined from words, so the spacing inside the title is
            // kept.
            m_title = head.substr(verb.size());
            m_title.erase(0, m_title.find_first_not_of(' '));
            m_title.erase(m_title.find_last_not_of(' ') + 1);
            m_digest = text;
        } else if (verb == "help") {
            need(words, 2, "help OBJECT");
            m_help_object = words[1];
        } else if (verb == "tab") {
            need(words, 2, "tab NAME");
            begin_tab(words[1]);
        } else if (verb == "row") {
            if (words.size() < 2 || words.size() > 3) throw statement_error{"expected row Y [X]"};
            m_row_y = number(words[1]);
            m_cursor_x = words.size() == 3 ? number(words[2]) : margin;
        } else if (verb == "connect") {
            if (words.size() < 3) throw statement_error{"expected connect A B [C…]"};
            // "connect a b c" makes a cord from a to b and one from b to c. A middle word is used
            // twice: in "connect a b:1 c" the 1 is b's inlet on the first cord and its outlet on
            // the second.
            for (std::size_t i = 1; i + 1 < words.size(); ++i)
                connect(words[i], words[i + 1]);
        } else if (verb == "into") {
            if (words.size() < 3) throw statement_error{"expected into B A [A…]"};
            for (std::size_t i = 2; i < words.size(); ++i)
                connect(words[i], words[1]);
        } else {
            add_box(words, text);
        }
    }

private:
    static void need(const std::vector<std::string>& words, std::size_t n, const char* form) {
        if (words.size() != n) throw statement_error{std::string{"expected "} + form};
    }

    void begin_tab(const std::string& name) {
        // to_max_json relies on this: the main patcher of a tabbed patch holds nothing but tab
        // boxes.
        if (!m_patch.tabbed && !m_patch.main.boxes.empty())
            throw statement_error{"tabs must come before any box of the main patcher"};
        m_patch.tabbed = true;
        // Names start afresh in each tab, so two tabs may use the same one and a cord cannot cross
        // tabs. The id counter runs on, which keeps ids unique in the whole patch.
        m_names.clear();
        box tab;
        tab.maxclass = "newobj";
        tab.text = "p " + name;
        tab.id = next_id();
        tab.subpatcher = std::make_shared<patcher>();
        tab.subpatcher->name = name;
        // The main patcher is never shown (every subpatcher is a tab); its boxes just stack.
        tab.x = margin;
        tab.y = margin + 30.0 * static_cast<double>(m_patch.main.boxes.size());
        tab.width = std::ceil(text_width(tab.text, 12) + 2 * inset_x + slack);
        tab.height = 22;
        m_patch.main.boxes.push_back(tab);
        // Points at the shared patcher, not at its box: main.boxes may move its elements as it
        // grows, but the patcher stays where it is.
        m_current = m_patch.main.boxes.back().subpatcher.get();
        add_header();
    }

    void add_header() {
        if (!m_help_object.empty()) {
            add_help_header();
            return;
        }
        if (m_title.empty()) return;
        auto& title = place_comment(m_title, margin, 10, header_title_size, 0);
        // title refers into the boxes vector, which may move when the digest is pushed. Its place
        // is read before that, while the arguments are worked out; do not use title after this
        // call. A title at y 10 is 38 high, so the digest starts at 48, and a one-line digest of
        // 21 puts the first row at 84.
        auto& digest =
            place_comment(m_digest, margin, title.y + title.height, 12, m_patch.width - 2 * margin);
        m_row_y = digest.y + digest.height + 15;
        m_cursor_x = margin;
    }

    void add_help_header() {
        box b;
        b.id = next_id();
        b.maxclass = "jsui";
        b.inlets = 1;
        b.outlettypes = {""};
        b.jsarguments = {m_help_object};
        b.x = b.y = 10;
        // The details on the first tab (or the one patcher), the name on the others.
        if (m_patch.main.boxes.size() <= 1) {
            // The count is 0 without tabs and 1 on the first tab, whose box begin_tab has already
            // pushed; the second tab sees 2.
            b.text = "helpdetails.js";
            b.width = m_patch.width - 20;
            b.height = help_details_height;
        } else {
            b.text = "helpname.js";
            b.width = std::ceil(text_width(m_help_object, help_name_size) + 40);
            b.height = help_name_height;
        }
        m_current->boxes.push_back(b);
        m_row_y = b.y + b.height + 15;
        m_cursor_x = margin;
    }

    box& place_comment(const std::string& text, double x, double y, double fontsize, double width) {
        box b;
        b.id = next_id();
        b.maxclass = "comment";
        b.text = text;
        b.fontsize = fontsize;
        b.inlets = 1;
        b.x = x;
        b.y = y;
        size_text_box(b, width);
        m_current->boxes.push_back(b);
        return m_current->boxes.back();
    }

    // A text box as wide as its text, or wrapped into the width it was given.
    static void size_text_box(box& b, double width) {
        if (width > 0) {
            // The text gets what the insets and the slack leave: a box of w200 wraps at 190. Empty
            // text still counts as one line, since wrap then returns one empty line.
            const auto lines = wrap_words(b.text, width - 2 * inset_x - slack, b.fontsize);
            b.width = width;
            b.linecount = static_cast<int>(lines.size());
        } else {
            b.width = std::ceil(text_width(b.text, b.fontsize) + 2 * inset_x + slack);
            b.linecount = 1;
        }
        // At 12 px a one-line comment is 16.8 + 4, rounded up to 21, where an object or message
        // box takes 22. Two lines give 33.6 + 4, so 38, for either.
        const double one_line = b.maxclass == "comment" ? text_height(1, b.fontsize) : 22;
        b.height = b.linecount == 1 ? one_line : text_height(b.linecount, b.fontsize);
    }

    void add_box(const std::vector<std::string>& words, const std::string& text) {
        if (words.size() < 2) throw statement_error{"expected KIND ID [@X,Y] [wW] [: TEXT]"};
        // A patcher without tabs gets its header with its first box.
        if (!m_patch.tabbed && m_patch.main.boxes.empty()) add_header();
        box b;
        b.maxclass = words[0];
        const auto& name = words[1];
        double width = 0;
        bool placed = false;
        for (std::size_t i = 2; i < words.size(); ++i) {
            const auto& w = words[i];
            if (w.starts_with('@')) {
                const auto comma = w.find(',');
                if (comma == std::string::npos) throw statement_error{"expected @X,Y, not " + w};
                b.x = number(w.substr(1, comma - 1));
                b.y = number(w.substr(comma + 1));
                placed = true;
            } else if (w.starts_with('w')) {
                width = number(w.substr(1));
            } else {
                throw statement_error{"unknown placement \"" + w + "\""};
            }
        }
        b.text = text;

        // A reference, so kind changes when the object branch rewrites maxclass to newobj. By then
        // the chain has picked its branch; a test of kind after the chain would see the new name.
        const auto& kind = b.maxclass;
        if (kind == "comment") {
            b.inlets = 1;
            size_text_box(b, width);
        } else if (kind == "message") {
            b.inlets = 2;
            // The length of outlettypes is also the outlet count that box_json writes, so an
            // outlet without a type still needs its empty entry.
            b.outlettypes = {""};
            size_text_box(b, width);
        } else if (kind == "object") {
            b.maxclass = "newobj";
            // An object has to be known to ports_of_object before a description can use it; its
            // ports are not guessed.
            const auto ports = ports_of_object(text);
            if (!ports) throw statement_error{"no inlets and outlets known for the object \"" + text + "\""};
            b.inlets = ports->inlets;
            b.outlettypes = ports->outlettypes;
            size_text_box(b, width);
        } else if (kind == "number") {
            b.inlets = 1;
            b.outlettypes = {"", "bang"};
            b.width = width > 0 ? width : 50;
            b.height = 22;
        } else if (kind == "toggle") {
            b.inlets = 1;
            b.outlettypes = {"int"};
            b.width = b.height = 24;
        } else if (kind == "button") {
            b.inlets = 1;
            b.outlettypes = {"bang"};
            b.width = b.height = 24;
        } else if (kind == "umenu") {
            b.inlets = 1;
            b.outlettypes = {"int", "", ""};
            b.width = width > 0 ? width : 200;
            b.height = 22;
        } else if (kind == "attrui") {
            b.inlets = 1;
            b.outlettypes = {""};
            b.width = width > 0 ? width : 200;
            b.height = 22;
        } else {
            throw statement_error{"unknown kind of box \"" + kind + "\""};
        }

        if (!placed) {
            b.x = m_cursor_x;
            b.y = m_row_y;
        }
        // A box placed with @X,Y moves the cursor as well, but the row's y stays. A number box 50
        // wide at x 20 puts the next unplaced box at 80.
        m_cursor_x = b.x + b.width + box_gap;
        b.id = next_id();
        // emplace returns false for a name already taken, which makes a duplicate an error. Boxes
        // called - are not entered, so several may share it and no cord can reach them.
        if (name != "-" && !m_names.emplace(name, b.id).second)
            throw statement_error{"a box is already named " + name};
        m_current->boxes.push_back(b);
    }

    void connect(const std::string& from, const std::string& to) {
        const auto [a, outlet] = end_of(from);
        const auto [b, inlet] = end_of(to);
        m_current->lines.push_back({a, outlet, b, inlet});
    }

    // Turns a description's name into the id that cords store: "mix:1" gives the id of mix and
    // index 1, "mix" alone index 0.
    std::pair<std::string, int> end_of(const std::string& word) const {
        const auto colon = word.find(':');
        const auto name = word.substr(0, colon);
        const auto found = m_names.find(name);
        if (found == m_names.end()) throw statement_error{"no box named " + name + " in this patcher"};
        const int index = colon == std::string::npos ? 0 : static_cast<int>(number(word.substr(colon + 1)));
        return {found->second, index};
    }

    std::string next_id() { return "obj-" + std::to_string(++m_ids); }

    patch& m_patch;
    patcher* m_current;
    std::map<std::string, std::string> m_names; // the current patcher's
    // Kept from tab to tab, since begin_tab draws the header anew each time; a help object wins
    // over a title.
    std::string m_title, m_digest, m_help_object;
    double m_row_y = margin;
    double m_cursor_x = margin;
    int m_ids = 0;
};

} // namespace

double text_width(std::string_view utf8, double fontsize) {
    double units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = patch_text::next_code_point(utf8, i);
        // The table starts at the space: code 32 is entry 0, A (65) entry 33 and ~ (126) entry 94.
        // Control characters and everything beyond ASCII share one advance.
        units += cp >= 32 && cp < 127 ? arial_ascii_advance[cp - 32] : arial_other_advance;
    }
    return units * fontsize / arial_units_per_em;
}

std::vector<std::string> wrap_words(std::string_view text, double width, double fontsize) {
    return patch_text::wrap(text, width, [&](const std::string& run) { return text_width(run, fontsize); });
}

patch parse_description(std::istream& in, const std::string& source) {
    patch p;
    builder b{p};
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        // getline leaves the \r of a Windows line end, which would otherwise end up in a box's
        // text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] == '#') continue;
        try {
            // Leading spaces are cut here because the header statement finds its title by skipping
            // the verb's length from the start of the line.
            b.statement(line.substr(first));
        } catch (const statement_error& e) {
            throw std::runtime_error{source + ":" + std::to_string(line_number) + ": " + e.what()};
        }
    }
    return p;
}

} // namespace patchgen
