// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OfficeStartOptions.h"

#include <unistd.h>

namespace zask {

OfficeStartOptions OfficeStartOptions::standard()
{
    using namespace std::chrono_literals;
    // A first start with a new profile on a slow machine takes tens of
    // seconds; beyond a minute something is wrong and the user is told so.
    return {std::filesystem::path(ZASK_OFFICE_PROGRAM_DIR) / "soffice", standardPipeName(), 60s};
}

std::string OfficeStartOptions::standardPipeName()
{
    // One pipe per program run: a second export reaches the office the first
    // one started, and two programs never share a pipe.
    return "zask-calc-" + std::to_string(::getpid());
}

} // namespace zask
