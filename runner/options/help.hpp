#pragma once
// The help text, laid out from the option table.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "options/options_table.hpp"

namespace gild {

// The whole help; `program_name` goes into the usage line.
std::string help_text(std::string_view program_name);

// One option's lines, without the final newline. `indent_short_column` is
// whether the listing reserves a column for short names.
std::string help_block(const OptionRow& option, bool indent_short_column);

// The words of `line` packed into rows of at most `width` characters, one
// space between words; a longer word stands alone on its row.
std::vector<std::string> pack_words(std::string_view line, std::size_t width);

}  // namespace gild
