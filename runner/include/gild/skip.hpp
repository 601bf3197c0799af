#pragma once
// Ending a case as ignored from inside it, when it finds that it cannot run
// here (a missing tool, a file system without the feature):
//
//   if (!has_program("git")) gild::skip("git is not installed");
//
// The case ends at once, its clean-ups, fixtures' tear-downs and sections'
// destructors running as the stack unwinds, and every report shows it as
// ignored with the reason ("ignored, git is not installed"); the summary
// counts it among the ignored. It unwinds by an exception of the runner's,
// which no std::exception handler catches: a `catch (...)` in the case must
// rethrow it. A case that recorded non-fatal failures before it skips still
// fails with them. Only the case's own thread can skip.

#include <string_view>

namespace gild {

[[noreturn]] void skip(std::string_view why);

}  // namespace gild
