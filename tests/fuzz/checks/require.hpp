#pragma once
// How a fuzz target reports a broken property: what was expected, what came
// out, then abort() so that libFuzzer keeps the input as a crash.

#include <string>
#include <string_view>

namespace fuzz {

void require(bool holds, std::string_view property, std::string_view detail = {});

// The bytes in C-style escapes, for messages.
std::string escaped(std::string_view bytes);

}  // namespace fuzz
