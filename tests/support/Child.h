#pragma once

#include <QString>
#include <functional>

namespace testsupport {

// Runs body in a forked child (its own file-size limit, its own mounts) and returns the text body returned,
// or why the child ended without one.
QString InChild(const std::function<QString()>& body);

}  // namespace testsupport
