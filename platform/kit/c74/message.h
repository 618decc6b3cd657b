#pragma once
// message<> bang {this, "bang", "description", MIN_FUNCTION { ...; return {}; }};
#include "c74/object_base.h"

namespace c74::min {

class message_base {
public:
    message_base(object_base* owner, std::string name, std::string description, function action)
        : m_name{std::move(name)}
        , m_description{std::move(description)}
        , m_action{std::move(action)} {
        owner->add(this);
    }
    const std::string& name() const { return m_name; }
    const std::string& description() const { return m_description; }

    // Runs the handler directly, on the calling thread (an alias calls its target this way).
    atoms operator()(const atoms& args = {}, const int inlet = 0) const { return m_action(args, inlet); }

private:
    std::string m_name;
    std::string m_description;
    function m_action;
};

template <threadsafe = threadsafe::no>
class message : public message_base {
public:
    using message_base::message_base;
};

} // namespace c74::min
