#include "base/current_exception.hpp"

#include <cxxabi.h>

#include <exception>
#include <typeinfo>
#include <utility>

#include "gild/debug_text.hpp"
#include "gild/fail.hpp"

namespace gild {

std::string CurrentException::take_report_text() && {
  if (is_failure) return std::move(*message);
  if (message) return exception_failure_message(type_name, *message);
  return non_text_failure_message(type_name);
}

namespace {

// The handlers below end before the caller's: the exception object lives on
// until the caller's handler ends, so a throwing destructor still throws there.
CurrentException describe(bool take_message) {
  CurrentException described;
  described.type_name = current_exception_type_name();
  try {
    throw;
  } catch (Failure& failure) {
    if (take_message) {
      described.message = failure.take_message();
    } else {
      described.message = failure.message();
    }
    described.where = failure.where();
    described.is_failure = true;
  } catch (const FailureText& failure) {
    described.message = failure.what();
    described.is_failure = true;
  } catch (const std::exception& error) {
    described.message = error.what();
  } catch (...) {
    // Not a text: the type's name is all there is.
  }
  return described;
}

}  // namespace

CurrentException describe_current_exception() { return describe(false); }

CurrentException take_current_exception() { return describe(true); }

std::string current_exception_type_name() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "<unknown>";
  return type_name(*type);
}

std::string exception_failure_message(std::string_view type_name, std::string_view what) {
  std::string text = "test failed with an exception of type `";
  text += type_name;
  text += "`: ";
  text += what;
  return text;
}

std::string non_text_failure_message(std::string_view type_name) {
  return "test failed with a value of type `" + std::string(type_name) + "`";
}

}  // namespace gild
