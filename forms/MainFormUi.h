// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' controls as generated from the .ui files, for code outside the forms
// library (tests) that reaches them through TKV3::controls() and each page's controls().
#pragma once

#include "AutoTestPage.h"
#include "CardPage.h"
#include "DrawerPage.h"
#include "GuestPage.h"
#include "IbuttonPage.h"
#include "PrintPage.h"
#include "RfidPage.h"
#include "ui_AutoTestPage.h"
#include "ui_CardPage.h"
#include "ui_DrawerPage.h"
#include "ui_GuestPage.h"
#include "ui_IbuttonPage.h"
#include "ui_MainForm.h"
#include "ui_PrintPage.h"
#include "ui_RfidPage.h"
