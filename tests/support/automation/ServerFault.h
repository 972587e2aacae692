// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automation/Types.h"

#include <string>

namespace zask::test {

// One way the recording server can fail a request.
struct ServerFault
{
    enum class Kind
    {
        FailingStatus,       // the request returns `status`
        UnknownName,         // name lookup: DISP_E_UNKNOWNNAME
        ServerException,     // call: DISP_E_EXCEPTION with the fields below
        TextInsteadOfObject, // call with a result: a VT_BSTR where an object was wanted
        NullObject,          // call with a result: VT_DISPATCH holding no object
    };

    Kind kind = Kind::FailingStatus;
    automation::HRESULT status = automation::E_FAIL;

    // Exception details; `status` is the record's scode.
    automation::WORD wCode = 0;
    std::string description;
    std::string source;
    std::string helpFile;
    automation::DWORD helpContext = 0;
    bool deferredFillIn = false; // leave the record for the caller to fill in
};

} // namespace zask::test
