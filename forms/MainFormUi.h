// The main window's controls as generated from MainForm.ui, for code outside the
// forms library (tests) that reaches them through TKV3::controls().
#pragma once

#include "ui_MainForm.h"
