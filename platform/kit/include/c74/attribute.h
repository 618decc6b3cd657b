#pragma once
// attribute<int> pace {this, "pace", 10, description{"..."}, setter{MIN_FUNCTION {...}}};
// Set by a message of its own name or a box argument. As in Min: the attribute is set to its
// default as it is constructed, setter and all; the setter (called with inlet -1) maps the incoming
// atoms and the first atom it returns is stored, after the setter has returned; off the main
// thread an attribute that is not thread-safe defers the change there, the latest value winning.
// Readable as its value.
#include "c74/kit_export.h"
#include "c74/object_base.h"

#include <atomic>
#include <mutex>

namespace c74::min {

struct description {
    std::string text;
    description(const char* t)
        : text{t} {}
    description(std::string t)
        : text{std::move(t)} {}
};

using setter = function;

class NORVA_KIT_API attribute_base {
public:
    attribute_base(object_base* owner, std::string name, threadsafe threadsafety)
        : m_owner{owner}
        , m_name{std::move(name)}
        , m_threadsafety{threadsafety} {
        owner->add(this);
    }
    virtual ~attribute_base() = default;

    const std::string& name() const { return m_name; }
    const std::string& description() const { return m_description; }
    virtual const char* type_name() const = 0; // "int" or "bool"
    virtual atoms get_atoms() const = 0;

    void set(const atoms& args);

protected:
    virtual void store(const atom& value) = 0;
    void apply(const c74::min::description& d) { m_description = d.text; }
    void apply(const setter& s) { m_setter = s; }

    object_base* m_owner;

private:
    friend struct detail::access;
    void set_now(const atoms& args);
    void set_later(const atoms& args);

    std::string m_name;
    std::string m_description;
    threadsafe m_threadsafety;
    function m_setter;
    std::mutex m_pending_mutex;
    atoms m_pending;
    bool m_pending_scheduled = false;
};

template <class T, threadsafe threadsafety = threadsafe::undefined>
class attribute : public attribute_base {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, bool>, "the kit has int and bool attributes");

public:
    template <class... Properties>
    attribute(object_base* owner, std::string name, T default_value, Properties&&... properties)
        : attribute_base{owner, std::move(name), threadsafety}
        , m_value{default_value} {
        (apply(std::forward<Properties>(properties)), ...);
        set({atom(default_value)});
    }

    T get() const { return load(); }
    operator T() const { return load(); }
    attribute& operator=(const atoms& args) {
        set(args);
        return *this;
    }

    const char* type_name() const override { return std::is_same_v<T, bool> ? "bool" : "int"; }
    atoms get_atoms() const override { return {atom(load())}; }

protected:
    // Min stores the value on the main thread with no lock of the object's, while a tick on the
    // scheduler thread may read it. For an int or a bool that is one machine word, read whole as
    // the old or the new value; relaxed atomics say so to the thread sanitizer.
    void store(const atom& value) override {
        const T v = std::is_same_v<T, bool> ? T(static_cast<bool>(value)) : T(static_cast<int>(value));
        m_value.store(v, std::memory_order_relaxed);
    }

private:
    T load() const { return m_value.load(std::memory_order_relaxed); }
    std::atomic<T> m_value;
};

} // namespace c74::min
