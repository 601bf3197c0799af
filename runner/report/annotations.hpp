#pragma once
// GILD_ANNOTATIONS=github: a failed check as GitHub's workflow command
// "::error file=...,line=...,col=...,title=<case>::<message>", one line on
// standard error, so that the job's page marks the line in the source.

#include <memory>
#include <string>
#include <string_view>

#include "report/check_failures.hpp"
#include "report/reporter.hpp"

namespace gild {

// The message part: "%", carriage return and line feed as %25, %0D, %0A.
std::string workflow_data_text(std::string_view text);
// A property's value: the same, and ":" and "," as %3A and %2C.
std::string workflow_property_text(std::string_view text);

// The line of one failed check of `case_name`, line feed included.
std::string github_error_line(std::string_view case_name, const CheckFailure& failure);

// Writes the lines of each failed case to standard error as it finishes,
// all of a case's in one write.
std::unique_ptr<Reporter> make_github_annotations_reporter();

}  // namespace gild
