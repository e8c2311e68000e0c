// SPDX-License-Identifier: GPL-3.0-or-later
// The verdict as a failed test leaves it, checked on every page of a window made at a
// given dpi: run by the shell test at 110 and 96 dpi and by the small-screen test at
// scale 2.
#pragma once

#include "forms/MainForm.h"

// Shows the window, fails its RFID test (the window must have no terminal: the error
// box ends it), then on each page expects the verdict inside the page, over none of its
// controls, bold, in type of at least 24 px at 96 dpi (22 for the longest caption) and
// with its text whole; and the client area at its design 670 x 477 before
// and after.
void expectTheVerdictInFreeRoomOnEveryPage(TKV3& window, double dpi);
