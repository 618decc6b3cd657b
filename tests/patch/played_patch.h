#pragma once
// A shipped patcher played around a real korvane.norva box on the virtual clock with a simulated
// rig: the player drives the patch, the box is the fixture's, and every message that reaches the
// box is recorded in order.
//
//   played_patch p{NORVA_SETLIST_PATCH, sim::default_rig()};
//   p.play().load();
//   p.play().click(p.play().find("", "message", "sendNorvaMessage l 4 BARS"));
//   EXPECT_THAT(p.reached(), ElementsAre("bang", ..., "sendNorvaMessage l 4 BARS"));
#include "tests/patch/player.h"
#include "tests/support/fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace patch::testing {

class played_patch {
public:
    // The patch must hold exactly one korvane.norva box; its box text gives the box's arguments.
    played_patch(const std::string& path, sim::rig rig);
    ~played_patch();

    player& play() { return *m_player; }
    support::rig_fixture& rig() { return *m_rig; }
    const sim::system& sim() const { return m_rig->sim(); }
    std::string box_id() const { return m_box; }

    // What reached the box's inlet, in order: "cur \"Blue Train\"", "bang".
    const std::vector<std::string>& reached() const { return m_reached; }
    // Forget what reached the box, and the fixture's records.
    void clear();
    // Moves the virtual clock: the box's timers, the devices' answers, the patch's delays.
    void advance(double ms) { m_rig->advance(ms); }

private:
    patcher_file m_file;
    std::string m_box;
    std::unique_ptr<support::rig_fixture> m_rig;
    std::unique_ptr<player> m_player;
    std::vector<std::string> m_reached;
};

} // namespace patch::testing
