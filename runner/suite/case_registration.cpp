// Cases registered at run time (gild/case_registration.hpp): each is kept in
// a node of its own, which owns the texts its entry's views point into, its
// body and the registration that links the entry into the process-wide list.

#include "gild/case_registration.hpp"

#include <deque>
#include <string_view>
#include <utility>

#include "base/never_destroyed.hpp"
#include "gild/registration.hpp"

namespace gild::detail {
namespace {

// The entry's views and its data pointer point into this object, so it must stay at one address
// for as long as the entry is in use; hence no copies and no moves.
class RegisteredCase {
 public:
  // Members are built in the order of their declaration, not of this list. entry_of fills the two
  // view vectors and reads name_, so all three must stay declared above entry_, and registration_,
  // which takes entry_'s address, below it.
  explicit RegisteredCase(CaseRegistration&& made)
      : made_(std::move(made)), name_(full_name(made_)), entry_(entry_of(made_)), registration_(&entry_, 1) {}
  RegisteredCase(const RegisteredCase&) = delete;
  RegisteredCase& operator=(const RegisteredCase&) = delete;
  ~RegisteredCase() = default;

  const TestEntry& entry() const noexcept { return entry_; }

 private:
  // Groups "a" and "b" with the name "c" give "a::b::c"; without groups the name stands alone.
  static std::string full_name(const CaseRegistration& made) {
    std::string name;
    for (const std::string& group : made.group) name += group + "::";
    return name + made.name;
  }

  // data is the this pointer that entry_of stored. A body that is not set passes, and what a body
  // throws goes on to the caller.
  static Result call(const void* data) {
    const CaseRegistration& made = static_cast<const RegisteredCase*>(data)->made_;
    if (made.body) made.body();
    return Result::ok();
  }

  // Must be given made_ itself, not a temporary: the views made here are read long after the call.
  TestEntry entry_of(const CaseRegistration& made) {
    for (const std::string& tag : made.tags) tag_views_.emplace_back(tag);
    for (const std::string& resource : made.resources) resource_views_.emplace_back(resource);
    // The end column counts the name without its groups unless a width is given: a name of 3 bytes
    // at column 5 ends at column 8.
    const std::uint64_t column = made.where.column();
    TestEntry entry{
        .name = name_,
        .ignore = made.ignore,
        .source_path = made.where.file_name(),
        .start_line = made.where.line(),
        .start_col = column,
        .end_line = made.where.line(),
        .end_col = column + made.name_width.value_or(made.name.size()),
        .test_kind = made.kind,
        .run = EntryFunction{.test_with_data = &RegisteredCase::call, .data = this},
        .tags = tag_views_,
        .serial = made.serial,
        .resources = resource_views_,
    };
    if (made.ignore_reason) entry.ignore_message = *made.ignore_reason;
    switch (made.should_fail) {
      case ShouldFail::Mode::No: break;
      case ShouldFail::Mode::Yes: entry.should_fail = ShouldFail::Yes(); break;
      case ShouldFail::Mode::YesWithText:
        entry.should_fail = ShouldFail::YesWithText(made.should_fail_text);
        break;
    }
    return entry;
  }

  CaseRegistration made_;
  std::string name_;
  std::vector<std::string_view> tag_views_;
  std::vector<std::string_view> resource_views_;
  TestEntry entry_;
  Registration registration_;
};

// Never destroyed: cases left running at exit may still read their entries.
std::deque<RegisteredCase>& registered() {
  // A deque's emplace_back leaves the elements already there in place, so the references handed
  // out by register_case stay good; a vector would have to move them to grow.
  static NeverDestroyed<std::deque<RegisteredCase>> cases;
  return cases.value;
}

}  // namespace

const TestEntry& register_case(CaseRegistration registration) {
  return registered().emplace_back(std::move(registration)).entry();
}

}  // namespace gild::detail
