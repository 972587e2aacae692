// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SystemMessage.h"

namespace zask::automation {

// Maps a status code to a fixed English sentence through a single switch, keeping no state and
// asking nothing of the operating system.
std::string systemMessageText(HRESULT status)
{
    switch (status) {
    case S_OK:
        return "The operation completed successfully.\r\n";
    case E_NOTIMPL:
        return "Not implemented.\r\n";
    case E_NOINTERFACE:
        return "No such interface supported.\r\n";
    case E_POINTER:
        return "Invalid pointer.\r\n";
    case E_FAIL:
        return "Unspecified error.\r\n";
    case E_UNEXPECTED:
        return "Catastrophic failure.\r\n";
    case E_OUTOFMEMORY:
        return "Not enough memory resources are available to complete this operation.\r\n";
    case E_INVALIDARG:
        return "The parameter is incorrect.\r\n";
    case DISP_E_MEMBERNOTFOUND:
        return "Member not found.\r\n";
    case DISP_E_PARAMNOTFOUND:
        return "Parameter not found.\r\n";
    case DISP_E_TYPEMISMATCH:
        return "Type mismatch.\r\n";
    case DISP_E_UNKNOWNNAME:
        return "Unknown name.\r\n";
    case DISP_E_NONAMEDARGS:
        return "No named arguments.\r\n";
    case DISP_E_BADVARTYPE:
        return "Bad variable type.\r\n";
    // Says only that the server raised an error; the server's own description travels in
    // EXCEPINFO.
    case DISP_E_EXCEPTION:
        return "Exception occurred.\r\n";
    case DISP_E_BADPARAMCOUNT:
        return "Invalid number of parameters.\r\n";
    case CLASS_E_NOAGGREGATION:
        return "Class does not support aggregation.\r\n";
    // Here an entry was found but its module refuses the class; REGDB_E_CLASSNOTREG means no entry
    // matched the identifier or the requested context.
    case CLASS_E_CLASSNOTAVAILABLE:
        return "The server module does not provide this class.\r\n";
    case REGDB_E_CLASSNOTREG:
        return "Class not registered.\r\n";
    case CO_E_NOTINITIALIZED:
        return "Automation has not been initialised for this thread.\r\n";
    case CO_E_CLASSSTRING:
        return "Invalid class string.\r\n";
    // Covers a failed dlopen and a module path that is not absolute. CO_E_ERRORINDLL means the
    // library loaded but lacks the entry point.
    case CO_E_DLLNOTFOUND:
        return "The server module of this class could not be loaded.\r\n";
    case CO_E_ERRORINDLL:
        return "The server module of this class is not a valid automation server.\r\n";
    // CoCreateInstance gives this status when the entry point throws.
    case CO_E_SERVER_EXEC_FAILURE:
        return "Server execution failed.\r\n";
    // S_FALSE and DISP_E_UNKNOWNINTERFACE end up here too, so callers must be ready for an empty
    // string.
    default:
        return {};
    }
}

} // namespace zask::automation
