// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Guid.h"
#include "Types.h"

// The contract between the automation layer and a server module.
//
// A server module is a shared library (CMake: add_library(<name> MODULE ...))
// that links the `automation` library and exports exactly one C function:
//
//     ZASK_AUTOMATION_SERVER_EXPORT zask::automation::HRESULT
//     zaskAutomationCreateObject(const zask::automation::CLSID *clsid,
//                                const zask::automation::IID *iid, void **object);
//
// CoCreateInstance loads the module registered for the class (by absolute path,
// once per process; it stays loaded) and calls it to make each new object. The
// function creates a new object of the class *clsid and stores the interface
// *iid of it in *object with one reference for the caller (typically via
// QueryInterface, which also gives E_NOINTERFACE for an interface it lacks).
// For a class it does not serve it returns CLASS_E_CLASSNOTAVAILABLE, on other
// failures its status, and always leaves *object null on failure. It must not
// throw.
//
// Registration happens at build and install time (see README.md and
// zask_register_automation_server in CMakeLists.txt); there is no run-time
// registration.

#define ZASK_AUTOMATION_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace zask::automation {

inline constexpr const char *serverEntryPointName = "zaskAutomationCreateObject";
using ServerEntryPoint = HRESULT (*)(const CLSID *clsid, const IID *iid, void **object);

} // namespace zask::automation
