// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ClassRegistry.h"

#include <fstream>
#include <mutex>
#include <system_error>

#ifndef ZASK_AUTOMATION_REGISTRY_RELATIVE
#error "the build must say where the registry lies relative to the executable"
#endif

namespace zask::automation {

namespace {

// Finds the module that serves a class by reading small text files in one directory, afresh on
// each lookup. A lookup by programmatic identifier opens the one file of that name, while a lookup
// by class identifier scans the directory; both pass the file to readEntry, which yields a
// complete registration or nothing. The directory is the override when one is set, otherwise the
// one worked out from the executable's location. This mutex guards the override.
std::mutex overrideMutex;
std::filesystem::path overrideDirectory;

constexpr const char *entrySuffix = ".server";
// Entries are a few short lines; anything bigger is not one of ours.
constexpr std::uintmax_t maximumEntrySize = 4096;

std::filesystem::path programRegistryDirectory()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // The empty path returned on failure makes both lookups report that nothing is registered.
    if (error || !executable.is_absolute())
        return {};
    // The .. steps are folded as text, without touching the disk: /opt/bin joined with ../lib
    // gives /opt/lib.
    return (executable.parent_path() / ZASK_AUTOMATION_REGISTRY_RELATIVE).lexically_normal();
}

// A programmatic identifier becomes a file name, so only the characters such
// identifiers are made of pass: no separators, no leading dot.
bool isWellFormedProgId(const std::string &progId)
{
    if (progId.empty() || progId.size() > 255 || progId.front() == '.')
        return false;
    for (const char c : progId) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::string trimmed(const std::string &text)
{
    // The \r lets entries with CRLF line ends be read; \n is not listed because getline has
    // already removed it.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<ClassRegistration> readEntry(const std::filesystem::path &directory,
                                           const std::filesystem::path &file)
{
    std::error_code error;
    // On error file_size returns the largest uintmax_t, so a file whose size cannot be read fails
    // the limit as well.
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) > maximumEntrySize || error)
        return std::nullopt;
    std::ifstream in(file);
    if (!in)
        return std::nullopt;

    // A repeated key overwrites the earlier value, and localServer stays false when there is no
    // server line.
    ClassRegistration registration;
    bool haveClsid = false;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        // Splits at the first '=', so the value may contain more of them: "module=a=b.so" gives
        // "a=b.so". A line without one rejects the whole entry, whereas an unknown key is ignored.
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            return std::nullopt;
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key == "clsid") {
            const auto clsid = guidFromString(value);
            if (!clsid)
                return std::nullopt;
            registration.clsid = *clsid;
            haveClsid = true;
        } else if (key == "module") {
            // With the directory /opt/reg, "a.so" becomes /opt/reg/a.so, while "sub/a.so" rejects
            // the entry.
            const std::filesystem::path module(value);
            // A bare name lies beside the entry; any other relative path could
            // lead out of the program's own directories.
            if (module.is_absolute())
                registration.modulePath = module.lexically_normal();
            else if (!value.empty() && value.find('/') == std::string::npos && value != "." &&
                     value != "..")
                registration.modulePath = directory / module;
            else
                return std::nullopt;
        } else if (key == "server") {
            if (value != "local" && value != "inproc")
                return std::nullopt;
            registration.localServer = value == "local";
        }
    }
    if (!haveClsid || registration.modulePath.empty())
        return std::nullopt;
    return registration;
}

} // namespace

std::filesystem::path ClassRegistry::directory()
{
    {
        // The lock covers only copying the override out; the program's own directory needs no
        // shared state.
        std::lock_guard lock(overrideMutex);
        if (!overrideDirectory.empty())
            return overrideDirectory;
    }
    return programRegistryDirectory();
}

void ClassRegistry::useDirectoryForTests(const std::filesystem::path &directory)
{
    std::lock_guard lock(overrideMutex);
    // Made absolute so that module paths joined to it are absolute too, as loading them requires,
    // and so that a later change of working directory has no effect. An empty path is kept as it
    // is because it means no override.
    overrideDirectory = directory.empty() ? directory : std::filesystem::absolute(directory);
}

std::optional<ClassRegistration> ClassRegistry::findByProgId(const std::string &progId)
{
    const std::filesystem::path dir = directory();
    if (dir.empty() || !isWellFormedProgId(progId))
        return std::nullopt;
    return readEntry(dir, dir / (progId + entrySuffix));
}

std::optional<ClassRegistration> ClassRegistry::findByClsid(const CLSID &clsid)
{
    const std::filesystem::path dir = directory();
    if (dir.empty())
        return std::nullopt;
    std::error_code error;
    std::filesystem::directory_iterator entries(dir, error);
    if (error)
        return std::nullopt;
    for (const auto &entry : entries) {
        // stem() drops only the last extension, so "Excel.Application.server" is checked as
        // "Excel.Application".
        if (entry.path().extension() != entrySuffix || !isWellFormedProgId(entry.path().stem()))
            continue;
        const auto registration = readEntry(dir, entry.path());
        // Entries that cannot be read are passed over and the first match wins. Directory order is
        // unspecified, so each clsid should appear in one entry only.
        if (registration && registration->clsid == clsid)
            return registration;
    }
    return std::nullopt;
}

} // namespace zask::automation
