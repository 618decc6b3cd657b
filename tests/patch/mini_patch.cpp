/*
 * Builds a patcher file as JSON from chained calls. Each box added gets an id and the port counts
 * that a throwaway player finds for it. Cords and prints look boxes up by name, so a box must be
 * added before it is named there.
 */
#include "tests/patch/mini_patch.h"

namespace patch::testing {

namespace {

// The ports the player gives the box, as Max would write them into the file.
std::pair<std::size_t, std::size_t> ports_of(const nlohmann::json& box) {
    nlohmann::json file{
        {"patcher",
         {{"boxes", nlohmann::json::array({{{"box", box}}})}, {"lines", nlohmann::json::array()}}}};
    player probe{read_patcher(file), {{"ext", external{1, 0, {}, {}}}}};
    const auto& b = probe.at(box["id"].get<std::string>());
    return {b.inlets(), b.outlets()};
}

} // namespace

mini_patch& mini_patch::add(const std::string& name, const std::string& maxclass, const std::string& text,
                            double x, double y, nlohmann::json extra) {
    // Names must be distinct: the id counts the names so far, "obj-1" being the first.
    const std::string id = "obj-" + std::to_string(m_ids.size() + 1);
    nlohmann::json b = std::move(extra);
    b["id"] = id;
    b["maxclass"] = maxclass;
    b[maxclass == "attrui" ? "attr" : "text"] = text;
    b["patching_rect"] = {x, y, 50.0, 22.0};
    // Zeros until ports_of answers; an inert box takes its counts from the entry and so keeps
    // them.
    b["numinlets"] = 0;
    b["numoutlets"] = 0;
    const auto [inlets, outlets] = ports_of(b);
    b["numinlets"] = inlets;
    b["numoutlets"] = outlets;
    m_boxes.push_back({{"box", b}});
    m_ids[name] = id;
    m_outlets[name] = outlets;
    return *this;
}

mini_patch& mini_patch::cord(const std::string& from, std::size_t outlet, const std::string& to,
                             std::size_t inlet) {
    m_lines.push_back({{"patchline", {{"source", {id(from), outlet}}, {"destination", {id(to), inlet}}}}});
    return *this;
}

mini_patch& mini_patch::print_outlets(const std::string& name) {
    for (std::size_t i = 0; i < m_outlets.at(name); ++i) {
        const auto p = name + "_o" + std::to_string(i);
        // Outlet 1 of "box" gets the print "box_o1", whose lines start "o1:".
        obj(p, "print o" + std::to_string(i), 100.0 * static_cast<double>(i), 400).cord(name, i, p);
    }
    return *this;
}

patcher_file mini_patch::file() const {
    return read_patcher({{"patcher", {{"boxes", m_boxes}, {"lines", m_lines}}}});
}

} // namespace patch::testing
