#include "c74/object_base.h"

#include "c74/attribute.h"
#include "c74/message.h"
#include "c74/ports.h"

#include <exception>

namespace c74::min {
namespace {
thread_local const std::string* t_constructing = nullptr;
}

namespace detail {
void set_constructing(const std::string* name) {
    t_constructing = name;
}
} // namespace detail

object_base::object_base()
    : m_class_name{t_constructing ? *t_constructing : std::string{"object"}}
    , m_work{std::make_shared<std::recursive_mutex>()}
    , m_alive{std::make_shared<std::atomic<bool>>(true)} {}

object_base::~object_base() {
    m_alive->store(false);
}

std::size_t object_base::add(outlet_base* member) {
    m_outlets.push_back(member);
    return m_outlets.size() - 1;
}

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

void object_base::dispatch(const symbol& selector, const atoms& args) {
    auto& host = hosting::current();
    if (host.on_main_thread()) {
        dispatch_now(selector, args);
        return;
    }
    if (auto* attr = find_attribute(selector.str())) {
        attr->set_later(args);
        return;
    }
    host.defer([this, alive = m_alive, selector, args] {
        if (alive->load()) dispatch_now(selector, args);
    });
}

void object_base::dispatch_now(const symbol& selector, const atoms& args) {
    std::lock_guard lock{*m_work};
    try {
        if (auto* msg = find_message(selector.str()))
            (*msg)(args, 0);
        else if (auto* attr = find_attribute(selector.str()))
            attr->set(args);
        else
            cerr << "doesn't understand \"" << selector.str() << "\"" << endl;
    } catch (const std::exception& e) {
        // The object catches its own failures; this only keeps a slip from taking the host down.
        cerr << selector.str() << ": " << e.what() << endl;
    }
}

} // namespace c74::min
