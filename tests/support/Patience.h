#pragma once
// How long a test waits in real time for something that should happen (an answer,
// a thread, a process) before it calls it lost. Every such wait ends as soon as the
// event comes, so only a failing test ever waits this long; the bound is generous
// because a busy machine running sanitizer builds side by side can be very slow.

namespace testing_support {

inline constexpr double kPatience = 120;  // seconds

}  // namespace testing_support
