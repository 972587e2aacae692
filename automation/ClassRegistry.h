// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Guid.h"
#include "Types.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zask::automation {

// One registered class: its identifier and its server module.
struct ClassRegistration
{
    CLSID clsid;
    std::filesystem::path modulePath; // absolute
    bool localServer = false;
};

// Where the registered classes are found.
//
// The registry is a directory holding one file "<ProgID>.server" per class
// (lines "clsid={...}", "module=<path>", optionally "server=local"). The
// module is either an absolute path (the build tree's entries) or a bare file
// name in the registry directory itself (installed entries).
//
// The program's registry is the directory `ZASK_AUTOMATION_REGISTRY_RELATIVE`
// relative to the directory of the running executable (/proc/self/exe), e.g.
// <prefix>/bin/zask → <prefix>/lib/zask/automation. Nothing else is searched:
// no search path, working directory or environment variable.
class ClassRegistry
{
public:
    static std::optional<ClassRegistration> findByProgId(const std::string &progId);
    static std::optional<ClassRegistration> findByClsid(const CLSID &clsid);

    // The directory in use.
    static std::filesystem::path directory();

    // For tests only: makes the registry the given directory instead of the
    // program's own, for the whole process; an empty path restores the
    // program's own. The program itself never calls it.
    static void useDirectoryForTests(const std::filesystem::path &directory);
};

} // namespace zask::automation
