/*
 * Closes a loop between a patch player and a rig fixture: what the patch sends to its
 * korvane.norva box goes into the fixture's object, and what that object puts out re-enters the
 * patch through emit(). The constructor needs its order: the fixture takes the box's arguments,
 * the player takes the object's outlet count, and the outlet callback needs the player.
 */
#include "tests/patch/played_patch.h"

#include <stdexcept>

namespace patch::testing {

played_patch::played_patch(const std::string& path, sim::rig rig)
    : m_file{read_patcher_file(path)} {
    const box_entry* entry = nullptr;
    for (const auto& b : m_file.boxes)
        if (b.class_name() == "korvane.norva") {
            if (entry) throw std::runtime_error{path + ": more than one korvane.norva box"};
            entry = &b;
        }
    if (!entry) throw std::runtime_error{path + ": no korvane.norva box"};
    m_box = entry->id;
    m_rig = std::make_unique<support::rig_fixture>(std::move(rig), entry->arguments());

    external norva;
    norva.inlets = 1;
    // Taken from the live object, so a file that gives another count shows up among the player's
    // errors.
    norva.outlets = m_rig->obj().outlets().size();
    norva.receive = [this](const message& m) {
        m_reached.push_back(text_of(m));
        // "cur Intro" is sent as the selector cur with the one argument Intro; a message that
        // starts with a number keeps all its atoms as arguments.
        if (is_symbol(m[0]))
            m_rig->send(symbol{m[0]}, {m.begin() + 1, m.end()});
        else
            m_rig->send(symbol{selector_of(m)}, m);
    };
    norva.attribute = [this](const std::string& name) -> std::optional<atoms> {
        if (const auto* a = m_rig->obj().find_attribute(name)) return a->get_atoms();
        return std::nullopt;
    };
    m_player = std::make_unique<player>(
        m_file, std::map<std::string, external>{{"korvane.norva", norva}},
        [this](double ms, std::function<void()> event) { m_rig->rt().at(ms, std::move(event)); });
    m_rig->on_outlet([this](std::size_t n, const atoms& values) { m_player->emit(m_box, n, values); });
}

played_patch::~played_patch() {
    // Members are destroyed in reverse order, m_player before m_rig, so output from the fixture as
    // it goes down must no longer call the player.
    m_rig->on_outlet(nullptr);
}

void played_patch::clear() {
    m_reached.clear();
    m_rig->clear();
}

} // namespace patch::testing
