// Every statement handler, for the keyword table.
#pragma once

#include "statements/blits.h"
#include "statements/conditionals.h"
#include "statements/control.h"
#include "statements/data.h"
#include "statements/graphics.h"
#include "statements/loops.h"
#include "statements/memory.h"
#include "statements/print.h"
#include "statements/system.h"
