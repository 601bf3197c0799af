// Placeholder until the failure reporter lands.
#include "failure_report.hpp"

#include <cstdlib>
#include <iostream>

namespace gild {

[[noreturn]] void fail_on_main_thread(const std::string& message, SourceLocation where) {
  std::cerr << "\nthread 'main' failed at " << where.file_name() << ":" << where.line() << ":"
            << where.column() << ":\n" << message << "\n";
  std::exit(101);
}

}  // namespace gild
