#pragma once
// The runner's two exit statuses.

namespace gild {

inline constexpr int status_success = 0;
inline constexpr int status_failure = 101;

}  // namespace gild
