// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExportWorkload.h"

namespace zask::bench {

ResultList thousandResults()
{
    ResultList results;
    for (int i = 0; i < ExportResultCount; ++i)
        results.push_back(ReactionResult::measured(150 + i * 7 % 400, i % 9 == 0));
    return results;
}

} // namespace zask::bench
