// The objects that route and order messages.
#include "tests/patch/boxes.h"

namespace patch {
namespace {

// Fires its outlets right to left, each converting the input as its argument says.
class trigger final : public box {
public:
    trigger(player& owner, const box_entry& entry, message kinds)
        : box{owner, entry, 1, kinds.size()}
        , m_kinds{std::move(kinds)} {}

    void receive(std::size_t, const message& m) override {
        for (std::size_t i = m_kinds.size(); i-- > 0;)
            out(i, convert(m_kinds[i], m));
    }

private:
    message convert(const atom& kind, const message& m) const {
        if (is_number(kind)) return {kind}; // a constant
        const std::string k = kind;
        const bool numeric = !m.empty() && is_number(m[0]);
        if (k == "b" || k == "bang") return bang();
        if (k == "i" || k == "int") return {numeric ? atom{long(m[0])} : atom{0}};
        if (k == "f" || k == "float") return {numeric ? atom{double(m[0])} : atom{0.0}};
        if (k == "l" || k == "list" || k == "a" || k == "anything") return m;
        if (k == "s" || k == "symbol") {
            if (numeric) {
                fail("symbol outlet: no symbol in " + text_of(m));
                return {};
            }
            return {symbol{"symbol"}, m[0]};
        }
        return {symbol{"symbol"}, kind}; // a constant symbol
    }
    message m_kinds;
};

bool same(const atom& a, const atom& b) {
    if (is_symbol(a) != is_symbol(b)) return false;
    if (is_symbol(a)) return std::string(a) == std::string(b);
    return double(a) == double(b);
}

// The message whose first atom matches an argument leaves by that argument's outlet without it,
// a bang when nothing is left; any other leaves whole by the last outlet. Each argument has an
// inlet of its own, right of the left one, that changes it.
class route final : public box {
public:
    route(player& owner, const box_entry& entry, message keys)
        : box{owner, entry, keys.size() + 1, keys.size() + 1}
        , m_keys{std::move(keys)} {}

    void receive(std::size_t inlet, const message& m) override {
        if (inlet > 0) {
            if (m.size() == 1)
                m_keys[inlet - 1] = m[0];
            else
                fail("inlet " + std::to_string(inlet) + ": " + text_of(m));
            return;
        }
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (same(m_keys[i], m[0])) {
                const message rest{m.begin() + 1, m.end()};
                out(i, rest.empty() ? bang() : rest);
                return;
            }
        out(m_keys.size(), m);
    }

private:
    message m_keys;
};

// An int, float or symbol equal to an argument bangs that argument's outlet; anything else leaves
// by the last outlet.
class select final : public box {
public:
    select(player& owner, const box_entry& entry, message keys)
        : box{owner, entry, 2, keys.size() + 1}
        , m_keys{std::move(keys)} {}

    void receive(std::size_t inlet, const message& m) override {
        if (inlet == 1) {
            if (m_keys.size() == 1 && m.size() == 1)
                m_keys[0] = m[0];
            else
                fail("right inlet: " + text_of(m));
            return;
        }
        if (m.size() != 1 || is_bang(m)) {
            fail("doesn't understand \"" + selector_of(m) + "\"");
            return;
        }
        const atom value = is_number(m[0]) ? atom{long(m[0])} : m[0];
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (same(m_keys[i], value)) {
                out(i, bang());
                return;
            }
        out(m_keys.size(), m);
    }

private:
    message m_keys;
};

class sender final : public box {
public:
    sender(player& owner, const box_entry& entry)
        : box{owner, entry, 1, 0}
        , m_name{entry.arguments()} {
        if (m_name.empty()) fail("no name to send to");
    }
    void receive(std::size_t, const message& m) override { owner().send_to(m_name, m); }

private:
    std::string m_name;
};

class receiver final : public box {
public:
    receiver(player& owner, const box_entry& entry)
        : box{owner, entry, 0, 1} {
        if (entry.arguments().empty()) fail("no name to receive");
        owner.listen(entry.arguments(), this);
    }
    void receive(std::size_t, const message&) override {}
};

// loadbang sends a bang at load, loadmess its arguments; both again for a bang.
class loader final : public box {
public:
    loader(player& owner, const box_entry& entry, message what)
        : box{owner, entry, 1, 1}
        , m_what{std::move(what)} {}
    void load() override { out(0, m_what); }
    void receive(std::size_t, const message& m) override {
        if (is_bang(m))
            out(0, m_what);
        else
            fail("doesn't understand \"" + selector_of(m) + "\"");
    }
    void click() override { out(0, m_what); }

private:
    message m_what;
};

class printer final : public box {
public:
    printer(player& owner, const box_entry& entry)
        : box{owner, entry, 1, 0}
        , m_name{entry.arguments().empty() ? "print" : entry.arguments()} {}
    void receive(std::size_t, const message& m) override { owner().print(m_name + ": " + text_of(m)); }

private:
    std::string m_name;
};

// Passes the message on once the current one has gone all its way.
class deferlow final : public box {
public:
    deferlow(player& owner, const box_entry& entry)
        : box{owner, entry, 1, 1} {}
    void receive(std::size_t, const message& m) override {
        owner().defer([this, m] { out(0, m); });
    }
};

// A bang after its time on the scheduler; a new bang starts the time again, stop forgets it.
class delay final : public box {
public:
    delay(player& owner, const box_entry& entry)
        : box{owner, entry, 2, 1} {
        const auto args = arguments_of(entry);
        if (!args.empty()) m_ms = double(args[0]);
        if (!owner.schedule()) fail("no scheduler to run it");
    }
    void receive(std::size_t inlet, const message& m) override {
        const bool number = is_number(m[0]);
        if (inlet == 1) {
            if (number)
                m_ms = double(m[0]);
            else
                fail("right inlet: " + text_of(m));
        } else if (is_bang(m) || number) {
            if (number) m_ms = double(m[0]);
            const auto armed = ++m_generation;
            if (owner().schedule())
                owner().schedule()(m_ms, [this, armed] {
                    if (armed == m_generation) out(0, bang());
                });
        } else if (selector_of(m) == "stop")
            ++m_generation;
        else
            fail("doesn't understand \"" + selector_of(m) + "\"");
    }

private:
    double m_ms = 0;
    unsigned m_generation = 0;
};

// pcontrol: "help NAME" asks Max to open that object's help.
class pcontrol final : public box {
public:
    pcontrol(player& owner, const box_entry& entry)
        : box{owner, entry, 1, 1} {}
    void receive(std::size_t, const message& m) override {
        if (selector_of(m) == "help" && m.size() == 2 && is_symbol(m[1]))
            owner().send_to("max", m);
        else
            fail("not played here: " + text_of(m));
    }
};

} // namespace

std::unique_ptr<box> make_flow_box(player& owner, const box_entry& entry) {
    if (entry.maxclass != "newobj") return nullptr;
    const auto name = entry.class_name();
    const auto args = arguments_of(entry);
    if (name == "t" || name == "trigger") return std::make_unique<trigger>(owner, entry, args);
    if (name == "route") return std::make_unique<route>(owner, entry, args);
    if (name == "sel" || name == "select") return std::make_unique<select>(owner, entry, args);
    if (name == "s" || name == "send") return std::make_unique<sender>(owner, entry);
    if (name == "r" || name == "receive") return std::make_unique<receiver>(owner, entry);
    if (name == "loadbang") return std::make_unique<loader>(owner, entry, bang());
    if (name == "loadmess") return std::make_unique<loader>(owner, entry, args);
    if (name == "print") return std::make_unique<printer>(owner, entry);
    if (name == "deferlow") return std::make_unique<deferlow>(owner, entry);
    if (name == "delay" || name == "del") return std::make_unique<delay>(owner, entry);
    if (name == "pcontrol") return std::make_unique<pcontrol>(owner, entry);
    return nullptr;
}

} // namespace patch
