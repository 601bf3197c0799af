#pragma once
// Naming a thrown value that is not an exception: only its type can be shown.

#include <string>
#include <string_view>

namespace gild {

// The demangled type of the exception being handled ("int", "Foo::Bar"), or
// "<unknown>" outside a handler. Call inside a catch block.
std::string current_exception_type_name();

// The report line for a failure whose value is not a text:
// "test failed with a value of type `<type>`".
std::string non_text_failure_message(std::string_view type_name);

}  // namespace gild
