#include "link/NodeAccess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace lumigrab {

namespace {

std::string ModeText(mode_t mode) {
  std::string text = S_ISCHR(mode) ? "c" : S_ISDIR(mode) ? "d" : S_ISBLK(mode) ? "b" : "-";
  const char letters[] = "rwx";
  for (int bit = 8; bit >= 0; --bit) text += (mode & (1u << bit)) ? letters[(8 - bit) % 3] : '-';
  return text;
}

bool InGroup(gid_t group) {
  if (getegid() == group) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(count);
  const int got = getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[i] == group) return true;
  return false;
}

}  // namespace

NodeAccess ReadNodeAccess(const std::string& node) {
  NodeAccess access;
  struct stat info {};
  if (stat(node.c_str(), &info) != 0) return access;
  access.mode = ModeText(info.st_mode);
  const passwd* user = getpwuid(info.st_uid);
  access.owner = user ? user->pw_name : std::to_string(info.st_uid);
  const group* owners = getgrgid(info.st_gid);
  access.group = owners ? owners->gr_name : std::to_string(info.st_gid);
  access.inGroup = InGroup(info.st_gid);
  return access;
}

std::string PermissionProblem(const std::string& node, const NodeAccess& access) {
  std::string text = "no permission to open " + node;
  if (access.mode.empty()) return text;
  text += " (" + access.mode + " " + access.owner + " " + access.group + ")";
  if (access.inGroup) return text + " although you are in group " + access.group +
                             "; check the node's permissions";
  return text + "; add your user to group " + access.group + " and log in again";
}

}  // namespace lumigrab
