/*
 * Builds a playable patch from the file's entries and moves messages through it. The constructor
 * makes the boxes, ties the cords to them and sorts each outlet's targets into sending order,
 * noting what does not fit as error lines and going on. A message then travels from box::out
 * through deliver to the next box's receive, one call inside the other, so one branch ends before
 * the next target is served. The public actions (load, click, send, enter, emit) finish with
 * settle(), which runs the deferred tasks once no delivery is under way.
 */
#include "tests/patch/player.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace patch {

box::box(player& owner, const box_entry& entry, std::size_t inlets, std::size_t outlets)
    : m_player{owner}
    , m_entry{entry}
    , m_inlets{inlets}
    , m_outlets{outlets} {}

// The answer of a box class that does not override it: an error line, not an exception, so the
// patch plays on.
void box::click() {
    fail("can't be clicked");
}

void box::enter(const message& value) {
    fail("takes no value from the user: " + text_of(value));
}

void box::out(std::size_t outlet, const message& m) {
    // An empty message stops here, so receivers reached through out() can read m[0].
    if (m.empty()) return;
    m_player.deliver(*this, outlet, implied(m));
}

void box::fail(const std::string& what) const {
    // Reads as "obj-5 [t b b]: can't be clicked", with the maxclass in the brackets when the box
    // has no text.
    m_player.error(m_entry.id + " [" + (m_entry.text.empty() ? m_entry.maxclass : m_entry.text) +
                   "]: " + what);
}

player::player(const patcher_file& file, std::map<std::string, external> externals, scheduler schedule)
    : m_externals{std::move(externals)}
    , m_schedule{std::move(schedule)} {
    for (const auto& entry : file.boxes) {
        auto b = make_box(*this, entry);
        if (!b) {
            error(entry.id + ": " + entry.class_name() + ": No such object");
            // The box gets no entry in m_by_id, so each cord to or from it adds a "no such box"
            // error as well.
            continue;
        }
        // Max makes a box's ports from its text: a file that says otherwise loses the cords.
        if (b->inlets() != entry.inlets || b->outlets() != entry.outlets)
            b->fail("the file gives " + std::to_string(entry.inlets) + " inlets and " +
                    std::to_string(entry.outlets) + " outlets, the object has " +
                    std::to_string(b->inlets()) + " and " + std::to_string(b->outlets()));
        // The pointer stays good after the move below, as the box itself stays where it is on the
        // heap; m_cords relies on this too.
        m_by_id[entry.id] = b.get();
        m_boxes.push_back(std::move(b));
    }
    for (const auto& c : file.cords) {
        const auto from = m_by_id.find(c.from);
        const auto to = m_by_id.find(c.to);
        const std::string cord =
            c.from + ":" + std::to_string(c.outlet) + " -> " + c.to + ":" + std::to_string(c.inlet);
        if (from == m_by_id.end() || to == m_by_id.end())
            error("cord " + cord + ": no such box");
        else if (c.outlet >= from->second->outlets() || c.inlet >= to->second->inlets())
            error("cord " + cord + ": no such outlet or inlet");
        else
            m_cords[{from->second, c.outlet}].push_back({to->second, c.inlet});
    }
    // Collects the names the file can send to, from send boxes and from the receivers in message
    // boxes. A name in m_receivers that is not among them is deaf. Only listeners registered by
    // now are checked.
    std::set<std::string, std::less<>> sent;
    for (const auto& entry : file.boxes) {
        const auto name = entry.class_name();
        if (name == "s" || name == "send") sent.insert(entry.arguments());
        if (entry.maxclass == "message")
            for (const auto& a : expand(parse_content(entry.text), {}))
                sent.insert(a.receiver);
    }
    for (const auto& [name, receivers] : m_receivers)
        if (!sent.contains(name)) m_deaf.push_back(name);
    // A box at x 200 is served before one at x 100. Within one box inlet 1 comes before inlet 0,
    // so a value for the right inlet is in place before the left one acts. At equal x, y 300 comes
    // before y 100.
    for (auto& [from, list] : m_cords)
        std::stable_sort(list.begin(), list.end(), [](const target& a, const target& b) {
            const auto& ea = a.to->entry();
            const auto& eb = b.to->entry();
            if (ea.x != eb.x) return ea.x > eb.x;
            if (a.to == b.to) return a.inlet > b.inlet;
            return ea.y > eb.y;
        });
}

player::~player() = default;

void player::load() {
    for (const auto& b : m_boxes)
        b->load();
    // Tasks deferred by any box's load wait until all boxes have loaded.
    settle();
}

void player::click(const std::string& id) {
    get(id).click();
    settle();
}

// Goes straight to the inlet without a cord, so the checks that cords get in the constructor are
// made here.
void player::send(const std::string& id, std::size_t inlet, const message& m) {
    auto& b = get(id);
    if (inlet >= b.inlets())
        b.fail("has no inlet " + std::to_string(inlet));
    else if (m.empty())
        b.fail("an empty message");
    else
        b.receive(inlet, implied(m));
    settle();
}

void player::enter(const std::string& id, const message& value) {
    get(id).enter(value);
    settle();
}

void player::emit(const std::string& id, std::size_t outlet, const message& m) {
    get(id).out(outlet, m);
    // When an external answers while a delivery is running, settle() returns at once and the outer
    // action runs the deferred tasks later.
    settle();
}

std::string player::find(const std::string& patcher, const std::string& class_name,
                         const std::string& text) const {
    std::vector<std::string> found;
    for (const auto& b : m_boxes) {
        const auto& s = b->entry();
        if (s.patcher != patcher || s.class_name() != class_name) continue;
        // The text may be the whole text or just the arguments: "b b b" finds [t b b b]. An empty
        // text matches any box of the class.
        if (!text.empty() && s.text != text && s.arguments() != text) continue;
        found.push_back(s.id);
    }
    if (found.size() != 1)
        throw std::out_of_range{std::to_string(found.size()) + " boxes [" + class_name +
                                (text.empty() ? "" : " ") + text + "] in the patcher \"" + patcher + "\""};
    return found.front();
}

std::vector<std::string> player::ids_of_class(const std::string& class_name) const {
    std::vector<std::string> ids;
    for (const auto& b : m_boxes)
        if (b->entry().class_name() == class_name) ids.push_back(b->entry().id);
    return ids;
}

std::vector<std::string> player::wired_from(const std::string& id, std::size_t outlet) const {
    std::vector<std::string> ids;
    for (const auto& t : targets(get(id), outlet))
        ids.push_back(t.to->entry().id);
    return ids;
}

std::vector<std::string> player::wired_to(const std::string& id, std::size_t inlet) const {
    const auto& b = get(id);
    std::vector<std::string> ids;
    // m_cords is ordered by the address of the sending box, so with several senders the order of
    // the ids means nothing. A box wired in from two outlets is listed twice.
    for (const auto& [from, list] : m_cords)
        for (const auto& t : list)
            if (t.to == &b && t.inlet == inlet) ids.push_back(from.first->entry().id);
    return ids;
}

const box& player::at(const std::string& id) const {
    return get(id);
}

box& player::get(const std::string& id) const {
    const auto it = m_by_id.find(id);
    if (it == m_by_id.end()) throw std::out_of_range{"no box " + id};
    return *it->second;
}

void player::send_to(const std::string& name, const message& m) {
    // "max" is taken before the receivers are looked up, so a receive box of that name hears
    // nothing.
    if (name == "max") {
        m_to_max.push_back(text_of(m));
        return;
    }
    const auto it = m_receivers.find(name);
    if (it == m_receivers.end()) {
        m_unheard.push_back(name + ": " + text_of(m));
        return;
    }
    // Each receiver sends the message on from its own outlet 0, in the order of registration, and
    // one branch ends before the next begins.
    for (auto* r : it->second)
        r->out(0, m);
}

void player::listen(const std::string& name, box* receiver) {
    m_receivers[name].push_back(receiver);
}

const external* player::external_of(const std::string& class_name) const {
    const auto it = m_externals.find(class_name);
    return it == m_externals.end() ? nullptr : &it->second;
}

const std::vector<player::target>& player::targets(const box& from, std::size_t outlet) const {
    // Static, so that the reference returned for an unwired outlet stays valid.
    static const std::vector<target> none;
    const auto it = m_cords.find({&from, outlet});
    return it == m_cords.end() ? none : it->second;
}

void player::deliver(const box& from, std::size_t outlet, const message& m) {
    // Max stops a message that loops back on itself with a stack overflow.
    if (m_depth >= 500) {
        // Only this delivery is dropped: the calls above it return as usual and go on with their
        // remaining targets.
        from.fail("stack overflow");
        return;
    }
    ++m_depth;
    for (const auto& t : targets(from, outlet))
        t.to->receive(t.inlet, m);
    // Back at 0 the message has gone all its way, which is what settle() waits for.
    --m_depth;
}

void player::settle() {
    // Deferred messages wait until the one under way has gone all its way.
    if (m_depth > 0) return;
    while (!m_deferred.empty()) {
        // Moved out and erased before it runs, because a task may defer another and so change the
        // vector. Tasks added that way run in this same loop, after those already waiting.
        auto task = std::move(m_deferred.front());
        m_deferred.erase(m_deferred.begin());
        task();
    }
}

} // namespace patch
