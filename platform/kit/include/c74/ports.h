#pragma once
// Inlets and outlets, each with the description the host shows as hover help.
#include "c74/kit_export.h"
#include "c74/object_base.h"

#include <utility>

namespace c74::min {

class NORVA_KIT_API inlet_base {
public:
    inlet_base(object_base* owner, std::string description)
        : m_description{std::move(description)} {
        owner->add(this);
    }
    const std::string& description() const { return m_description; }

private:
    std::string m_description;
};

template <placeholder = placeholder::none>
class inlet : public inlet_base {
public:
    using inlet_base::inlet_base;
};

class NORVA_KIT_API outlet_base {
public:
    outlet_base(object_base* owner, std::string description);
    const std::string& description() const { return m_description; }
    std::size_t index() const { return m_index; }

    // A list of atoms; a first atom that is a symbol is the selector. Runs on the caller's thread.
    // An empty list sends nothing, as in Min.
    void send(const atoms& values) const;

private:
    object_base* m_owner;
    std::string m_description;
    std::size_t m_index;
};

// Min's thread check and action for outlets; the kit sends on the caller's thread whatever they
// say, as Min does with its release-build default (thread_check::none).
enum class thread_check { main, scheduler, any, none };
enum class thread_action { assert, fifo, first, last };

template <thread_check = thread_check::none, thread_action = thread_action::assert>
class outlet : public outlet_base {
public:
    using outlet_base::outlet_base;
    using outlet_base::send;

    template <class First, class... Rest>
    requires(!std::is_same_v<std::decay_t<First>, atoms>) void send(First&& first, Rest&&... rest) const {
        outlet_base::send(atoms{atom(std::forward<First>(first)), atom(std::forward<Rest>(rest))...});
    }
};

} // namespace c74::min
