/*
 * Asks the C++ ABI for the type_info of the exception being handled, and words the report line for
 * a failure that carries no text.
 */
#include "exception_type.hpp"

#include <cxxabi.h>

#include <typeinfo>

#include "gild/debug_text.hpp"

namespace gild {

std::string current_exception_type_name() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "<unknown>";
  return type_name(*type);
}

std::string non_text_failure_message(std::string_view type_name) {
  return "test failed with a value of type `" + std::string(type_name) + "`";
}

}  // namespace gild
