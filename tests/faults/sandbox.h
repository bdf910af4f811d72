#pragma once

// A child process shut into a directory: the monkeys type names of files
// and directories at random ("..\..\X", "C:\X"), and the programs create
// what they are told to, so they run with that directory as their root
// (chroot in a mount namespace of their own, with /proc for the
// sanitizers). Without the privileges for that the child runs unshut, and
// the caller keeps the typed names in (see the monkeys).

#include <filesystem>
#include <functional>
#include <optional>

namespace faults {

// Runs body(base, shut_in) in a forked child and waits for it: shut into
// `root` with base "/" when it can be, else with base `root` and shut_in
// false. Returns the child's exit status (body's return value; 128 + n
// when signal n ended it), or nullopt when no child could be started.
std::optional<int> RunInSandbox(
    const std::filesystem::path& root,
    const std::function<int(const std::filesystem::path& base, bool shut_in)>& body);

}  // namespace faults
