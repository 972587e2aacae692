// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <memory>

namespace zask::bench {

// A home of the run's own, set in this process's environment for the
// program started after it, so that the office the program's export starts
// makes its profile there and leaves the user's alone. Removed with this
// object, which is why it moves but is never copied.
class PrivateHome
{
public:
    PrivateHome();

private:
    struct Removal
    {
        void operator()(std::filesystem::path *home) const;
    };
    std::unique_ptr<std::filesystem::path, Removal> m_path;
};

} // namespace zask::bench
