#pragma once
// The base of every object: it keeps the members that register themselves (top to bottom, as they
// are constructed) and its console streams. As in Min, it does not serialise the object's work:
// handlers and setters run on the main thread, timer ticks on the scheduler thread, at the same
// time; an object that shares state between them locks it itself.
#include "c74/kit_export.h"
#include "c74/logger.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace c74::min {

class inlet_base;
class outlet_base;
class attribute_base;
class message_base;
class timer_base;
class queue_base;

namespace detail {
struct access; // the kit's own way into an object, for the host side
}

enum class threadsafe { undefined, no, yes };
enum class placeholder { none };

// What Max hands a message action, a setter, a tick or a queue run: the arguments and the inlet
// (-1 when no inlet is involved, as for ticks, queue runs and setters).
using function = std::function<atoms(const atoms& args, const int inlet)>;

class NORVA_KIT_API object_base {
public:
    object_base();
    virtual ~object_base();
    object_base(const object_base&) = delete;
    object_base& operator=(const object_base&) = delete;

    // The external's name, for example "korvane.norva".
    const std::string& class_name() const { return m_class_name; }

    // Whether the class declared itself thread-safe (then nothing is deferred to the main thread).
    virtual bool is_assumed_threadsafe() const = 0;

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
    void add(timer_base* member) { m_timers.push_back(member); }
    void add(queue_base* member) { m_queues.push_back(member); }

protected:
    logger cout{this, logger::type::message};
    logger cwarn{this, logger::type::warning};
    logger cerr{this, logger::type::error};

private:
    friend struct detail::access;

    std::string m_class_name;
    // Tells work deferred to the main thread whether the object still exists.
    std::shared_ptr<std::atomic<bool>> m_alive;
    std::vector<inlet_base*> m_inlets;
    std::vector<outlet_base*> m_outlets;
    std::vector<message_base*> m_messages;
    std::vector<attribute_base*> m_attributes;
    std::vector<timer_base*> m_timers;
    std::vector<queue_base*> m_queues;
    std::map<std::string, message_base*, std::less<>> m_message_index;
    std::map<std::string, attribute_base*, std::less<>> m_attribute_index;
};

// class norva : public object<norva> { ... };
// As in Min, a class is not thread-safe unless it says so.
template <class T, threadsafe threadsafety = threadsafe::no>
class object : public object_base {
public:
    bool is_assumed_threadsafe() const override { return threadsafety == threadsafe::yes; }
};

} // namespace c74::min

#define MIN_FUNCTION                                                                                         \
    [this]([[maybe_unused]] const c74::min::atoms& args, [[maybe_unused]] const int inlet) -> c74::min::atoms
