// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Runtime.h"

#include "Bstr.h"
#include "ClassRegistry.h"
#include "ServerModule.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace zask::automation {

namespace {

// Turns a programmatic identifier into a class identifier, and that into a live object. A thread
// first calls CoInitialize, which raises this per-thread count; lookup and creation refuse to run
// while it is zero. CoCreateInstance finds the registration, gets the module's entry point from
// entryPointOf and calls it. The table of loaded modules is shared by all threads.
thread_local int initializations = 0;

bool threadInitialized()
{
    return initializations > 0;
}

// Modules stay loaded for the life of the process: objects they made may be
// held anywhere, and nothing tells when the last of them is gone.
std::mutex moduleMutex;
std::map<std::filesystem::path, ServerEntryPoint> loadedModules;

HRESULT entryPointOf(const std::filesystem::path &module, ServerEntryPoint *entryPoint)
{
    // Held across dlopen too, so two threads asking for one module cannot both load it. Failures
    // are not stored, so a later call tries again.
    std::lock_guard lock(moduleMutex);
    if (const auto loaded = loadedModules.find(module); loaded != loadedModules.end()) {
        *entryPoint = loaded->second;
        return S_OK;
    }
    if (!module.is_absolute())
        return CO_E_DLLNOTFOUND;
    // RTLD_NOW makes unresolved symbols fail here rather than in a later call. RTLD_LOCAL keeps
    // the modules' symbols apart, as each exports the same entry point name.
    void *handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return CO_E_DLLNOTFOUND;
    void *symbol = ::dlsym(handle, serverEntryPointName);
    if (!symbol) {
        ::dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    *entryPoint = reinterpret_cast<ServerEntryPoint>(symbol);
    loadedModules.emplace(module, *entryPoint);
    return S_OK;
}

} // namespace

HRESULT CoInitialize(void *reserved)
{
    if (reserved)
        return E_INVALIDARG;
    return ++initializations == 1 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (initializations > 0)
        --initializations;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID *clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    if (!threadInitialized())
        return CO_E_NOTINITIALIZED;
    std::string name;
    for (LPCOLESTR c = progId; *c; ++c) {
        // Only ASCII can be narrowed to one char without changing the text.
        if (*c > 0x7F)
            return CO_E_CLASSSTRING;
        name.push_back(static_cast<char>(*c));
    }
    if (name.empty())
        return CO_E_CLASSSTRING;
    const auto registration = ClassRegistry::findByProgId(name);
    if (!registration)
        return REGDB_E_CLASSNOTREG;
    *clsid = registration->clsid;
    return S_OK;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!threadInitialized())
        return CO_E_NOTINITIALIZED;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    const auto registration = ClassRegistry::findByClsid(clsid);
    if (!registration)
        return REGDB_E_CLASSNOTREG;
    const DWORD served = registration->localServer ? CLSCTX_LOCAL_SERVER : CLSCTX_INPROC_SERVER;
    // context is a bit mask: 0x5 accepts both kinds, while 0x1 reports a local server's class as
    // not registered.
    if (!(context & served))
        return REGDB_E_CLASSNOTREG;

    ServerEntryPoint createObject = nullptr;
    if (const HRESULT status = entryPointOf(registration->modulePath, &createObject);
        FAILED(status))
        return status;
    HRESULT status = E_UNEXPECTED;
    try {
        status = createObject(&clsid, &iid, object);
    } catch (...) {
        // The contract forbids it; a module breaking it must not take the
        // caller down with it.
        status = CO_E_SERVER_EXEC_FAILURE;
    }
    if (FAILED(status)) {
        *object = nullptr;
        return status;
    }
    // A server that reports success but leaves no object is turned into a failure, so success
    // means a usable pointer.
    return *object ? status : E_UNEXPECTED;
}

LCID GetThreadLocale()
{
    return LOCALE_USER_DEFAULT;
}

} // namespace zask::automation
