// Checks each receive on its own, from the register accesses it made. Every
// receive on a ScriptedLink, whether the fuzzer makes it or the reception
// cycle does, passes through here.
#pragma once

#include <functional>
#include <vector>

namespace lumigrab {

class ScriptedLink;

// Watches the calls made on link from now on, forgetting earlier results.
void WatchCalls(ScriptedLink& link);
void StopWatching();

// The results of the calls since WatchCalls, in order.
const std::vector<int>& CallResults();

// Makes one receive on link through call, and checks it while link is watched.
int CheckedCall(ScriptedLink& link, const std::function<int()>& call);

}  // namespace lumigrab
