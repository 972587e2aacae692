// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Types.h"

#include <string>

namespace zask::automation {

// The system's message text for a status code, UTF-8, as a message catalogue
// gives it: a sentence ending in a full stop and a line break. Empty when the
// system has no text for the code.
std::string systemMessageText(HRESULT status);

} // namespace zask::automation
