// The patcher file as Max 8 writes it: the same keys, so that Max opens it as one of its own.
#include "patch_description.h"

#include <algorithm>

namespace patchgen {

namespace {

using json = nlohmann::ordered_json;

json rect(double x, double y, double w, double h) {
    return json::array({x, y, w, h});
}

// ordered_json keeps keys in the order they are first assigned, so the order of these lines is the
// order in the file. The box's text goes under a key that depends on its class: filename for a
// jsui, attr for an attrui, text for the text boxes.
json box_json(const box& b) {
    json j;
    const bool jsui = b.maxclass == "jsui";
    if (jsui) {
        j["border"] = 0;
        j["filename"] = b.text;
    }
    // 12 is the default_fontsize that patcher_json writes, so only another size needs saying;
    // change both together.
    if (b.fontsize != 12) j["fontsize"] = b.fontsize;
    j["id"] = b.id;
    if (jsui) {
        j["ignoreclick"] = 1;
        j["jsarguments"] = b.jsarguments;
    }
    if (b.maxclass == "attrui") j["attr"] = b.text;
    if (b.linecount > 1) j["linecount"] = b.linecount;
    j["maxclass"] = b.maxclass;
    j["numinlets"] = b.inlets;
    j["numoutlets"] = b.outlettypes.size();
    j["outlettype"] = b.outlettypes;
    if (jsui || b.maxclass == "number" || b.maxclass == "toggle" || b.maxclass == "umenu" ||
        b.maxclass == "button" || b.maxclass == "attrui")
        j["parameter_enable"] = 0;
    j["patching_rect"] = rect(b.x, b.y, b.width, b.height);
    if (b.maxclass == "newobj" || b.maxclass == "message" || b.maxclass == "comment") j["text"] = b.text;
    if (b.subpatcher) {
        // A tab named basic gets basic_tab; the tab named ? gets q_tab.
        j["varname"] = (b.subpatcher->name == "?" ? std::string{"q"} : b.subpatcher->name) + "_tab";
        j["saved_object_attributes"] = {
            {"description", ""}, {"digest", ""}, {"globalpatchername", ""}, {"tags", ""}};
    }
    return j;
}

// The lowest bottom edge plus 20; a patcher without boxes gives 20.
double content_height(const patcher& p) {
    double bottom = 0;
    for (const auto& b : p.boxes)
        bottom = std::max(bottom, b.y + b.height);
    return bottom + 20;
}

json patcher_json(const patcher& p, json rect_value, bool tab) {
    json j;
    j["fileversion"] = 1;
    j["appversion"] = {{"major", 8}, {"minor", 5}, {"revision", 0}, {"architecture", "x64"}, {"modernui", 1}};
    j["classnamespace"] = "box";
    j["rect"] = std::move(rect_value);
    j["bglocked"] = 0;
    j["openinpresentation"] = 0;
    j["default_fontsize"] = 12.0;
    j["default_fontface"] = 0;
    // text_width measures with Arial's advances, so another font here would no longer fit the box
    // sizes.
    j["default_fontname"] = "Arial";
    j["gridonopen"] = 1;
    j["gridsize"] = {15.0, 15.0};
    j["gridsnaponopen"] = 1;
    j["objectsnaponopen"] = 1;
    j["statusbarvisible"] = 2;
    j["toolbarvisible"] = 1;
    j["lefttoolbarpinned"] = 0;
    j["toptoolbarpinned"] = 0;
    j["righttoolbarpinned"] = 0;
    j["bottomtoolbarpinned"] = 0;
    j["toolbars_unpinned_last_save"] = 0;
    j["tallnewobj"] = 0;
    j["boxanimatetime"] = 200;
    j["enablehscroll"] = 1;
    j["enablevscroll"] = 1;
    j["devicewidth"] = 0.0;
    j["description"] = "";
    j["digest"] = "";
    j["tags"] = "";
    j["style"] = "";
    j["subpatcher_template"] = "";
    j["showontab"] = tab ? 1 : 0;
    j["assistshowspatchername"] = 0;
    j["boxes"] = json::array();
    for (const auto& b : p.boxes) {
        auto bj = box_json(b);
        if (b.subpatcher) {
            const double h = content_height(*b.subpatcher);
            // The width of 0 and the tab's own height are provisional: to_max_json replaces this
            // rect once the tallest tab is known.
            bj["patcher"] = patcher_json(*b.subpatcher, rect(0, 26, 0, h), true);
        }
        j["boxes"].push_back({{"box", std::move(bj)}});
    }
    j["lines"] = json::array();
    for (const auto& l : p.lines)
        j["lines"].push_back(
            {{"patchline",
              {{"destination", {l.to, l.inlet}}, {"order", 0}, {"source", {l.from, l.outlet}}}}});
    return j;
}

} // namespace

json to_max_json(const patch& p) {
    // Every tab opens at the height of the tallest, in a window as wide as the description says.
    double height = content_height(p.main);
    // The main patcher's stacked tab boxes count too: three of them end at 102, so the height is
    // at least 122.
    for (const auto& b : p.main.boxes)
        if (b.subpatcher) height = std::max(height, content_height(*b.subpatcher));
    // With tabs the window is 26 higher, the y at which the tabs' rects start: content of 400
    // gives a window of 426.
    auto main = patcher_json(p.main, rect(100, 100, p.width, height + (p.tabbed ? 26 : 0)), false);
    if (p.tabbed) {
        main["showrootpatcherontab"] = 0;
        // Each box here has a patcher, since begin_tab lets only tab boxes into a tabbed main
        // patcher. On a box without one, the [] access would create the key instead of failing.
        for (auto& b : main["boxes"])
            b["box"]["patcher"]["rect"] = rect(0, 26, p.width, height);
    }
    json file;
    file["patcher"] = std::move(main);
    return file;
}

} // namespace patchgen
