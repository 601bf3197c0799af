#pragma once
// A static whose destructor never runs, for state that exit handlers, signal
// watchers and children forked by cases may still use after static
// destructors have begun.

namespace gild {

template <class T>
union NeverDestroyed {
  T value;
  NeverDestroyed() : value() {}
  ~NeverDestroyed() {}
};

}  // namespace gild
