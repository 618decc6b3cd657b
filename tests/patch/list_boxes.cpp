// The objects that take lists apart and put messages together.
#include "tests/patch/boxes.h"

namespace patch {
namespace {

// A message as the list of its atoms, the selector of an anything included; "symbol x" is x.
message elements(const message& m) {
    if (m.size() == 2 && is_symbol(m[0]) && std::string(m[0]) == "symbol") return {m[1]};
    return m;
}

class zl_len final : public box {
public:
    zl_len(player& owner, const box_entry& entry)
        : box{owner, entry, 2, 2} {}
    void receive(std::size_t inlet, const message& m) override {
        if (inlet == 1) return;
        if (is_bang(m))
            fail("bang: no list to count");
        else
            out(0, {atom{static_cast<long>(elements(m).size())}});
    }
};

// The element at the index (from 0) that the left inlet gets, of the list the right inlet holds;
// an index outside the list goes out of the right outlet and nothing out of the left.
class zl_lookup final : public box {
public:
    zl_lookup(player& owner, const box_entry& entry)
        : box{owner, entry, 2, 2} {}
    void receive(std::size_t inlet, const message& m) override {
        if (inlet == 1) {
            m_list = elements(m);
            return;
        }
        if (m.size() != 1 || is_symbol(m[0])) {
            fail("index not a number: " + text_of(m));
            return;
        }
        const long index = m[0];
        if (index < 0 || index >= static_cast<long>(m_list.size()))
            out(1, {atom{index}});
        else
            out(0, {m_list[static_cast<std::size_t>(index)]});
    }

private:
    message m_list;
};

// The first N elements out of the left outlet, the rest (if any) out of the right, right first.
class zl_slice final : public box {
public:
    zl_slice(player& owner, const box_entry& entry, std::size_t n)
        : box{owner, entry, 2, 2}
        , m_n{n} {}
    void receive(std::size_t inlet, const message& m) override {
        if (inlet == 1) {
            m_n = static_cast<std::size_t>(long(m[0]));
            return;
        }
        const auto list = elements(m);
        if (list.size() > m_n) out(1, {list.begin() + static_cast<long>(m_n), list.end()});
        out(0, {list.begin(), list.begin() + static_cast<long>(std::min(m_n, list.size()))});
    }

private:
    std::size_t m_n;
};

// prepend and append: their words before or after any message; "set …" changes the words.
class affix final : public box {
public:
    affix(player& owner, const box_entry& entry, bool before)
        : box{owner, entry, 1, 1}
        , m_words{arguments_of(entry)}
        , m_before{before} {}
    void receive(std::size_t, const message& m) override {
        if (selector_of(m) == "set") {
            m_words.assign(m.begin() + 1, m.end());
            return;
        }
        const auto body = elements(m);
        message result = m_before ? m_words : body;
        const auto& tail = m_before ? body : m_words;
        result.insert(result.end(), tail.begin(), tail.end());
        out(0, result);
    }

private:
    message m_words;
    bool m_before;
};

} // namespace

std::unique_ptr<box> make_list_box(player& owner, const box_entry& entry) {
    if (entry.maxclass != "newobj") return nullptr;
    const auto name = entry.class_name();
    const auto args = arguments_of(entry);
    if (name == "prepend" || name == "append")
        return std::make_unique<affix>(owner, entry, name == "prepend");
    if (name != "zl" || args.empty()) return nullptr;
    const std::string mode = args[0];
    if (mode == "len") return std::make_unique<zl_len>(owner, entry);
    if (mode == "lookup") return std::make_unique<zl_lookup>(owner, entry);
    if (mode == "slice") return std::make_unique<zl_slice>(owner, entry, args.size() > 1 ? long(args[1]) : 0);
    return nullptr;
}

} // namespace patch
