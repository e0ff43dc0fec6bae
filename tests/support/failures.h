#pragma once
// System calls failed on purpose in a child process: the one-rewrite program
// (rewrite_tool.cpp) run with the failing library (failinject.c) preloaded, for the
// failures no real disk gives on demand. POSIX only.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"

namespace testsupport {

// Both helper programs are known to the test, as ctest tells them.
inline bool haveRewriteHelpers() {
    return !rewriteToolPath().empty() && !failInjectPath().empty();
}

// The environment that preloads the failure: `call` fails after `after` successful calls
// on paths containing `match` (every path when empty), with errno `err`; or, with
// room >= 0, writes fill a disk that has room for that many bytes.
inline std::vector<std::string> injection(const std::string& call, int after, int err,
                                          const std::string& match, long long room = -1) {
    std::vector<std::string> env{"LD_PRELOAD=" + failInjectPath(), "FAILINJECT_CALL=" + call,
                                 "FAILINJECT_AFTER=" + std::to_string(after),
                                 "FAILINJECT_ERRNO=" + std::to_string(err),
                                 "FAILINJECT_MATCH=" + match};
    if (room >= 0)
        env.push_back("FAILINJECT_BYTES=" + std::to_string(room));
    // In a sanitized build the preloaded library comes before the sanitizer's runtime,
    // which the runtime would refuse; it works fine all the same.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                  "verify_asan_link_order=0");
    return env;
}

} // namespace testsupport

#define SKIP_WITHOUT_REWRITE_HELPERS()                                                             \
    if (!testsupport::haveRewriteHelpers())                                                        \
    GTEST_SKIP() << "BRELVO_REWRITE_TOOL and BRELVO_FAILINJECT are not set (run through ctest)"
