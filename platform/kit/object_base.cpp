/*
 * Keeps an object's registry and routes incoming messages through it. Members add themselves to
 * ordered lists, and messages and attributes also to an index by name, which dispatch() searches
 * to turn a selector into a call.
 */
#include "c74/object_base.h"

#include "access.h"
#include "c74/attribute.h"
#include "c74/message.h"
#include "c74/ports.h"
#include "kit/hosting.h"

namespace c74::min {
namespace {
thread_local const std::string* t_constructing = nullptr;
}

namespace detail {
void set_constructing(const std::string* name) {
    t_constructing = name;
}
} // namespace detail

// The name comes through the thread-local pointer, so set_constructing() must run first on the
// same thread; with none set the name is "object".
object_base::object_base()
    : m_class_name{t_constructing ? *t_constructing : std::string{"object"}}
    , m_alive{std::make_shared<std::atomic<bool>>(true)} {}

object_base::~object_base() {
    m_alive->store(false);
}

std::size_t object_base::add(outlet_base* member) {
    m_outlets.push_back(member);
    return m_outlets.size() - 1;
}

// emplace keeps the first entry, so a second message of the same name is listed but not found by
// name.
void object_base::add(message_base* member) {
    m_messages.push_back(member);
    m_message_index.emplace(member->name(), member);
}

void object_base::add(attribute_base* member) {
    m_attributes.push_back(member);
    m_attribute_index.emplace(member->name(), member);
}

message_base* object_base::find_message(const std::string& name) const {
    const auto it = m_message_index.find(name);
    return it == m_message_index.end() ? nullptr : it->second;
}

attribute_base* object_base::find_attribute(const std::string& name) const {
    const auto it = m_attribute_index.find(name);
    return it == m_attribute_index.end() ? nullptr : it->second;
}

// A message wins over an attribute of the same name.
void hosting::dispatch(object_base& object, const symbol& selector, const atoms& args) {
    if (auto* msg = object.find_message(selector.str()))
        (*msg)(args);
    else if (auto* attr = object.find_attribute(selector.str()))
        attr->set(args);
    else // Max's own line, not the object's: no format is read into it
        current().console(object, line_kind::error, "doesn't understand \"" + selector.str() + "\"");
}

} // namespace c74::min
