// Imports of Octave directories into an evaluator object, and the files a self-contained copy
// of a model evaluated by Octave needs.

#include "evaluators/octave/octave_eval.h"

#include <octave/defaults.h>

#include <algorithm>
#include <iterator>
#include <list>

#include <boost/filesystem.hpp>

using namespace std;
namespace bfs = boost::filesystem;

namespace Plexary {

// Extends an evaluator object's import record by a directory and lists the files that evaluation
// by Octave needs. An import goes through the shared interpreter: the object's own path is
// applied, the directory added, and the resulting path and new variables are stored in the record,
// from which later evaluations restore them. The file list is independent of these imports and is
// built once per process.
void OctEval::addImport(const string &code, const xercesc::DOMElement *e) {
  locatedAt(e, [&]() {
    bfs::path dir = code;
    // With an element, the code is an Octave expression that must yield a string; without one, it
    // is the directory itself.
    if (e) {
      string text = cast_string(fullStringToValue(code, e));
      dir = text.empty() ? bfs::path() : wrapElement(e)->convertPath(text);
    }
    if (dir.empty())
      return;
    addImportHelper(dir);
    if (!dependencies)
      return;
    for (auto &entry : bfs::directory_iterator(dir))
      if (entry.path().extension() == ".m")
        dependencies->push_back(entry.path());
  });
}

void OctEval::addImportHelper(const bfs::path &dir) {
  octave::interpreter &interp = *octInit.interpreter;
  // The interpreter may still have another object's path. The path read back below replaces this
  // object's whole record, so the addition must start from its own.
  applySearchPath();
  list<string> before = interp.variable_names();
  // Evaluations change the current directory, so a relative entry would later point elsewhere.
  const string absolute = bfs::absolute(dir).string();
  fevalThrow(cachedFunction("addpath"), octArgs({octave_value(absolute)}), 0,
             "Unable to add octave search path " + absolute);
  list<string> after = interp.variable_names();
  import().searchPath =
    fevalThrow(cachedFunction("path"), octave_value_list(), 1, "Unable to get the octave search path.")(0).string_value();
  // Variables the directory's PKG_ADD file created belong to the import.
  before.sort();
  after.sort();
  // Compares names only: with a before and a, b after, b is recorded, while a new value given to a
  // is not.
  vector<string> created;
  set_difference(after.begin(), after.end(), before.begin(), before.end(), back_inserter(created));
  for (auto &name : created)
    import().variables[name] = interp.varval(name);
}

namespace {

// The part of an interpreter directory below its home ("lib/.../m" of "<home>/lib/.../m").
bfs::path belowHome(const string &dir) { return bfs::path(dir).lexically_relative(octave::config::octave_home()); }

}

const Eval::RequiredFiles &OctEval::requiredFiles() const {
  static RequiredFiles files;
  if (!files.empty())
    return files;

  msgStatic(Info) << "Generate file list for Plexary m-files." << endl;
  const bfs::path share = bfs::path("share") / "plexary" / "octave";
  for (auto &entry : bfs::directory_iterator(installPath / share))
    if (!bfs::is_directory(entry.path()))
      files[entry.path()] = {share, false};
  for (const char *module : {"talvix_symbolic_octave.oct", "noteDependency.oct"})
    files[octaveModuleDir() / module] = {"lib", true};

  const bfs::path home = octave::config::octave_home();
  const bfs::path fcnDir = belowHome(octave::config::fcn_file_dir());
  msgStatic(Info) << "Generate file list for octave m-files." << endl;
  for (auto it = bfs::recursive_directory_iterator(home / fcnDir); it != bfs::recursive_directory_iterator(); ++it) {
    const bfs::path &p = it->path();
    if (bfs::is_symlink(p) && bfs::is_directory(p))
      it.disable_recursion_pending();
    if (bfs::is_directory(p))
      continue;
    // For a file directly in the function directory the relative path is ".", which is left out of
    // the target; one in its subdirectory "plot" goes to fcnDir / "plot".
    const bfs::path sub = p.parent_path().lexically_relative(home / fcnDir);
    files[p] = {sub == "." ? fcnDir : fcnDir / sub, false};
  }

  const bfs::path octDir = belowHome(octave::config::oct_file_dir());
  msgStatic(Info) << "Generate file list for octave oct-files (excluding dependencies)." << endl;
  for (auto &entry : bfs::directory_iterator(home / octDir)) {
    const bfs::path &p = entry.path();
    if (p.filename() == "__init_gnuplot__.oct")
      continue;
    // PKG_ADD is listed along with the modules because Octave runs its commands when the directory
    // joins the search path.
    if (p.extension() == ".oct")
      files[p] = {octDir, true};
    else if (p.filename() == "PKG_ADD")
      files[p] = {octDir, false};
  }
  return files;
}

}
