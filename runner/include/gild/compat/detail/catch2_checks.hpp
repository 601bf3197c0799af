#pragma once
// The checks of the compatibility headers that gild's expression checks do
// not make: a value held to a matcher, a call that must throw (a type, a
// message) or must not, an explicit failure. Each makes a Verdict and leaves
// through detail::conclude, as gild's own checks do; their texts read as
// gild's: "assertion `<the macro as written>` failed" and labelled lines.
// Not API.

#include <exception>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "gild/check_failures.hpp"
#include "gild/debug_text.hpp"
#include "gild/source_location.hpp"

namespace gild::detail::compat {

struct Line {
  std::string_view label;
  std::string value;
};

inline std::string labelled_text(std::string_view assertion, std::string_view reason,
                                 std::initializer_list<Line> lines) {
  std::size_t width = 0;
  for (const Line& line : lines) width = line.label.size() > width ? line.label.size() : width;
  std::string text = "assertion `";
  text += assertion;
  text += "` failed";
  if (!reason.empty()) {
    text += ": ";
    text += reason;
  }
  for (const Line& line : lines) {
    text += '\n';
    text.append(width + 1 - line.label.size(), ' ');
    text += line.label;
    text += ": ";
    text += line.value;
  }
  return text;
}

// What is being handled, for a text: the type and what() of a
// std::exception, else that it is none.
inline std::string handled_exception_text() {
  try {
    throw;
  } catch (const std::exception& error) {
    return type_name(typeid(error)) + ": " + quoted_text(error.what());
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

// The text of what a call did that it should not have.
inline std::string nothing_thrown(std::string_view assertion) {
  return labelled_text(assertion, "nothing was thrown", {});
}

inline std::string other_thrown(std::string_view assertion, std::string_view wanted) {
  return labelled_text(assertion, "an exception of another type was thrown",
                       {{"wanted", std::string(wanted)}, {"thrown", handled_exception_text()}});
}

inline std::string something_thrown(std::string_view assertion) {
  return labelled_text(assertion, "an exception was thrown", {{"thrown", handled_exception_text()}});
}

inline std::string message_text_of_handled() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text;
  } catch (...) {
    return {};
  }
}

template <class F>
Verdict throws_any(std::string_view assertion, F&& call) {
  try {
    static_cast<void>(std::forward<F>(call)());
  } catch (...) {
    return std::nullopt;
  }
  return nothing_thrown(assertion);
}

template <class E, class F>
Verdict throws_as(std::string_view assertion, std::string_view wanted, F&& call) {
  try {
    static_cast<void>(std::forward<F>(call)());
  } catch (const E&) {
    return std::nullopt;
  } catch (...) {
    return other_thrown(assertion, wanted);
  }
  return nothing_thrown(assertion);
}

template <class F>
Verdict throws_nothing(std::string_view assertion, F&& call) {
  try {
    static_cast<void>(std::forward<F>(call)());
  } catch (...) {
    return something_thrown(assertion);
  }
  return std::nullopt;
}

// The message of what `call` throws held to `wanted`: a text it must equal,
// or a matcher of texts.
template <class F, class Wanted>
Verdict throws_with(std::string_view assertion, F&& call, const Wanted& wanted) {
  try {
    static_cast<void>(std::forward<F>(call)());
  } catch (...) {
    const std::string message = message_text_of_handled();
    if constexpr (std::is_convertible_v<const Wanted&, std::string_view>) {
      if (message == std::string_view(wanted)) return std::nullopt;
      return labelled_text(
          assertion, "the exception's message differs",
          {{"message", quoted_text(message)}, {"wanted", quoted_text(std::string_view(wanted))}});
    } else {
      if (wanted.match(message)) return std::nullopt;
      return labelled_text(assertion, "the exception's message does not match",
                           {{"message", quoted_text(message)}, {"matcher", wanted.describe()}});
    }
  }
  return nothing_thrown(assertion);
}

// The message of what `call` throws held to `wanted`, and its type to E.
template <class E, class F, class Wanted>
Verdict throws_with_as(std::string_view assertion, std::string_view type, F&& call, const Wanted& wanted) {
  try {
    static_cast<void>(std::forward<F>(call)());
  } catch (const E&) {
    const std::string message = message_text_of_handled();
    if (message == std::string_view(wanted)) return std::nullopt;
    return labelled_text(
        assertion, "the exception's message differs",
        {{"message", quoted_text(message)}, {"wanted", quoted_text(std::string_view(wanted))}});
  } catch (...) {
    return other_thrown(assertion, type);
  }
  return nothing_thrown(assertion);
}

// A stream to write a message into ("count " << count), made out of line:
// the header leaves out <sstream>. Streams nest (a message that shows a
// value whose printing writes one of its own).
class MessageStream {
 public:
  MessageStream();
  MessageStream(const MessageStream&) = delete;
  MessageStream& operator=(const MessageStream&) = delete;
  ~MessageStream();

  std::ostream& out() noexcept { return *out_; }
  std::string text() const;

 private:
  std::ostream* out_;
};

template <class Write>
std::string streamed_text(Write&& write) {
  MessageStream stream;
  std::forward<Write>(write)(stream.out());
  return stream.text();
}

// CAPTURE's lines, one context of them all.
inline std::string joined_lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// WARN's text goes where the case's output goes, after "warning: ".
void warn(const std::string& text);
// MESSAGE's text too, after "message: ".
void note(const std::string& text);

}  // namespace gild::detail::compat
