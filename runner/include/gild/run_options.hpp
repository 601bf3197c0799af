#pragma once
// Choices a suite makes in its own code about how its cases run. The
// environment overrides them: GILD_ISOLATION names the isolation.

namespace gild {

// Where each case runs: on a thread of the runner's process (the default),
// or in a child process of its own, the same executable started again for
// that one case. A child that crashes, hangs or ends early fails its case
// and the run goes on.
enum class Isolation { Thread, Process };

struct RunOptions {
  Isolation isolation = Isolation::Thread;
};

}  // namespace gild
