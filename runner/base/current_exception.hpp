#pragma once
// The exception in flight as the runner shows it: its message when it carries
// text, the position of the check that raised it when it is a gild::Failure,
// and the name of its type, which is all that a thrown value of another kind
// can show. Every place that catches what a case threw describes it here.

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gild/source_location.hpp"

namespace gild {

// An exception of the runner's own whose what() is a failure's whole text,
// shown as it is, as a gild::Failure's message is, but with no position.
class FailureText : public std::exception {
 public:
  explicit FailureText(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

struct CurrentException {
  std::string type_name;                // demangled: "int", "std::runtime_error"
  std::optional<std::string> message;   // what() of a std::exception; none for other values
  std::optional<SourceLocation> where;  // a gild::Failure's position
  bool is_failure = false;              // a gild::Failure, whose message is the report

  // A gild::Failure's message, moved out; for another std::exception
  // "test failed with an exception of type `<type>`: <what()>"; for any other
  // value "test failed with a value of type `<type>`".
  std::string take_report_text() &&;
};

// Call inside a catch block; the caller rethrows a thread's forced unwind
// (abi::__forced_unwind) before it gets here, since that one must not be
// caught and kept.
CurrentException describe_current_exception();
// The same, but a gild::Failure's message is moved out of the exception
// object instead of copied: for the handler that ends the exception's life.
CurrentException take_current_exception();

// The demangled type of the exception being handled, or "<unknown>" outside a
// handler.
std::string current_exception_type_name();

// The report line for an exception other than gild::Failure:
// "test failed with an exception of type `<type>`: <what>".
std::string exception_failure_message(std::string_view type_name, std::string_view what);

// The report line for a failure whose value is not a text:
// "test failed with a value of type `<type>`".
std::string non_text_failure_message(std::string_view type_name);

}  // namespace gild
