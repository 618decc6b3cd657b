#pragma once
// The base of every object: it keeps the members that register themselves (top to bottom, as they
// are constructed), dispatches messages and attribute changes, and serialises all of the object's
// work with one recursive lock, since our objects are not thread-safe.
#include "c74/logger.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace c74::min {

class inlet_base;
class outlet_base;
class attribute_base;
class message_base;

class object_base {
public:
    object_base();
    virtual ~object_base();
    object_base(const object_base&) = delete;
    object_base& operator=(const object_base&) = delete;

    // The external's name, for example "korvane.norva".
    const std::string& class_name() const { return m_class_name; }

    // A message or attribute change from the host, from any thread. Off the main thread it is
    // deferred there: messages in arrival order, attributes with the latest value winning.
    void dispatch(const symbol& selector, const atoms& args);

    // The one lock around every handler, setter, tick and queue run of this object. It is shared
    // with the object's timers and queue, so that a tick that starts as the object goes can still
    // take it safely and find that it has nothing to do.
    std::recursive_mutex& work_mutex() const { return *m_work; }
    std::shared_ptr<std::recursive_mutex> shared_work_mutex() const { return m_work; }

    const std::vector<inlet_base*>& inlets() const { return m_inlets; }
    const std::vector<outlet_base*>& outlets() const { return m_outlets; }
    const std::vector<message_base*>& messages() const { return m_messages; }
    const std::vector<attribute_base*>& attributes() const { return m_attributes; }
    message_base* find_message(const std::string& name) const;
    attribute_base* find_attribute(const std::string& name) const;

    // Registration, called by the members' constructors.
    void add(inlet_base* member) { m_inlets.push_back(member); }
    std::size_t add(outlet_base* member);
    void add(message_base* member);
    void add(attribute_base* member);

    // Shared flag that tells deferred work whether the object still exists.
    std::shared_ptr<std::atomic<bool>> alive_token() const { return m_alive; }

    logger cout{this, line_kind::post};
    logger cwarn{this, line_kind::warning};
    logger cerr{this, line_kind::error};

private:
    void dispatch_now(const symbol& selector, const atoms& args);

    std::string m_class_name;
    std::shared_ptr<std::recursive_mutex> m_work;
    std::shared_ptr<std::atomic<bool>> m_alive;
    std::vector<inlet_base*> m_inlets;
    std::vector<outlet_base*> m_outlets;
    std::vector<message_base*> m_messages;
    std::vector<attribute_base*> m_attributes;
    std::map<std::string, message_base*, std::less<>> m_message_index;
    std::map<std::string, attribute_base*, std::less<>> m_attribute_index;
};

enum class threadsafe { no, yes };

// class norva : public object<norva> { ... };
template <class T, threadsafe threadsafety = threadsafe::no>
class object : public object_base {
public:
    static constexpr bool is_threadsafe = threadsafety == threadsafe::yes;
};

using function = std::function<atoms(const atoms& args, const int inlet)>;

} // namespace c74::min

#define MIN_FUNCTION                                                                                         \
    [this]([[maybe_unused]] const c74::min::atoms& args, [[maybe_unused]] const int inlet) -> c74::min::atoms
