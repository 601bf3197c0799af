#pragma once
// How a case fails: by throwing gild::Failure, which carries its message and
// the source position (gild::SourceLocation) of the check that raised it. The
// runner catches it at the case's thread boundary and prints both.
//
// A failure raised while a gild::Context lives on the thread (context.hpp),
// or inside sections (sections.hpp), carries their lines after its message.
//
// The checks that raise it are in gild/checks.hpp.

#include <exception>
#include <string>
#include <utility>

#include "gild/source_location.hpp"

namespace gild {

class Failure : public std::exception {
 public:
  explicit Failure(std::string message, SourceLocation where = SourceLocation::current())
      : message_(std::move(message)), where_(where) {}

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }
  // Moves the message out, leaving what() empty: for the handler that ends
  // the failure's life, so that a long message is not copied.
  std::string take_message() noexcept { return std::move(message_); }
  const SourceLocation& where() const noexcept { return where_; }

 private:
  std::string message_;
  SourceLocation where_;
};

// Throws a gild::Failure with `message` and the thread's context lines.
[[noreturn]] void fail(std::string message, SourceLocation where = SourceLocation::current());

}  // namespace gild

// This header declared check and check_eq until they joined the other checks;
// for one release it still brings them. Below the class: checks.hpp includes
// this header first, so either order of inclusion sees Failure defined.
#include "gild/checks.hpp"  // IWYU pragma: export
