// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "OfficeError.h"

namespace zask {

// The office left a call unanswered for longer than the answer timeout, and
// the connection to it was dropped. The office still runs, so starting
// another for the same user would only hand the request to the silent one.
class OfficeNoAnswerError : public OfficeError
{
public:
    using OfficeError::OfficeError;
};

} // namespace zask
