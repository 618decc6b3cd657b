#pragma once
// message<> bang {this, "bang", "description", MIN_FUNCTION { ...; return {}; }};
// As in Min, a call off the main thread is deferred there (in arrival order) unless the message,
// or for threadsafe::undefined its class, is declared thread-safe.
#include "c74/kit_export.h"
#include "c74/object_base.h"

namespace c74::min {

class NORVA_KIT_API message_base {
public:
    message_base(object_base* owner, std::string name, std::string description, function action,
                 threadsafe threadsafety)
        : m_owner{owner}
        , m_name{std::move(name)}
        , m_description{std::move(description)}
        , m_action{std::move(action)}
        , m_threadsafety{threadsafety} {
        owner->add(this);
    }
    virtual ~message_base() = default;
    const std::string& name() const { return m_name; }
    const std::string& description() const { return m_description; }

    // Runs the action, or defers it to the main thread (then returns nothing). Inlet -1 means the
    // object's only inlet, 0.
    atoms operator()(const atoms& args = {}, const int inlet = -1);

private:
    object_base* m_owner;
    std::string m_name;
    std::string m_description;
    function m_action;
    threadsafe m_threadsafety;
};

template <threadsafe threadsafety = threadsafe::undefined>
class message : public message_base {
public:
    message(object_base* owner, std::string name, std::string description, function action)
        : message_base{owner, std::move(name), std::move(description), std::move(action), threadsafety} {}
};

} // namespace c74::min
