#pragma once
#include "base/Kv3Error.h"
