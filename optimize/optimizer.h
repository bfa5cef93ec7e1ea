// The optimizer behind -O: a filter between the compiler and the file that
// rewrites short runs of lines by the rules of optimize/rules.cpp.
#pragma once

#include <memory>

#include "core/near_page.h"
#include "core/output.h"
#include "core/symbol_tables.h"

namespace zem {

std::unique_ptr<LineFilter> make_optimizer();
// Also reaches the scalar variables of `symbols` through BR, taking them
// into `near` (both must outlive the optimizer).
std::unique_ptr<LineFilter> make_optimizer(NearPage& near, const SymbolTables& symbols);

}  // namespace zem
