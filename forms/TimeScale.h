#pragma once
#include "procedures/TimeScale.h"
