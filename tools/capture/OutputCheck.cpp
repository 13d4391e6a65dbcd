#include "tools/capture/OutputCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace lumigrab {

namespace {

// The folder a new file named path would go in, as the system reads the
// name: everything before the last slash, "." without one, "/" for a name
// right under the root.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LastPart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The reason, as a number from errno.h, that path certainly cannot be
// written; 0 when it may be. Only what fails on every route the writer may
// take is counted: the folder missing or unusable, a folder that is not
// there to create a file in, a name too long, a directory in the way.
int CertainFailure(const std::string& path) {
  if (path.size() >= PATH_MAX) return ENAMETOOLONG;
  const std::string folder = FolderOf(path);
  struct stat folderState {};
  if (stat(folder.c_str(), &folderState) != 0) return errno;
  if (!S_ISDIR(folderState.st_mode)) return ENOTDIR;
  if (access(folder.c_str(), X_OK) != 0) return errno;

  const std::string name = LastPart(path);
  if (name.empty()) return EISDIR;  // "folder/": a folder, not a file in it
  const long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name.size() > static_cast<size_t>(nameMax > 0 ? nameMax : NAME_MAX)) return ENAMETOOLONG;

  struct stat target {};
  if (lstat(path.c_str(), &target) != 0) {
    if (errno != ENOENT) return errno;
    // A new file: the folder must take it.
    return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
  }
  // An existing name: a directory (or a link to one) cannot be replaced by a
  // picture. Anything else may be written through or replaced; the writer knows how.
  struct stat followed {};
  if (stat(path.c_str(), &followed) == 0 && S_ISDIR(followed.st_mode)) return EISDIR;
  return 0;
}

}  // namespace

std::string OutputProblem(const CaptureOptions& options) {
  if (!options.record.empty()) {
    if (const int error = CertainFailure(options.record); error != 0)
      return "cannot create file " + options.record + ": " + std::strerror(error);
    return {};
  }
  if (options.output == kStandardOutput) return {};
  for (const int number : {1, options.count}) {
    const std::string path = OutputPath(options.output, number);
    if (const int error = CertainFailure(path); error != 0)
      return "cannot create file " + path + ": " + std::strerror(error);
  }
  return {};
}

}  // namespace lumigrab
