// The optimizer behind -O: a filter between the compiler and the file that
// rewrites short runs of lines by the rules of optimize/rules.cpp.
#pragma once

#include <memory>

#include "core/output.h"

namespace zem {

std::unique_ptr<LineFilter> make_optimizer();

}  // namespace zem
