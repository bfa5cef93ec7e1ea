// Every built-in function handler, for the keyword table.
#pragma once

#include "functions/input.h"
#include "functions/keys.h"
#include "functions/memory.h"
#include "functions/strings.h"
