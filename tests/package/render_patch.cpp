// norva-render-patch FONT PATCH OUT [REFPAGE]
//                                         draws each patcher of PATCH: OUT-<tab>.png for each tab
//                                         (the `?` tab as OUT-q.png), or OUT.png for a patcher
//                                         without tabs; the help header shows REFPAGE's digest
//                                         and description
// norva-render-patch FONT --icon OUT.png  draws the package icon
#include "patch_layout.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// The object's own digest and description: the first of each on the page, before any inlet's.
layout::help_details details_of(const std::string& refpage) {
    std::ifstream in{refpage, std::ios::binary};
    if (!in) throw std::runtime_error{"cannot read " + refpage};
    std::stringstream s;
    s << in.rdbuf();
    const auto xml = s.str();
    const auto element = [&](const std::string& name) {
        const auto open = "<" + name + ">";
        const auto start = xml.find(open);
        const auto end = xml.find("</" + name + ">", start);
        if (start == std::string::npos || end == std::string::npos) return std::string{};
        auto text = xml.substr(start + open.size(), end - start - open.size());
        for (const auto& [entity, c] :
             {std::pair{"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
            for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
                text.replace(at, std::string{entity}.size(), c);
        return text;
    };
    return {element("digest"), element("description")};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: norva-render-patch FONT PATCH OUT [REFPAGE] | norva-render-patch FONT --icon "
                     "OUT.png\n";
        return 2;
    }
    try {
        const layout::font font{argv[1]};
        if (std::string{argv[2]} == "--icon") {
            layout::render_icon(font, 500, argv[3]);
            return 0;
        }
        const auto details = argc == 5 ? details_of(argv[4]) : layout::help_details{};
        const auto patchers = layout::patchers_of(layout::read_patch_file(argv[2]));
        const std::string out = argv[3];
        if (patchers.size() == 1) {
            layout::render_png(patchers.front(), font, {}, 0, out + ".png", details);
            std::cout << out << ".png\n";
            return 0;
        }
        std::vector<std::string> tabs;
        for (std::size_t i = 1; i < patchers.size(); ++i)
            tabs.push_back(patchers[i].name);
        for (std::size_t i = 1; i < patchers.size(); ++i) {
            const auto file = out + "-" + (tabs[i - 1] == "?" ? std::string{"q"} : tabs[i - 1]) + ".png";
            layout::render_png(patchers[i], font, tabs, i - 1, file, details);
            std::cout << file << '\n';
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "norva-render-patch: " << e.what() << '\n';
        return 1;
    }
}
