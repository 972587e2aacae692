// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrivateHome.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zask::bench {

// Makes a fresh directory under the temporary path, points HOME at it and clears the XDG variables
// that would take precedence over HOME; the deleter removes the whole tree.
PrivateHome::PrivateHome()
{
    std::string path = (std::filesystem::temp_directory_path() / "zask-outside.XXXXXX").string();
    if (!::mkdtemp(path.data()))
        throw std::runtime_error("cannot make a home for the program");
    m_path.reset(new std::filesystem::path(path));
    ::setenv("HOME", path.c_str(), 1);
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        ::unsetenv(variable);
}

void PrivateHome::Removal::operator()(std::filesystem::path *home) const
{
    // With an error_code, a removal that fails is dropped here instead of throwing out of the
    // owner's destructor.
    std::error_code ignored;
    std::filesystem::remove_all(*home, ignored);
    delete home;
}

} // namespace zask::bench
