// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/ReactionResult.h"

namespace zask::bench {

// What the export benchmarks hand the export: the same thousand results, one
// in nine a false start.
constexpr int ExportResultCount = 1000;

ResultList thousandResults();

} // namespace zask::bench
