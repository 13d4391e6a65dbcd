// Checks each ReceiveByte call on its own, from the register accesses it made.
// The fuzzers are linked with --wrap for ReceiveByte, so every call, whether
// the fuzzer makes it or the reception cycle does, passes through here.
#pragma once

#include <vector>

class ScriptedLink;

// Watches the calls made on link from now on, forgetting earlier results.
void WatchCalls(ScriptedLink& link);
void StopWatching();

// The results of the calls since WatchCalls, in order.
const std::vector<int>& CallResults();
