#include "kit/maxref.h"

#include "c74/attribute.h"
#include "c74/message.h"
#include "c74/ports.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace c74::min {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// "midiin, midiout" -> {"midiin", "midiout"}; empty items are dropped.
std::vector<std::string> comma_list(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const auto item = trimmed(text.substr(0, comma));
        if (!item.empty()) items.emplace_back(item);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

// Writes the page with tab indentation, as Max's own pages are laid out.
class page_writer {
public:
    void open(std::string_view element, std::string_view attributes = {}) {
        line("<" + std::string{element} + std::string{attributes} + ">");
        ++m_depth;
    }
    void close(std::string_view element) {
        --m_depth;
        line("</" + std::string{element} + ">");
    }
    void empty(std::string_view element, std::string_view attributes = {}) {
        line("<" + std::string{element} + std::string{attributes} + " />");
    }
    void text(std::string_view element, std::string_view content, std::string_view attributes = {}) {
        line("<" + std::string{element} + std::string{attributes} + ">" + xml_escaped(content) + "</" +
             std::string{element} + ">");
    }
    void digest_and_description(std::string_view description) {
        text("digest", digest_of(description));
        text("description", description);
    }
    void raw(std::string_view content) { line(std::string{content}); }

    std::string take() { return std::move(m_out); }

private:
    void line(const std::string& content) {
        m_out.append(m_depth, '\t');
        m_out += content;
        m_out += '\n';
    }
    std::string m_out;
    int m_depth = 0;
};

// ` name="value"`, escaped.
std::string attr(std::string_view name, std::string_view value) {
    return " " + std::string{name} + "=\"" + xml_escaped(value) + "\"";
}

// Min stores int and bool attributes alike as Max longs, and names the type so on the page; a
// bool one is edited with an on/off switch.
constexpr std::string_view page_type = "long";
bool is_onoff(const attribute_base& a) {
    return std::string_view{a.type_name()} == "bool";
}

std::vector<const attribute_base*> sorted_by_name(const std::vector<attribute_base*>& attributes) {
    std::vector<const attribute_base*> sorted{attributes.begin(), attributes.end()};
    std::sort(sorted.begin(), sorted.end(),
              [](const attribute_base* a, const attribute_base* b) { return a->name() < b->name(); });
    return sorted;
}

bool has_message(const object_base& object, const std::string& name) {
    return std::any_of(object.messages().begin(), object.messages().end(),
                       [&](const message_base* m) { return m->name() == name; });
}

// "inlet 0", "message bang": whether the object has what a description is given for.
bool has_part(const object_base& object, const std::string& key) {
    if (key == "object") return true;
    const auto space = key.find(' ');
    if (space == std::string::npos) return false;
    const auto kind = key.substr(0, space);
    const auto name = key.substr(space + 1);
    if (kind == "message") return has_message(object, name);
    if (kind == "attribute")
        return std::any_of(object.attributes().begin(), object.attributes().end(),
                           [&](const attribute_base* a) { return a->name() == name; });
    const auto count = kind == "inlet"    ? object.inlets().size()
                       : kind == "outlet" ? object.outlets().size()
                                          : 0;
    for (std::size_t i = 0; i < count; ++i)
        if (name == std::to_string(i)) return true;
    return false;
}

void check_notes(const page_notes& notes, const object_base& object, const std::string& class_name) {
    for (const auto& entry : notes.arguments)
        if (!has_message(object, entry.first))
            throw std::invalid_argument{"the arguments name a message " + class_name +
                                        " lacks: " + entry.first};
    for (const auto& entry : notes.descriptions)
        if (!has_part(object, entry.first))
            throw std::invalid_argument{"a description is given for what " + class_name +
                                        " lacks: " + entry.first};
}

// The notes' description of a part of the page, else the declared one.
std::string_view described(const page_notes& notes, const std::string& key, std::string_view declared) {
    const auto found = notes.descriptions.find(key);
    return found == notes.descriptions.end() ? declared : std::string_view{found->second};
}

} // namespace

std::string first_sentence(std::string_view text) {
    text = trimmed(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '.' || c == '!' || c == '?') && (i + 1 == text.size() || is_space(text[i + 1])))
            return std::string{text.substr(0, i + 1)};
    }
    return std::string{text};
}

std::string digest_of(std::string_view description) {
    auto digest = first_sentence(description);
    // A closing period goes; an ellipsis stays.
    if (digest.ends_with('.') && !digest.ends_with("..")) digest.pop_back();
    return digest;
}

std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // XML 1.0 has no way to carry control characters other than tab and line ends.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
            out += c;
        }
    }
    return out;
}

std::string make_maxref(const class_info& info, const page_notes& notes) {
    if (!info.create) throw std::invalid_argument{"class " + info.name + " cannot be created"};
    const auto instance = info.create({});
    const object_base& object = *instance;
    check_notes(notes, object, info.name);

    page_writer page;
    page.raw(R"(<?xml version="1.0" encoding="utf-8" standalone="yes"?>)");
    page.raw(R"(<?xml-stylesheet href="./_c74_ref.xsl" type="text/xsl"?>)");
    // Min's own warning: the build writes this page from the object's declarations.
    page.raw("<!-- DO NOT EDIT THIS FILE ... YOU WILL LOSE YOUR WORK -->");
    page.open("c74object", attr("name", info.name) + attr("category", info.tags));
    page.digest_and_description(described(notes, "object", info.description));

    page.open("metadatalist");
    page.text("metadata", info.author, attr("name", "author"));
    for (const auto& tag : comma_list(info.tags))
        page.text("metadata", tag, attr("name", "tag"));
    page.close("metadatalist");

    page.open("inletlist");
    for (std::size_t i = 0; i < object.inlets().size(); ++i) {
        page.open("inlet", attr("id", std::to_string(i)));
        page.digest_and_description(
            described(notes, "inlet " + std::to_string(i), object.inlets()[i]->description()));
        page.close("inlet");
    }
    page.close("inletlist");

    page.open("outletlist");
    for (std::size_t i = 0; i < object.outlets().size(); ++i) {
        page.open("outlet", attr("id", std::to_string(i)));
        page.digest_and_description(
            described(notes, "outlet " + std::to_string(i), object.outlets()[i]->description()));
        page.close("outlet");
    }
    page.close("outletlist");

    // Box arguments other than @attributes are accepted and ignored, so there are none to list.
    page.empty("objarglist");

    page.open("methodlist");
    for (const auto* message : object.messages()) {
        page.open("method", attr("name", message->name()));
        if (const auto args = notes.arguments.find(message->name()); args != notes.arguments.end()) {
            page.open("arglist");
            for (const auto& arg : args->second)
                page.empty("arg", attr("name", arg.name) + attr("optional", arg.optional ? "1" : "0") +
                                      attr("type", arg.type));
            page.close("arglist");
        }
        page.digest_and_description(described(notes, "message " + message->name(), message->description()));
        page.close("method");
    }
    page.close("methodlist");

    page.open("attributelist");
    for (const auto* attribute : sorted_by_name(object.attributes())) {
        page.open("attribute", attr("name", attribute->name()) + attr("get", "1") + attr("set", "1") +
                                   attr("type", page_type) + attr("size", "1"));
        page.digest_and_description(
            described(notes, "attribute " + std::string{attribute->name()}, attribute->description()));
        if (is_onoff(*attribute)) {
            page.open("attributelist");
            page.empty("attribute", attr("name", "style") + attr("get", "1") + attr("set", "1") +
                                        attr("type", "symbol") + attr("size", "1") + attr("value", "onoff"));
            page.close("attributelist");
        }
        page.close("attribute");
    }
    page.close("attributelist");

    // What the status outlet sends, one entry per selector, as Max's pages list an object's output.
    if (!notes.output.empty()) {
        page.open("misc", attr("name", "Output"));
        for (const auto& entry : notes.output) {
            page.open("entry", attr("name", entry.selector));
            page.text("description", entry.arguments + " — " + entry.when);
            page.close("entry");
        }
        page.close("misc");
    }

    page.open("seealsolist");
    for (const auto& related : comma_list(info.related))
        page.empty("seealso", attr("name", related));
    page.close("seealsolist");

    page.close("c74object");
    return page.take();
}

} // namespace c74::min
