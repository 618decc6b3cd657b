// norva-render-patch FONT PATCH OUT       draws each patcher of PATCH: OUT-<tab>.png for each tab
//                                         (the `?` tab as OUT-q.png), or OUT.png for a patcher
//                                         without tabs
// norva-render-patch FONT --icon OUT.png  draws the package icon
#include "patch_layout.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: norva-render-patch FONT PATCH OUT | norva-render-patch FONT --icon OUT.png\n";
        return 2;
    }
    try {
        const layout::font font{argv[1]};
        if (std::string{argv[2]} == "--icon") {
            layout::render_icon(font, 500, argv[3]);
            return 0;
        }
        const auto patchers = layout::patchers_of(layout::read_patch_file(argv[2]));
        const std::string out = argv[3];
        if (patchers.size() == 1) {
            layout::render_png(patchers.front(), font, {}, 0, out + ".png");
            std::cout << out << ".png\n";
            return 0;
        }
        std::vector<std::string> tabs;
        for (std::size_t i = 1; i < patchers.size(); ++i)
            tabs.push_back(patchers[i].name);
        for (std::size_t i = 1; i < patchers.size(); ++i) {
            const auto file = out + "-" + (tabs[i - 1] == "?" ? std::string{"q"} : tabs[i - 1]) + ".png";
            layout::render_png(patchers[i], font, tabs, i - 1, file);
            std::cout << file << '\n';
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "norva-render-patch: " << e.what() << '\n';
        return 1;
    }
}
