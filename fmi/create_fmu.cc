// jorvakCreateFMU [--cosim] [--modulePath DIR]... <model>: assembles an FMI 1.0 FMU from a
// model and writes <system>.fmu into the working directory.
// - a flat project (root JorvakProject, evaluator xmlflat) goes in as
//   resources/model/Model.flat.jvkx with the flat-XML instance library, the files it reads
//   while it runs (model_data_files.h) beside it as they lie beside the model;
// - a compiled model (a .so with the entry jorvakSrcFMI) as resources/model/libjorvakfmi_model.so
//   with the compiled-model library;
// - any other project is preprocessed at FMI initialisation: the project and every file it
//   reads, while it is preprocessed or while it runs (all below its directory), go to
//   resources/model with XMLProjectFile.txt.
// The model is built once, by the instance library's own functions, in a private temporary
// directory; that run describes it, and modelDescription.xml (in the FMU's root and, for hosts
// that unpack only binaries/ and resources/, in resources/) carries the description with the
// GUID of the whole model (model_guid.h). The archive is written under a temporary
// name and renamed, so a failed run leaves no .fmu behind.

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <zip.h>

#include "fmi/fmi1.h"
#include "filereplacement/replacement_temporary.h"
#include "fmi/model_data_files.h"
#include "fmi/model_guid.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"
#include "xmlhelper/thread_working_folder.h"

using namespace std;
namespace bfs = boost::filesystem;

namespace {

// A byte copy that keeps the mode, read and written in pieces: Boost's copy_file gives up
// between file systems here (the editor's run directory is under /dev/shm, the FMU is
// assembled under /tmp). An existing target is replaced. A failure says why: a full disk of
// the staging folder (TMPDIR) among them.
void copyFile(const bfs::path &from, const bfs::path &to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw runtime_error("Cannot read " + from.string() + ": " + strerror(errno) + ".");
  struct stat st {};
  ::fstat(in, &st);
  boost::system::error_code ec;
  bfs::remove(to, ec);
  // Direct write: a file of the FMU's staging folder, which the archive is packed from.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int readError = 0, writeError = out < 0 ? errno : 0;
  char buffer[1 << 16];
  while (readError == 0 && writeError == 0) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno != EINTR) readError = errno;
      if (n == 0) break;
      continue;
    }
    for (ssize_t done = 0; done < n && writeError == 0;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w > 0) done += w;
      else if (w == 0) writeError = ENOSPC;
      else if (errno != EINTR) writeError = errno;
    }
  }
  if (writeError == 0 && readError == 0 && ::fchmod(out, st.st_mode & 07777) != 0) writeError = errno;
  ::close(in);
  if (out >= 0 && ::close(out) != 0 && writeError == 0) writeError = errno;
  if (readError == 0 && writeError == 0) return;
  if (out >= 0) bfs::remove(to, ec);
  if (readError != 0) throw runtime_error("Cannot read " + from.string() + ": " + strerror(readError) + ".");
  const bool full = writeError == ENOSPC || writeError == EFBIG || writeError == EDQUOT;
  throw runtime_error("Cannot copy " + from.string() + " to " + to.string() + ": " + strerror(writeError) +
                      (full ? "; the FMU is assembled in a staging folder below " + bfs::temp_directory_path().string() +
                                " (TMPDIR), which needs room for all of its files"
                            : "") +
                      ".");
}

const char *const usage =
  "Usage: jorvakCreateFMU [--cosim] [--nocompress] [--modulePath DIR]... <model>\n"
  "  <model>  a flat project (.jvkx/.xml, evaluator xmlflat), a project with parameters, or a\n"
  "           compiled model library (.so with the entry jorvakSrcFMI)\n"
  "  --cosim  a co-simulation FMU (the project's integrator runs the steps); default model exchange\n"
  "  --nocompress  the archive's files stored as they are (faster to make, larger)\n"
  "  --modulePath DIR  also load the modules of DIR while the model is built\n";

using Describe = string (*)(bool cosim, const string &modelDir, const vector<string> &moduleDirs, fmiCallbackLogger logger,
                            string &systemName, vector<string> &modelFiles, string &integratorName);

void logger(fmiComponent, fmiString, fmiStatus status, fmiString category, fmiString message, ...) {
  if (status != fmiWarning && status != fmiError) return;
  va_list args;
  va_start(args, message);
  fprintf(stderr, "%s: ", category);
  vfprintf(stderr, message, args);
  fputc('\n', stderr);
  va_end(args);
}

// A private directory, removed with everything in it at the end.
class TemporaryDirectory {
  public:
    TemporaryDirectory() {
      string pattern = (bfs::temp_directory_path() / "jorvakCreateFMU.XXXXXX").string();
      if (!mkdtemp(pattern.data())) throw runtime_error("Cannot create a temporary directory: " + string(strerror(errno)));
      path = pattern;
    }
    ~TemporaryDirectory() {
      boost::system::error_code ec;
      bfs::remove_all(path, ec);
    }
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;
    bfs::path path;
};

enum class Variant { src, xml, ppxml };

// A flat project: the root {JorvakXML}JorvakProject with the child {Plexary}evaluator whose
// text, as the schema's token (blanks around it dropped), is "xmlflat". Read as XML, so that
// any prefix, a default namespace and attributes on the elements spell the same names. A model
// that is no well-formed XML is refused with the parser's file and line.
Variant variantOf(const bfs::path &model) {
  if (model.extension() == ".so") return Variant::src;
  if (!ifstream(model.string())) throw runtime_error(model.string() + ": cannot be read.");
  auto parser = Plexary::DOMParser::create(static_cast<xercesc::DOMElement *>(nullptr));
  const shared_ptr<xercesc::DOMDocument> doc = parser->parse(model, nullptr, false);
  const xercesc::DOMElement *root = doc->getDocumentElement();
  if (!root || Plexary::wrapElement(root)->getTagName() != Plexary::FQN(Plexary::jorvakXMLURI, "JorvakProject"))
    return Variant::ppxml;
  const xercesc::DOMElement *evaluator = Plexary::wrapElement(root)->getFirstElementChildNamed(Plexary::PLEXARY % "evaluator");
  if (!evaluator) return Variant::ppxml;
  string text;
  for (const xercesc::DOMNode *n = evaluator->getFirstChild(); n; n = n->getNextSibling())
    if (n->getNodeType() == xercesc::DOMNode::TEXT_NODE || n->getNodeType() == xercesc::DOMNode::CDATA_SECTION_NODE)
      text += Plexary::X() % n->getNodeValue();
  const size_t first = text.find_first_not_of(" \t\r\n"), last = text.find_last_not_of(" \t\r\n");
  const bool flat = first != string::npos && text.substr(first, last + 1 - first) == "xmlflat";
  return flat ? Variant::xml : Variant::ppxml;
}

// The files a flat model reads while it runs, each at its place relative to the model's file
// (a project's are found in its preprocessed document, by the instance library).
void copyDataFiles(const bfs::path &model, const bfs::path &modelDir) {
  auto parser = Plexary::DOMParser::create(static_cast<xercesc::DOMElement *>(nullptr));
  const shared_ptr<xercesc::DOMDocument> doc = parser->parse(model, nullptr, false);
  for (const auto &reference : JorvakFMI::dataFileReferences(doc->getDocumentElement())) {
    const bfs::path relative = JorvakFMI::carriedPath(reference, model.parent_path());
    bfs::create_directories((modelDir / relative).parent_path());
    copyFile(reference.file, modelDir / relative);
  }
}

// The loaded libraries that are no system library (ours and the modules'), each by the name
// it was loaded by: its SONAME when another library needed it, else the module file's name.
set<bfs::path> loadedOwnLibraries() {
  set<bfs::path> loaded;
  dl_iterate_phdr(
    [](dl_phdr_info *info, size_t, void *data) {
      const string name = info->dlpi_name ? info->dlpi_name : "";
      if (!name.empty() && name[0] == '/' && name.compare(0, 5, "/usr/") != 0 && name.compare(0, 5, "/lib/") != 0 &&
          name.compare(0, 7, "/lib64/") != 0)
        static_cast<set<bfs::path> *>(data)->insert(name);
      return 0;
    },
    &loaded);
  return loaded;
}

// A module file without the CppLibrary entry of `basename`: that module is loaded as a library
// another one needs (by its SONAME), and a second copy opened by the module file's name would
// register its classes twice (the FMU's files are copies, not links, so the loader cannot see
// that they are one).
void dropModuleLibrary(const bfs::path &moduleDir, const string &basename) {
  for (const auto &entry : bfs::directory_iterator(moduleDir)) {
    string text;
    {
      ifstream in(entry.path().string());
      text.assign(istreambuf_iterator<char>(in), istreambuf_iterator<char>());
    }
    const size_t attr = text.find("basename=\"" + basename + "\"");
    if (attr == string::npos) continue;
    const size_t start = text.rfind("<CppLibrary", attr), end = text.find('>', attr);
    if (start == string::npos || end == string::npos) continue;
    text.erase(start, end + 1 - start);
    // Direct write: a module file of the FMU's staging folder.
    ofstream(entry.path().string()) << text;
  }
}

// The libraries the module files name (CppLibrary basename="X": the runner opens libX.so).
set<string> moduleLibraryNames(const bfs::path &moduleDir) {
  set<string> names;
  if (!bfs::is_directory(moduleDir)) return names;
  for (const auto &entry : bfs::directory_iterator(moduleDir)) {
    ifstream in(entry.path().string());
    const string text((istreambuf_iterator<char>(in)), istreambuf_iterator<char>());
    for (size_t pos = 0; (pos = text.find("basename=\"", pos)) != string::npos;) {
      pos += 10;
      names.insert("lib" + text.substr(pos, text.find('"', pos) - pos) + ".so");
    }
  }
  return names;
}

// A library without its debugging information (objcopy, when the machine has it; else as it
// is): the debug sections are most of our libraries' size and no host needs them.
void copyLibrary(const bfs::path &from, const bfs::path &to) {
  const string src = from.string(), dst = to.string();
  char *const argv[] = {const_cast<char *>("objcopy"), const_cast<char *>("--strip-debug"), const_cast<char *>(src.c_str()),
                        const_cast<char *>(dst.c_str()), nullptr};
  pid_t pid;
  int status = 0;
  if (posix_spawnp(&pid, "objcopy", nullptr, nullptr, argv, environ) == 0 && waitpid(pid, &status, 0) == pid &&
      WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return;
  copyFile(from, to);
}

void copyTree(const bfs::path &from, const bfs::path &to, const bfs::path &skip) {
  bfs::create_directories(to);
  for (const auto &entry : bfs::directory_iterator(from)) {
    if (entry.path() == skip) continue;
    if (bfs::is_directory(entry.path()))
      copyTree(entry.path(), to / entry.path().filename(), skip);
    else
      copyFile(entry.path(), to / entry.path().filename());
  }
}

// zlib's default level: libzip's own default (the highest) takes three times as long for
// less than one per cent. The sanitizer build's libraries are ten times the size and its FMUs
// serve the tests only: the fastest level there.
#ifdef JORVAK_SANITIZE
const zip_uint32_t compressionLevel = 1;
#else
const zip_uint32_t compressionLevel = 6;
#endif

void zipTree(const bfs::path &root, const bfs::path &archive, bool compress) {
  int error = 0;
  zip_t *zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    const string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    throw runtime_error("Cannot create " + archive.string() + ": " + text);
  }
  auto fail = [&](const string &what) {
    const string text = what + ": " + zip_strerror(zip);
    zip_discard(zip);
    throw runtime_error(text);
  };
  for (bfs::recursive_directory_iterator it(root), end; it != end; ++it) {
    const string name = it->path().lexically_relative(root).generic_string();
    if (bfs::is_directory(it->path())) {
      if (zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) fail("Cannot add " + name);
      continue;
    }
    // The parser's lock files of the building run are no part of the model.
    const string file = it->path().filename().string();
    if (file.size() > 5 && file[0] == '.' && file.compare(file.size() - 5, 5, ".lock") == 0) continue;
    zip_source_t *source = zip_source_file(zip, it->path().c_str(), 0, -1);
    if (!source) fail("Cannot read " + it->path().string());
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      fail("Cannot add " + name);
    }
    if (zip_set_file_compression(zip, index, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, compress ? compressionLevel : 0) < 0)
      fail("Cannot compress " + name);
    // Shared libraries keep their execute permission when unpacked by tools that honour it.
    zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, (0100755u) << 16);
  }
  if (zip_close(zip) < 0) fail("Cannot write " + archive.string());
}

// The archive of `root` under a temporary beside `target` in the scheme of every replacing
// writer (swept by the next export once its writer is gone), on disk before it takes the
// target's name, the folder synced after: a kill or a loss of power leaves the last FMU or
// the whole new one.
void publishArchive(const bfs::path &root, const bfs::path &target, bool compress) {
  JorvakFileReplacement::ReplacementTemporary temporary;
  if (const int err = temporary.create(target.string(), 0666))
    throw runtime_error("Cannot create a temporary beside " + target.string() + ": " + strerror(err));
  const string partial = temporary.path();
  try {
    // libzip replaces the named file by its own finished one: that file is synced and renamed,
    // held open meanwhile, so that it counts as this writer's.
    zipTree(root, partial, compress);
    const int fd = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC);
    int err = fd < 0 ? errno : ::fsync(fd) == 0 ? 0 : errno;
    // Direct write: the rename that publishes the archive's locked temporary.
    if (err == 0 && ::rename(partial.c_str(), target.c_str()) != 0) err = errno;
    if (fd >= 0) ::close(fd);
    if (err != 0) throw runtime_error("Cannot write " + target.string() + ": " + strerror(err));
  } catch (...) {
    temporary.removeName();
    throw;
  }
  temporary.renamed();
  JorvakFileReplacement::syncFolderOf(target.string());
}

int createFMU(bool cosim, bool compress, const vector<string> &moduleDirs, const bfs::path &modelArg) {
  const bfs::path prefix = bfs::canonical("/proc/self/exe").parent_path().parent_path();
  if (!bfs::exists(modelArg)) throw runtime_error(modelArg.string() + ": no such file.");
  const bfs::path model = bfs::canonical(modelArg);
  const Variant variant = variantOf(model);
  static const char *const names[] = {"src", "xml", "ppxml"};
  const string variantName = names[static_cast<int>(variant)];

  TemporaryDirectory tmp;
  const bfs::path fmu = tmp.path / "fmu", modelDir = fmu / "resources" / "model", libDir = fmu / "resources" / "local" / "lib";
  for (const auto &dir : {fmu / "binaries" / "linux64", modelDir, libDir, fmu / "resources" / "local" / "share"})
    bfs::create_directories(dir);
  switch (variant) {
    case Variant::src: copyFile(model, modelDir / "libjorvakfmi_model.so"); break;
    case Variant::xml:
      copyFile(model, modelDir / "Model.flat.jvkx");
      copyDataFiles(model, modelDir);
      break;
    // The building run reads the project where it is (the name is taken relative to the model directory).
    // Direct write: a file of the FMU's staging folder.
    case Variant::ppxml: ofstream((modelDir / "XMLProjectFile.txt").string()) << model.lexically_relative(modelDir).string() << "\n"; break;
  }

  const bfs::path instanceLibrary = prefix / "lib" / ("libjorvak" + variantName + "_fmi.so");
  void *lib = dlopen(instanceLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) throw runtime_error("Unable to load the library '" + instanceLibrary.string() + "': " + dlerror());
  auto describe = reinterpret_cast<Describe>(dlsym(lib, "fmiModelDescription"));
  if (!describe) throw runtime_error("The library '" + instanceLibrary.string() + "' has no entry fmiModelDescription.");

  string systemName, description, integratorName;
  vector<string> modelFiles;
  {
    const bfs::path run = tmp.path / "run";
    bfs::create_directories(run);
    Plexary::InFolderOfThisThread inRun(run);
    try {
      description = describe(cosim, modelDir.string(), moduleDirs, &logger, systemName, modelFiles, integratorName);
    } catch (const exception &ex) {
      // The building run reads a copy (or a path relative to the copy's directory): the
      // message names the user's file instead.
      string text = ex.what();
      const string copies[] = {(modelDir / "Model.flat.jvkx").string(), (modelDir / "libjorvakfmi_model.so").string(),
                               (modelDir / model.lexically_relative(modelDir)).string()};
      for (const string &copy : copies)
        for (size_t pos; (pos = text.find(copy)) != string::npos;) text.replace(pos, copy.size(), model.string());
      throw runtime_error(text);
    }
  }
  if (variant == Variant::ppxml) {
    const bfs::path projectDir = model.parent_path();
    for (const auto &file : modelFiles) {
      const bfs::path relative = JorvakFMI::carriedName(file, projectDir);
      if (relative.empty())
        throw runtime_error(model.string() + ": the project reads " + file + ", which does not lie below " +
                            projectDir.string() + "; an FMU carries only the files below the project's directory.");
      bfs::create_directories((modelDir / relative).parent_path());
      copyFile(file, modelDir / relative);
    }
    // Direct write: a file of the FMU's staging folder.
    ofstream((modelDir / "XMLProjectFile.txt").string()) << model.filename().string() << "\n";
  }

  // The model folder is whole: the GUID digests it with the description.
  description = JorvakFMI::withGUID(description, JorvakFMI::modelGUID(description, modelDir));
  // The root's copy is the standard's; the one in resources/ serves a host that unpacks only
  // binaries/ and resources/ (the instance reads the root's when it is there).
  for (const bfs::path &file : {fmu / "modelDescription.xml", fmu / "resources" / "modelDescription.xml"}) {
    // Direct write: the model description in the FMU's staging folder.
    ofstream out(file.string());
    out << description;
    out.close();
    if (!out) throw runtime_error("Cannot write " + file.string() + ".");
  }

  copyFile(prefix / "lib" / (cosim ? "jorvak_cosim.so" : "jorvak_me.so"), fmu / "binaries" / "linux64" / "jorvak.so");
  copyTree(prefix / "share", fmu / "resources" / "local" / "share", prefix / "share" / "jorvak" / "examples");
  const bfs::path variantFile = bfs::canonical(instanceLibrary);
  const set<string> modules = moduleLibraryNames(fmu / "resources" / "local" / "share" / "jorvakmodules");
  for (const auto &file : loadedOwnLibraries()) {
    // The instance library goes in under its FMU name; the compiled model is in the model directory.
    if (bfs::canonical(file) == variantFile || file.string().rfind(tmp.path.string(), 0) == 0) continue;
    const string name = file.filename().string();
    copyLibrary(file, libDir / name);
    for (const auto &module : modules)
      if (name.rfind(module + ".", 0) == 0) dropModuleLibrary(fmu / "resources" / "local" / "share" / "jorvakmodules", module.substr(3, module.size() - 6));
  }
  // Opened at a model's first sparse solve, which the building run need not have reached.
  for (const char *optional : {"libtalvix-sparse.so"})
    if (bfs::exists(prefix / "lib" / optional)) copyLibrary(prefix / "lib" / optional, libDir / optional);
  copyLibrary(variantFile, libDir / "libjorvakXXX_fmi.so");
  for (const auto &dir : moduleDirs)
    for (const auto &entry : bfs::directory_iterator(dir))
      if (entry.path().filename().string().find(".jorvakmodule.xml") != string::npos)
        copyFile(entry.path(), fmu / "resources" / "local" / "share" / "jorvakmodules" / entry.path().filename());

  const bfs::path target = bfs::current_path() / (systemName + ".fmu");
  publishArchive(fmu, target, compress);
  cout << "Created " << target.string() << endl;
  // The host only chooses the communication steps: which integrator runs them is the model's choice.
  if (cosim) cout << "The co-simulation FMU integrates with the model's " << integratorName << "." << endl;
  return 0;
}

}

int main(int argc, char *argv[]) {
  bool cosim = false, compress = true;
  vector<string> moduleDirs;
  string model;
  for (int i = 1; i < argc; ++i) {
    const string arg = argv[i];
    if (arg == "--cosim")
      cosim = true;
    else if (arg == "--nocompress")
      compress = false;
    else if (arg == "--modulePath" && i + 1 < argc)
      moduleDirs.push_back(bfs::absolute(argv[++i]).string());
    else if (arg == "-h" || arg == "--help") {
      cout << usage;
      return 0;
    } else if (model.empty() && !arg.empty() && arg[0] != '-')
      model = arg;
    else {
      cerr << "jorvakCreateFMU: unexpected argument '" << arg << "'.\n" << usage;
      return 1;
    }
  }
  if (model.empty()) {
    cerr << "jorvakCreateFMU: no model given.\n" << usage;
    return 1;
  }
  try {
    return createFMU(cosim, compress, moduleDirs, model);
  } catch (const exception &ex) {
    cerr << ex.what() << endl;
  } catch (...) {
    cerr << "jorvakCreateFMU: unknown error" << endl;
  }
  return 1;
}
