// Every statement and function handler of the device statements, for the
// keyword tables.
#pragma once

#include "device/blits.h"
#include "device/graphics.h"
#include "device/memory.h"
#include "device/system.h"
