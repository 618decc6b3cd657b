#pragma once
// attribute<int> pace {this, "pace", 10, description{"..."}, setter{MIN_FUNCTION {...}}};
// Set by a message of its own name or a box argument; the setter maps the incoming atoms and the
// kit stores the first atom it returns. Readable as its value.
#include "c74/object_base.h"

#include <optional>

namespace c74::min {

struct description {
    std::string text;
    description(const char* t)
        : text{t} {}
    description(std::string t)
        : text{std::move(t)} {}
};

struct setter {
    function action;
    setter(function f)
        : action{std::move(f)} {}
};

class attribute_base {
public:
    attribute_base(object_base* owner, std::string name)
        : m_owner{owner}
        , m_name{std::move(name)} {
        owner->add(this);
    }
    virtual ~attribute_base() = default;

    const std::string& name() const { return m_name; }
    const std::string& description() const { return m_description; }
    virtual const char* type_name() const = 0; // "int" or "bool"
    virtual atoms get_atoms() const = 0;

    // Runs the setter (if any) and stores the result; on the main thread, under the work lock.
    void set(const atoms& args);
    // From another thread: applied later on the main thread, the latest value winning.
    void set_later(const atoms& args);

protected:
    virtual void store(const atom& value) = 0;
    void apply(const c74::min::description& d) { m_description = d.text; }
    void apply(const setter& s) { m_setter = s.action; }

    object_base* m_owner;

private:
    std::string m_name;
    std::string m_description;
    function m_setter;
    std::mutex m_pending_mutex;
    atoms m_pending;
    bool m_pending_scheduled = false;
};

template <class T>
class attribute : public attribute_base {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, bool>, "the kit has int and bool attributes");

public:
    template <class... Properties>
    attribute(object_base* owner, std::string name, T default_value, Properties&&... properties)
        : attribute_base{owner, std::move(name)}
        , m_value{default_value} {
        (apply(std::forward<Properties>(properties)), ...);
    }

    T get() const { return m_value; }
    operator T() const { return m_value; }
    attribute& operator=(const atoms& args) {
        set(args);
        return *this;
    }

    const char* type_name() const override { return std::is_same_v<T, bool> ? "bool" : "int"; }
    atoms get_atoms() const override { return {atom(m_value)}; }

protected:
    void store(const atom& value) override {
        if constexpr (std::is_same_v<T, bool>)
            m_value = value.as_int() != 0;
        else
            m_value = static_cast<int>(value.as_int());
    }

private:
    T m_value;
};

} // namespace c74::min
