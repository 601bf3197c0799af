#pragma once
// The example suite's tables, one per file of cases.

#include <span>

#include "gild/gild.hpp"

std::span<const gild::TestEntry> parsing_cases();
std::span<const gild::TestEntry> ordering_cases();
