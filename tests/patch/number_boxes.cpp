// The objects that keep and compute numbers. The left inlet is hot (it outputs), the others cold.
#include "tests/patch/boxes.h"

#include <algorithm>

namespace patch {
namespace {

bool numbers_only(const message& m) {
    return std::all_of(m.begin(), m.end(), [](const atom& a) { return is_number(a); });
}

// i/int keeps an int: the left inlet stores and outputs, a bang outputs, the right stores only.
class integer final : public box {
public:
    integer(player& owner, const box_entry& entry)
        : box{owner, entry, 2, 1} {
        const auto args = arguments_of(entry);
        if (!args.empty()) m_value = long(args[0]);
    }
    void receive(std::size_t inlet, const message& m) override {
        const bool set = selector_of(m) == "set" && m.size() == 2 && is_number(m[1]);
        if (!is_bang(m) && !set && !numbers_only(m)) {
            fail("doesn't understand \"" + selector_of(m) + "\"");
            return;
        }
        if (set)
            m_value = long(m[1]);
        else if (!is_bang(m))
            m_value = long(m[0]);
        if (inlet == 0 && !set) out(0, {atom{m_value}});
    }
    std::string shown() const override { return std::to_string(m_value); }

private:
    long m_value = 0;
};

// + and -: the right operand from the argument or the right inlet; a list in the left inlet sets
// both. Ints unless the argument is a float.
class arithmetic final : public box {
public:
    arithmetic(player& owner, const box_entry& entry, bool minus)
        : box{owner, entry, 2, 1}
        , m_minus{minus} {
        const auto args = arguments_of(entry);
        if (!args.empty()) {
            m_float = args[0].type() == c74::min::message_type::float_argument;
            m_right = double(args[0]);
        }
    }
    void receive(std::size_t inlet, const message& m) override {
        const bool set = selector_of(m) == "set" && m.size() == 2 && is_number(m[1]);
        if (!is_bang(m) && !set && !numbers_only(m)) {
            fail("doesn't understand \"" + selector_of(m) + "\"");
            return;
        }
        if (inlet == 1) {
            if (!is_bang(m)) m_right = number(set ? m[1] : m[0]);
            return;
        }
        if (set) {
            m_left = number(m[1]);
            return;
        }
        if (!is_bang(m)) {
            m_left = number(m[0]);
            if (m.size() > 1) m_right = number(m[1]);
        }
        const double result = m_minus ? m_left - m_right : m_left + m_right;
        out(0, {m_float ? atom{result} : atom{long(result)}});
    }

private:
    double number(const atom& a) const { return m_float ? double(a) : double(long(a)); }
    bool m_minus;
    bool m_float = false;
    double m_left = 0, m_right = 0;
};

// clip keeps numbers between its bounds, each of a list, in the type they came.
class clip final : public box {
public:
    clip(player& owner, const box_entry& entry)
        : box{owner, entry, 3, 1} {
        const auto args = arguments_of(entry);
        if (args.size() > 0) m_low = double(args[0]);
        if (args.size() > 1) m_high = double(args[1]);
    }
    void receive(std::size_t inlet, const message& m) override {
        if (!numbers_only(m)) {
            fail("doesn't understand \"" + selector_of(m) + "\"");
            return;
        }
        if (inlet > 0) {
            (inlet == 1 ? m_low : m_high) = double(m[0]);
            return;
        }
        message clamped;
        for (const auto& a : m) {
            const double v = std::clamp(double(a), m_low, std::max(m_low, m_high));
            clamped.push_back(a.type() == c74::min::message_type::float_argument ? atom{v} : atom{long(v)});
        }
        out(0, clamped);
    }

private:
    double m_low = 0, m_high = 0;
};

} // namespace

std::unique_ptr<box> make_number_box(player& owner, const box_entry& entry) {
    if (entry.maxclass != "newobj") return nullptr;
    const auto name = entry.class_name();
    if (name == "i" || name == "int") return std::make_unique<integer>(owner, entry);
    if (name == "+" || name == "-") return std::make_unique<arithmetic>(owner, entry, name == "-");
    if (name == "clip") return std::make_unique<clip>(owner, entry);
    return nullptr;
}

} // namespace patch
