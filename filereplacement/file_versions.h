#ifndef JORVAKFILEREPLACEMENT_FILE_VERSIONS_H
#define JORVAKFILEREPLACEMENT_FILE_VERSIONS_H

// A file of a publication left part way: what it holds, and where each of its versions lies,
// as the settlement found it (settlement.h) and a reader shows it to its user
// (joint_publication.h).

#include <string>

namespace JorvakFileReplacement {

struct FileVersions {
  std::string file;
  std::string holds;         // in words: "the save's new version", "another file (written since the save)", ...
  std::string newVersion;    // where the save's new version lies ("" where it lies nowhere)
  std::string versionBefore; // where its version from before the save lies ("" where none does)
  bool hadVersionBefore = true; // false: the save was to make it
  // A file written since the save: the name either choice moves it to, beside it (absolute;
  // "" where it holds a version of the save).
  std::string movedTo;
};

} // namespace JorvakFileReplacement

#endif
