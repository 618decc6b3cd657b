// The boxes a user clicks, types into and reads.
#include "tests/patch/boxes.h"

#include <algorithm>

namespace patch {
namespace {

// A message box: a click or a bang sends its content, any other message sends it with $1… taken
// from that message; set (or anything in the right inlet) changes what it holds and sends nothing.
class message_box final : public box {
public:
    message_box(player& owner, const box_entry& entry)
        : box{owner, entry, 2, 1}
        , m_content{parse_content(entry.text)} {}

    void receive(std::size_t inlet, const message& m) override {
        const auto selector = selector_of(m);
        if (inlet == 1) {
            m_content = content_of(m);
        } else if (selector == "set") {
            m_content = content_of({m.begin() + 1, m.end()});
        } else if (selector == "append" || selector == "prepend") {
            auto added = content_of({m.begin() + 1, m.end()});
            m_content.insert(selector == "append" ? m_content.end() : m_content.begin(), added.begin(),
                             added.end());
        } else if (is_bang(m)) {
            send({});
        } else {
            // A symbol message's $1 is the symbol.
            const bool symbol_message = m.size() == 2 && std::string(m[0]) == "symbol";
            send(symbol_message ? message{m[1]} : m);
        }
    }
    void click() override { send({}); }
    std::string shown() const override { return content_text(m_content); }

private:
    void send(const message& args) {
        for (const auto& a : expand(m_content, args))
            if (a.receiver.empty())
                out(0, a.m);
            else
                owner().send_to(a.receiver, a.m);
    }
    content m_content;
};

class button final : public box {
public:
    button(player& owner, const box_entry& entry)
        : box{owner, entry, 1, 1} {}
    void receive(std::size_t, const message&) override { out(0, bang()); }
    void click() override { out(0, bang()); }
};

// A toggle: a number sets it (any but 0 is on) and outputs 0 or 1; a bang or a click flips it.
class toggle final : public box {
public:
    toggle(player& owner, const box_entry& entry)
        : box{owner, entry, 1, 1} {}
    void receive(std::size_t, const message& m) override {
        if (selector_of(m) == "set" && m.size() == 2) {
            m_on = double(m[1]) != 0;
        } else if (is_bang(m)) {
            click();
        } else if (is_number(m[0])) {
            m_on = double(m[0]) != 0;
            out(0, {atom{m_on ? 1 : 0}});
        } else
            fail("doesn't understand \"" + selector_of(m) + "\"");
    }
    void click() override {
        m_on = !m_on;
        out(0, {atom{m_on ? 1 : 0}});
    }
    std::string shown() const override { return m_on ? "1" : "0"; }

private:
    bool m_on = false;
};

// A number box (an int one, or flonum for floats): a number is kept within its minimum and
// maximum and output; a bang outputs it again; set keeps it silently.
class number_box final : public box {
public:
    number_box(player& owner, const box_entry& entry, bool floating)
        : box{owner, entry, 1, 2}
        , m_float{floating} {
        if (entry.json.contains("minimum")) m_min = entry.json["minimum"].get<double>();
        if (entry.json.contains("maximum")) m_max = entry.json["maximum"].get<double>();
    }
    void receive(std::size_t, const message& m) override {
        if (selector_of(m) == "set" && m.size() == 2 && is_number(m[1])) {
            keep(m[1]);
        } else if (is_bang(m)) {
            out(0, {value()});
        } else if (is_number(m[0])) {
            keep(m[0]);
            out(0, {value()});
        } else
            fail("doesn't understand \"" + selector_of(m) + "\"");
    }
    void enter(const message& v) override { receive(0, v); }
    std::string shown() const override { return text_of({value()}); }

private:
    void keep(const atom& a) {
        double v = m_float ? double(a) : double(long(a));
        if (m_min) v = std::max(v, *m_min);
        if (m_max) v = std::min(v, *m_max);
        m_value = v;
    }
    atom value() const { return m_float ? atom{m_value} : atom{long(m_value)}; }
    bool m_float;
    std::optional<double> m_min, m_max;
    double m_value = 0;
};

// A umenu: an index chooses an item, which goes out of the middle outlet and then its index out of
// the left; clear and append change the items.
class umenu final : public box {
public:
    umenu(player& owner, const box_entry& entry)
        : box{owner, entry, 1, 3} {
        message item;
        for (const auto& j : entry.json.value("items", nlohmann::json::array())) {
            const atom a = j.is_number_integer() ? atom{j.get<long>()}
                           : j.is_number()       ? atom{j.get<double>()}
                                                 : atom{j.get<std::string>()};
            if (is_symbol(a) && std::string(a) == ",") {
                m_items.push_back(item);
                item.clear();
            } else
                item.push_back(a);
        }
        if (!item.empty()) m_items.push_back(item);
    }
    void receive(std::size_t, const message& m) override {
        const auto selector = selector_of(m);
        if (selector == "clear") {
            m_items.clear();
            m_chosen = -1;
        } else if (selector == "append") {
            m_items.emplace_back(m.begin() + 1, m.end());
        } else if (selector == "set" && m.size() == 2 && is_number(m[1])) {
            if (in_range(long(m[1]))) m_chosen = long(m[1]);
        } else if (is_bang(m)) {
            if (m_chosen >= 0) choose(m_chosen);
        } else if (m.size() == 1 && is_number(m[0])) {
            choose(long(m[0]));
        } else
            fail("doesn't understand \"" + selector + "\"");
    }
    void enter(const message& v) override {
        if (v.size() == 1 && is_number(v[0]))
            choose(long(v[0]));
        else
            fail("no item " + text_of(v));
    }
    // The items, as the open menu lists them: "Floor Norva, Synth".
    std::string shown() const override {
        std::string text;
        for (const auto& i : m_items)
            text += (text.empty() ? "" : ", ") + text_of(i);
        return text;
    }

private:
    bool in_range(long i) const { return i >= 0 && i < static_cast<long>(m_items.size()); }
    const message& item(long i) const { return m_items[static_cast<std::size_t>(i)]; }
    void choose(long i) {
        if (!in_range(i)) return; // an index past the items chooses nothing
        m_chosen = i;
        out(1, item(i));
        out(0, {atom{i}});
    }
    std::vector<message> m_items;
    long m_chosen = -1;
};

// An attrui shows the attribute of the object it is wired to and sets it: "<attribute> <value>".
class attrui final : public box {
public:
    attrui(player& owner, const box_entry& entry)
        : box{owner, entry, 1, 1} {
        if (entry.text.empty()) fail("no attribute chosen");
    }
    void load() override {
        const auto& to = owner().targets(*this, 0);
        if (to.empty()) fail("wired to nothing");
        for (const auto& t : to) {
            const auto* ext = owner().external_of(t.to->entry().class_name());
            if (!ext || !ext->attribute || !ext->attribute(entry().text))
                fail(t.to->entry().id + " [" + t.to->entry().text + "] has no attribute " + entry().text);
        }
    }
    void receive(std::size_t, const message& m) override { enter(m); }
    void enter(const message& value) override {
        message m{symbol{entry().text}};
        m.insert(m.end(), value.begin(), value.end());
        out(0, m);
    }
    std::string shown() const override {
        for (const auto& t : owner().targets(*this, 0))
            if (const auto* ext = owner().external_of(t.to->entry().class_name()); ext && ext->attribute)
                if (const auto v = ext->attribute(entry().text)) return text_of(*v);
        return {};
    }
};

} // namespace

std::unique_ptr<box> make_interface_box(player& owner, const box_entry& entry) {
    const auto& c = entry.maxclass;
    if (c == "message") return std::make_unique<message_box>(owner, entry);
    if (c == "button") return std::make_unique<button>(owner, entry);
    if (c == "toggle") return std::make_unique<toggle>(owner, entry);
    if (c == "number" || c == "flonum") return std::make_unique<number_box>(owner, entry, c == "flonum");
    if (c == "umenu") return std::make_unique<umenu>(owner, entry);
    if (c == "attrui") return std::make_unique<attrui>(owner, entry);
    return nullptr;
}

} // namespace patch
