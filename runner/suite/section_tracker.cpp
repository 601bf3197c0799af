/*
 * Runs a case's body repeatedly until each section met has had its turn, entering at most one
 * child of each section per run. The nodes form a tree with the body at index 0, and they outlast
 * the runs, while current_ and run_path_ are reset by start_run. A SectionScope calls enter when
 * built and leave when destroyed, and end_run then judges the body itself.
 */
#include "suite/section_tracker.hpp"

#include <exception>

#include "gild/debug_text.hpp"
#include "gild/sections.hpp"
#include "suite/case_checks.hpp"

namespace gild::detail {

void SectionTracker::start_run() {
  // Only the case and the sections the last run entered have entered a child.
  if (!nodes_.empty()) nodes_.front().child_entered = false;
  for (const std::size_t entered : run_path_) nodes_[entered].child_entered = false;
  current_ = 0;
  run_path_.clear();
}

bool SectionTracker::enter(std::string_view name, SourceLocation where) {
  if (nodes_.empty()) nodes_.emplace_back();
  Key key(current_, std::string(name), where.line(), where.column());
  // The size serves both as "not found" and as the index that a new node will get.
  std::size_t found = nodes_.size();
  if (const auto known = index_.find(key); known != index_.end()) found = known->second;
  if (found == nodes_.size()) {
    index_.emplace(std::move(key), found);
    Node node;
    node.name = std::string(name);
    node.line = where.line();
    node.column = where.column();
    node.parent = current_;
    nodes_.push_back(std::move(node));
    nodes_[current_].children.push_back(found);
  }
  // A refused sibling is already recorded as unfinished, so its parent stays open and a later run
  // enters it.
  if (nodes_[current_].child_entered || nodes_[found].finished) return false;
  nodes_[current_].child_entered = true;
  current_ = found;
  run_path_.push_back(found);
  return true;
}

void SectionTracker::leave(bool by_exception) {
  Node& node = nodes_[current_];
  if (!node.child_entered) {
    node.finished = true;
  } else {
    bool all_finished = !by_exception;
    for (const std::size_t child : node.children) all_finished = all_finished && nodes_[child].finished;
    node.finished = all_finished;
  }
  // The body's parent is 0, itself, so leaving it in end_run keeps current_ valid.
  current_ = node.parent;
}

void SectionTracker::end_run(bool by_exception) {
  if (nodes_.empty()) return;
  current_ = 0;
  leave(by_exception);
}

bool SectionTracker::has_unfinished() const { return !nodes_.empty() && !nodes_.front().finished; }

std::string SectionTracker::run_path_line() const {
  if (run_path_.empty()) return {};
  std::string line = "in section ";
  for (std::size_t i = 0; i < run_path_.size(); ++i) {
    if (i != 0) line += " > ";
    line += quoted_text(nodes_[run_path_[i]].name);
  }
  return line;
}

SectionScope::SectionScope(std::string_view name, SourceLocation where)
    : uncaught_(std::uncaught_exceptions()) {
  tracker_ = current_section_tracker();
  // Without a tracker the section counts as entered.
  entered_ = tracker_ == nullptr || tracker_->enter(name, where);
}

SectionScope::~SectionScope() {
  // Compared with the count at construction, so that a scope built during an unwinding does not
  // blame that older exception.
  if (tracker_ != nullptr && entered_) tracker_->leave(std::uncaught_exceptions() > uncaught_);
}

}  // namespace gild::detail
