#pragma once
// The names of the temporary files a replacement writes beside the file it replaces:
// "." + the file's name + "." + 8 letters or digits + ".tmp". One rule on every system, so
// that what an interrupted replacement left behind is known for what it is and nothing
// else is taken for it.

#include <string>

namespace platform {

// A fresh name of that form, different at each call.
std::string temporaryNameFor(const std::string& base);
// True when name has that form for base.
bool isTemporaryName(const std::string& name, const std::string& base);

} // namespace platform
