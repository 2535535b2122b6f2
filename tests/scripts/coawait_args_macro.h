// A macro whose coroutine keyword stands on a continuation line. check_coawait_args_test.sh
// copies this file into a checkout of its own and expects the check to refuse to run
// (status 2) and to name the line where the macro begins. No target compiles it, and
// clang-format would join the lines.
#pragma once

// clang-format off
#define AWAIT_HELD(task) /* planted: macro */ \
    co_await (task)
// clang-format on
