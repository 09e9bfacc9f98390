#pragma once
// Tests that run a tool as another user (root may read anything, so a denial needs an ordinary
// user) must not depend on where the build tree lies: a clone in a folder others cannot enter
// (mode 0700, as mktemp -d makes it, or root's home) is a clone like any other.
#include <string>

// A copy of `program` in a temporary folder that any user may enter, runnable by anyone; made
// once per program and process, removed at its end.
std::string ProgramAnyUserMayRun(const std::string& program);
