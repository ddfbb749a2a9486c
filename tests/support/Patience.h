#pragma once

// How long a test waits on a busy machine for what it needs (a program or a child process started
// or ended, a window shown, active or closed, a tool's answer). Every wait on it ends as soon as
// what it waits for is there, so only a failure takes this long.
inline constexpr int kPatienceMs = 60000;
