// The context lines of each thread: a stack of gild::Context objects, and the
// lines an exception carried away as it left their scopes.

#include <exception>

#include "gild/context.hpp"
#include "suite/case_checks.hpp"

namespace gild {
namespace {

// Trivially destructible, so that a thread without contexts pays nothing.
thread_local const Context* g_innermost = nullptr;

}  // namespace

void Context::enter() noexcept {
  outer_ = g_innermost;
  g_innermost = this;
  uncaught_ = std::uncaught_exceptions();
  // Flow that goes on normally has handled whatever left contexts before.
  if (detail::CaseThreadState* state = detail::current_case_state()) state->forget_unwound_context();
}

Context::~Context() {
  g_innermost = outer_;
  detail::CaseThreadState* state = detail::current_case_state();
  if (state == nullptr) return;
  if (std::uncaught_exceptions() > uncaught_) {
    try {
      state->keep_unwound_context(text_);
    } catch (...) {
      // Out of memory while unwinding: the failure goes on without the line.
    }
  } else {
    state->forget_unwound_context();
  }
}

namespace detail {

const Context* innermost_context() noexcept { return g_innermost; }

}  // namespace detail
}  // namespace gild
