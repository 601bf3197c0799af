#pragma once
// Padding marks in terminfo capabilities ("$<2>", "$<5*/>"): they ask for the
// delays of old terminals, and the library's own output routine drops them
// rather than print them, so the sequences the reports print leave them out.
// Internal to the runner; its own header so that tests can reach it.

#include <string>
#include <string_view>

namespace gild {

// The capability without its padding marks, read from the left: "$<", one
// or more digits, '.', '*' or '/', then '>'. Every other byte stays as it
// stands, a mark left unfinished or holding anything else included; a mark
// that only forms once those around it are gone stays too.
std::string without_padding(std::string_view capability);

}  // namespace gild
