#include "exception_type.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace gild {
namespace {

struct FreeDeleter {
  void operator()(char* pointer) const noexcept { std::free(pointer); }
};

}  // namespace

std::string current_exception_type_name() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "<unknown>";
  int status = 0;
  const std::unique_ptr<char, FreeDeleter> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status));
  if (status == 0 && demangled != nullptr) return demangled.get();
  return type->name();
}

std::string non_text_failure_message(std::string_view type_name) {
  return "test failed with a value of type `" + std::string(type_name) + "`";
}

}  // namespace gild
