// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automation/DispatchReference.h"

namespace zask {

// The automation references one export holds, released in a fixed order: the
// named ones (sheet, workbook, application) once the table is written, and on
// leaving, in every case, the temporaries, then the interface obtained at
// creation, then any named reference still held.
class ExportReferences
{
public:
    ExportReferences() = default;
    ~ExportReferences();
    ExportReferences(const ExportReferences &) = delete;
    ExportReferences &operator=(const ExportReferences &) = delete;

    void releaseNamed();

    automation::DispatchReference created;

    automation::DispatchReference application;
    automation::DispatchReference workbook;
    automation::DispatchReference sheet;

    // Reused for every intermediate object of their kind; each is released
    // before the next call whose result goes into it.
    automation::DispatchReference workbooks;
    automation::DispatchReference range;
    automation::DispatchReference font;
};

} // namespace zask
