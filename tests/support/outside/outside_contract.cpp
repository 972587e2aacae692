// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Prints what a script needs of outside/OutsideContract.h, so the scripts
// take it from there and keep no copy of their own:
//
//   outside_contract export-button    a point on the export button, "<x> <y>"
//                                     from the window's top left
//   outside_contract window-title     the window's title
#include "outside/OutsideContract.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "export-button") == 0) {
        std::printf("%d %d\n", zask::outside::ExportButtonX, zask::outside::ExportButtonY);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "window-title") == 0) {
        std::printf("%s\n", zask::outside::WindowTitle);
        return 0;
    }
    std::fprintf(stderr, "usage: %s export-button|window-title\n", argv[0]);
    return 2;
}
