#pragma once

#include <functional>

// How the menu and the month chooser open the other windows. The program fills these at start;
// each opens a fresh window modally and frees it when it closes.
struct WindowRoutes {
    std::function<void()> taoNam, chonNam, chonThang, khoiLop, lopHoc, dmkt;
    // The monthly screen asked for by solieu_pub (1 student list, 2 fee items, 3 collection sheet).
    std::function<void(int solieu)> monthly;
};

WindowRoutes& routes();
