// Boxes that take no part in the messages, and the externals the caller plays.
#include "tests/patch/boxes.h"

namespace patch {
namespace {

// Comments, panels, the help header's scripts, tab subpatchers: nothing may reach them.
class inert final : public box {
public:
    inert(player& owner, const box_spec& spec)
        : box{owner, spec, spec.inlets, spec.outlets} {}
    void receive(std::size_t, const message& m) override { fail("takes no messages: " + text_of(m)); }
};

class external_box final : public box {
public:
    external_box(player& owner, const box_spec& spec, const external& e)
        : box{owner, spec, e.inlets, e.outlets}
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
bool header_script(const box_spec& spec) {
    const auto file = spec.json.value("filename", "");
    return file == "helpname.js" || file == "helpdetails.js";
}

} // namespace

std::unique_ptr<box> make_passive_box(player& owner, const box_spec& spec) {
    const auto& c = spec.maxclass;
    if (c == "comment" || c == "panel" || (c == "jsui" && header_script(spec)))
        return std::make_unique<inert>(owner, spec);
    if (c != "newobj") return nullptr;
    const auto name = spec.class_name();
    // A tab: its boxes are played where they are; it has no ports of its own.
    if (name == "p" && spec.inlets == 0 && spec.outlets == 0) return std::make_unique<inert>(owner, spec);
    if (const auto* e = owner.external_of(name)) return std::make_unique<external_box>(owner, spec, *e);
    return nullptr;
}

} // namespace patch
