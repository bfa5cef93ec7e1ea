// The statement handlers of conditionals, loops, data and text output, for
// the keyword table.
#pragma once

#include "statements/conditionals.h"
#include "statements/data.h"
#include "statements/loops.h"
#include "statements/print.h"
