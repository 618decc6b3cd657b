#pragma once
// Plays a Max patcher as Max does: each box behaves as its Max object, a message travels depth
// first, and an outlet wired to several inlets sends to them right to left (by the destination
// box's left edge, then its inlet, then bottom to top). Boxes of a class the player does not know,
// cords to ports a box does not have and messages a box does not understand are errors, collected
// as Max's console would show them.
//
// An external (korvane.norva) is bound by the caller: what reaches its inlet goes to the binding,
// and the caller hands back what comes out of its outlets through emit().
#include "tests/patch/max_message.h"
#include "tests/patch/patcher_file.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace patch {

class player;

class box {
public:
    box(player& owner, const box_entry& entry, std::size_t inlets, std::size_t outlets);
    virtual ~box() = default;
    box(const box&) = delete;
    box& operator=(const box&) = delete;

    const box_entry& entry() const { return m_entry; }
    std::size_t inlets() const { return m_inlets; }
    std::size_t outlets() const { return m_outlets; }

    virtual void receive(std::size_t inlet, const message& m) = 0;
    // A click in a locked patcher.
    virtual void click();
    // A value typed into a number box, an item chosen in a umenu, a value set in an attrui.
    virtual void enter(const message& value);
    // At load, when loadbang fires.
    virtual void load() {}
    // What the box shows: a message box its content, a number its value.
    virtual std::string shown() const { return {}; }

    void out(std::size_t outlet, const message& m);
    // "print: doesn't understand \"foo\"": the line Max would post.
    void fail(const std::string& what) const;
    player& owner() const { return m_player; }

private:
    player& m_player;
    box_entry m_entry;
    std::size_t m_inlets, m_outlets;
};

// What the caller provides for an external's box.
struct external {
    std::size_t inlets = 1, outlets = 0;
    std::function<void(const message&)> receive;
    // Its attribute's value, or nothing for an attribute it does not have (for attrui).
    std::function<std::optional<atoms>(const std::string& name)> attribute;
};

class player {
public:
    using scheduler = std::function<void(double delay_ms, std::function<void()> event)>;
    // externals: by class name; schedule: where delay runs its time (a box that needs it fails
    // without one).
    player(const patcher_file& file, std::map<std::string, external> externals, scheduler schedule = {});
    ~player();
    player(const player&) = delete;
    player& operator=(const player&) = delete;

    // Fires loadbang and loadmess, in the order of the file (a subpatcher's where its box is).
    void load();

    // The user's hand, each followed by what deferlow put off.
    void click(const std::string& id);
    void send(const std::string& id, std::size_t inlet, const message& m);
    // Types a value into a number box, chooses a umenu item, sets an attrui's value.
    void enter(const std::string& id, const message& value);
    // An external's outlet sending.
    void emit(const std::string& id, std::size_t outlet, const message& m);

    // Box ids: the one box of that class (and, for newobj, message and comment, with that text) in
    // that subpatcher ("" the top one); throws std::out_of_range unless exactly one matches.
    std::string find(const std::string& patcher, const std::string& class_name,
                     const std::string& text = {}) const;
    std::vector<std::string> ids_of_class(const std::string& class_name) const;
    // The boxes an outlet is wired to, in the order it sends to them: "the box under route connected".
    std::vector<std::string> wired_from(const std::string& id, std::size_t outlet) const;
    // The boxes wired into an inlet: a message box the patch fills through its right inlet.
    std::vector<std::string> wired_to(const std::string& id, std::size_t inlet) const;
    const box& at(const std::string& id) const;
    std::string shown(const std::string& id) const { return at(id).shown(); }

    // What went wrong, as Max's console would show it; print boxes' lines; messages sent to a name
    // nothing receives (typos in s, r and semicolons), and those sent to Max itself ("; max …", and
    // pcontrol's "help NAME").
    const std::vector<std::string>& errors() const { return m_errors; }
    const std::vector<std::string>& printed() const { return m_printed; }
    const std::vector<std::string>& unheard() const { return m_unheard; }
    const std::vector<std::string>& to_max() const { return m_to_max; }
    // Names an [r] listens to that no [s] and no message box of the file sends to.
    const std::vector<std::string>& deaf() const { return m_deaf; }

    // ---- for the boxes
    void error(const std::string& line) { m_errors.push_back(line); }
    void print(const std::string& line) { m_printed.push_back(line); }
    void send_to(const std::string& name, const message& m);
    void listen(const std::string& name, box* receiver);
    void defer(std::function<void()> task) { m_deferred.push_back(std::move(task)); }
    const scheduler& schedule() const { return m_schedule; }
    const external* external_of(const std::string& class_name) const;
    // The inlets an outlet is wired to, in the order they are sent to.
    struct target {
        box* to;
        std::size_t inlet;
    };
    const std::vector<target>& targets(const box& from, std::size_t outlet) const;
    void deliver(const box& from, std::size_t outlet, const message& m);

private:
    box& get(const std::string& id) const;
    void settle();

    std::vector<std::unique_ptr<box>> m_boxes;
    std::map<std::string, box*, std::less<>> m_by_id;
    std::map<std::pair<const box*, std::size_t>, std::vector<target>> m_cords;
    std::map<std::string, std::vector<box*>, std::less<>> m_receivers;
    std::map<std::string, external> m_externals;
    scheduler m_schedule;
    std::vector<std::function<void()>> m_deferred;
    std::vector<std::string> m_errors, m_printed, m_unheard, m_to_max, m_deaf;
    int m_depth = 0;
};

// The box of a class the player knows, or nothing.
std::unique_ptr<box> make_box(player& owner, const box_entry& entry);

} // namespace patch
