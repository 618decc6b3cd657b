// Boxes that take no part in the messages, and the externals the caller plays.
#include "tests/patch/boxes.h"

namespace patch {
namespace {

// Comments, panels, the help header's scripts, tab subpatchers: nothing may reach them.
class inert final : public box {
public:
    inert(player& owner, const box_entry& entry)
        : box{owner, entry, entry.inlets, entry.outlets} {}
    void receive(std::size_t, const message& m) override { fail("takes no messages: " + text_of(m)); }
};

class external_box final : public box {
public:
    external_box(player& owner, const box_entry& entry, const external& e)
        : box{owner, entry, e.inlets, e.outlets}
        , m_external{e} {}
    void receive(std::size_t inlet, const message& m) override {
        if (inlet == 0)
            m_external.receive(m);
        else
            fail("inlet " + std::to_string(inlet) + " is not played");
    }

private:
    const external& m_external;
};

// The scripts that draw a help patch's header, as Max ships them.
bool header_script(const box_entry& entry) {
    const auto file = entry.json.value("filename", "");
    return file == "helpname.js" || file == "helpdetails.js";
}

} // namespace

std::unique_ptr<box> make_passive_box(player& owner, const box_entry& entry) {
    const auto& c = entry.maxclass;
    if (c == "comment" || c == "panel" || (c == "jsui" && header_script(entry)))
        return std::make_unique<inert>(owner, entry);
    if (c != "newobj") return nullptr;
    const auto name = entry.class_name();
    // A tab: its boxes are played where they are; it has no ports of its own.
    if (name == "p" && entry.inlets == 0 && entry.outlets == 0) return std::make_unique<inert>(owner, entry);
    if (const auto* e = owner.external_of(name)) return std::make_unique<external_box>(owner, entry, *e);
    return nullptr;
}

} // namespace patch
