#pragma once

// A child process shut into a directory: the monkeys type names of files
// and directories at random ("..\..\X", "C:\X"), and the programs create
// what they are told to, so they run with that directory as their root
// (chroot in a mount namespace of their own, with /proc for the sanitizers).

#include <filesystem>
#include <functional>
#include <optional>

namespace faults {

// Runs `body` in a forked child whose root directory is `root`, and waits
// for it. Returns the child's exit status (body's return value; 128 + n
// when signal n ended it), or nullopt when the sandbox cannot be made
// (not root, no mount namespaces): the caller skips.
std::optional<int> RunInSandbox(const std::filesystem::path& root, const std::function<int()>& body);

}  // namespace faults
