// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string_view>

// What is read of the running program from outside it: by the benchmarks,
// the tests that drive the built program, and the scripts (through
// tests/support's outside_contract). The program reads the same constants,
// so a change here moves both sides at once. The tests of the window's
// layout and of the exported cells keep numbers of their own: they check
// what the program must look like, not this header.
namespace zask::outside {

// The window's title, by which scripts find it, and the heading of the
// export's sheet.
inline constexpr char WindowTitle[] = "Orvelan";

// The window, in pixels from its client area's top left, which is the
// window's own place on an X server without a window manager.
// The band along the top edge, over the message line.
inline constexpr int BandHeight = 29;
// A point on the export button, the toolbar's first, in the band.
inline constexpr int ExportButtonX = 20;
inline constexpr int ExportButtonY = 14;

// The X property the window changes on itself just ahead of drawing the
// target: the notification's time stamp is the drawing's.
inline constexpr char DrawingStampProperty[] = "_ZASK_DRAWING_STAMP";

// The export's first row of results; its first column holds a result's
// milliseconds.
inline constexpr int FirstResultRow = 4;

// The trial's timing account on standard error: a logging category, off
// unless QT_LOGGING_RULES holds TimingRule, whose lines begin with
// TimingLinePrefix under Qt's default message pattern.
inline constexpr char TimingCategory[] = "zask.timing";
inline constexpr char TimingRule[] = "zask.timing.debug=true";
inline constexpr char TimingLinePrefix[] = "zask.timing: ";
static_assert(std::string_view(TimingRule).starts_with(TimingCategory));
static_assert(std::string_view(TimingLinePrefix).starts_with(TimingCategory));

// Its lines read from outside, as printf formats after the prefix. The
// reaction's line is read back with scanf, so it holds nothing but %u.
inline constexpr char ReactionTicksLine[] = "reaction: start tick %u, stop tick %u";
inline constexpr char PressClockLine[] = "press clock: %s";
// Where the compositor has no presentation-time protocol to ask.
inline constexpr char PresentationNotOfferedLine[] = "presentation: not offered by the compositor";
inline constexpr char TargetFeedbackRequestedLine[] =
    "presentation feedback requested for the target";
// A report of the target's frame, taken or refused, names after its reason
// the tick of the time it reports, on the reaction's ticks, and how many
// microseconds after that time it came: so the report can be held against
// the screen even where it came too late to be taken.
inline constexpr char TargetPresentationRefusedLine[] =
    "presentation of the target: flags 0x%x, refused: %s; its tick %u, reported %d us after it";
// The reason says what the time was held against.
inline constexpr char TargetPresentationTakenLine[] =
    "presentation of the target: flags 0x%x, taken: %s; its tick %u, reported %d us after it";
// A report on a clock the program cannot read has no tick to name.
inline constexpr char TargetPresentationOffClockLine[] =
    "presentation of the target: flags 0x%x, refused: on a clock not known";
// Where the target's commit was discarded and so was the next one's.
inline constexpr char StandInRefusedLine[] =
    "presentation of the commit after the discarded target: %s";

} // namespace zask::outside
