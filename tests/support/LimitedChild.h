// Runs code or a tool in a child process under a lowered resource limit
// (RLIMIT_AS for memory, RLIMIT_NOFILE for descriptors), set in the child
// alone with setrlimit, so a test sees what a user under `ulimit` would.
#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

namespace lumigrab {

struct ResourceLimit {
  int resource;  // RLIMIT_AS, RLIMIT_NOFILE...
  rlim_t value;  // the soft and the hard limit
};

// How a child ended: its exit status, or 128 + the signal that ended it, as
// a shell says it.
int EndOf(int waitStatus);

// Runs body in a forked child under limit and gives its exit status (body's
// result); nothing of the child reaches the test but that.
int RunUnderLimit(const ResourceLimit& limit, const std::function<int()>& body);

// Runs argv (argv[0] the program's path) under limit, standard input on
// /dev/null, output and error into the files given, and gives how it ended.
// 126 when it could not be started at all.
int RunToolUnderLimit(const std::vector<std::string>& argv, const ResourceLimit& limit,
                      const std::string& stdoutPath, const std::string& stderrPath);

}  // namespace lumigrab
