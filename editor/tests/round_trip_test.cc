// Every shipped example and every model file of the tests, read as the window reads it: saved
// unchanged byte for byte, and again after OK on each element's dialog without a change (the
// canonical XML equal; the lines that differ are listed in the table this test prints).
#include "editor/tests/element_dialogs_fixture.h"
#include "editor/core/document_form.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/element.h"
#include "editor/core/embed.h"
#include "editor/core/file_item_data.h"
#include "editor/core/group.h"
#include "editor/core/solver.h"
#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/dialogs/property_dialog.h"
#include "testsupport/files_under.h"
#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using namespace xercesc;
namespace fs = std::filesystem;

namespace jorvakgui_test {

namespace {

bool isModelFile(const fs::path &p) {
  const std::string name = p.filename().string();
  const auto endsWith = [&](const std::string &s) {
    return name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
  };
  return endsWith(".jorvak.xml") || endsWith(".jvkx");
}

// The shipped examples (as installed in the build tree) and the model files the tests read:
// those of the source tree, as the build configured them where it did.
std::vector<std::string> modelFiles() {
  std::set<std::string> names;
  for (const char *area : {"examples", "kernel", "modules", "fmi", "editor", "bindings"})
    for (const auto &e : fs::recursive_directory_iterator(fs::path(JORVAKGUI_SOURCE_DIR) / area)) {
      std::string name = e.path().filename().string();
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".in") == 0)
        name.resize(name.size() - 3);
      if (isModelFile(name))
        names.insert(name);
    }
  std::vector<std::string> files;
  for (const std::string &path : jorvak_test::filesUnder(JORVAKGUI_BUILD_DIR)) {
    const bool testsOrExamples = path.find("/tests/") != std::string::npos ||
                                 path.rfind(JORVAK_EXAMPLE_MODELS, 0) == 0 || path.rfind(JORVAK_EXAMPLE_PROJECTS, 0) == 0;
    if (testsOrExamples && names.count(fs::path(path).filename().string()) &&
        path.find("/Testing/") == std::string::npos)
      files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The numbers of the lines that differ between two texts (line by line), "" when none.
std::string differingLines(const std::string &a, const std::string &b) {
  std::istringstream x(a), y(b);
  std::string l, r, out;
  int n = 0, shown = 0;
  for (bool more = true; more;) {
    const bool hasL = static_cast<bool>(std::getline(x, l)), hasR = static_cast<bool>(std::getline(y, r));
    more = hasL || hasR;
    ++n;
    if (more && (hasL != hasR || l != r) && ++shown <= 10)
      out += (out.empty() ? "" : ",") + std::to_string(n);
  }
  return shown > 10 ? out + ",… (" + std::to_string(shown) + " lines)" : out;
}

// Where two texts part, with some text around: empty when they are equal.
std::string firstDifference(const std::string &a, const std::string &b) {
  if (a == b)
    return "";
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at])
    ++at;
  const std::size_t from = at > 80 ? at - 80 : 0;
  return "saved: ..." + a.substr(from, 160) + "\nread:  ..." + b.substr(from, 160);
}

// Files whose canonical form an unchanged OK changes, and why that is right.
const std::map<std::string, std::string> justified = {
  {"kinematic_wheel.jorvak.xml", "a template, no model: its tests put options where it says {MODEL_OPTIONS}, text "
                                 "the tyre model's schema has no place for, and the tyre model's dialog drops it"},
  {"weight_drop.jorvak.xml", "the weight's ref1 names the frame it defaults to, ../Frame[I], and the weight's "
                             "dialog leaves the default out: the same model"},
};

class RoundTripTest : public ElementDialogTest {
  protected:
    //! The project of the file as the window reads it; null for a file that holds none.
    Project *read(const std::string &file) {
      DOMDocument *doc = readProjectFile(file);
      if (!doc)
        throw std::runtime_error(file + ": " + window.getParser().lastError());
      const std::string root = Plexary::X() % doc->getDocumentElement()->getLocalName();
      if (root != "JorvakProject" && root != "Embed")
        return nullptr;
      project.reset(Embed<Project>::create(doc->getDocumentElement(), nullptr));
      window.setProject(project.get());
      project->create();
      return project.get();
    }
    //! The documents of the project: its own and those of the files it references, by path.
    std::vector<std::pair<std::string, const DOMDocument *>> documents(const std::string &file) const {
      std::vector<std::pair<std::string, const DOMDocument *>> docs{
        {file, project->getXMLElement()->getOwnerDocument()}};
      const fs::path folder = fs::path(file).parent_path();
      for (FileItemData *f : window.getFiles())
        if (fs::path path = f->getFileInfo().absoluteFilePath().toStdString(); path.parent_path() == folder)
          docs.emplace_back(path.string(), f->getXMLDocument());
      return docs;
    }
};

}

TEST_F(RoundTripTest, EveryModelIsSavedAsItWasRead) {
  const std::vector<std::string> files = modelFiles();
  ASSERT_GT(files.size(), 60u);
  int projects = 0;
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    if (!read(file))
      continue;
    ++projects;
    for (const auto &[path, doc] : documents(file))
      EXPECT_EQ(documentText(doc), jorvak_test::readFile(path)) << path;
  }
  EXPECT_GT(projects, 60);
}

namespace {

class EveryDialogOK : public RoundTripTest, public testing::WithParamInterface<std::string> {};

// A case a model file, named by its path below the build tree.
std::string modelCaseName(const testing::TestParamInfo<std::string> &info) {
  return jorvak_test::testNameOf(fs::relative(info.param, JORVAKGUI_BUILD_DIR).string());
}

}

// OK without a change on the dialog of each element, the solver and the project; the line of the
// table it prints says how many dialogs were opened and which lines of the file differ.
TEST_P(EveryDialogOK, KeepsTheModel) {
  const std::string &file = GetParam();
  if (!read(file))
    GTEST_SKIP() << file << " holds no project";
  std::vector<EmbedItemData *> items{project.get()};
  if (project->getSolver())
    items.push_back(project->getSolver());
  for (Element *e : elementsBelow(project->getDynamicSystemSolver(), true))
    items.push_back(e);
  int here = 0;
  for (EmbedItemData *item : items) {
    std::unique_ptr<QDialog> d(item->createPropertyDialog());
    auto *editor = dynamic_cast<EmbedItemPropertyDialog *>(d.get());
    if (!editor)
      continue;
    editor->toWidget();
    editor->show();
    editor->fromWidget();
    ++here;
  }
  EXPECT_GT(here, 0);
  std::string differences;
  const auto why = justified.find(fs::path(file).filename().string());
  for (const auto &[path, doc] : documents(file)) {
    const std::string saved = documentText(doc), original = jorvak_test::readFile(path);
    if (why == justified.end()) {
      EXPECT_EQ(firstDifference(canonical(saved, false), canonical(original, false)), "") << path;
    }
    if (const std::string lines = differingLines(original, saved); !lines.empty())
      differences += (differences.empty() ? "" : "; ") + fs::path(path).filename().string() + ": " + lines;
  }
  std::cout << "| model | dialogs opened | lines that differ |\n|---|---|---|\n"
            << "| " << fs::path(file).filename().string() << " | " << here << " | "
            << (differences.empty() ? "none" : differences)
            << (why == justified.end() ? "" : " (" + why->second + ")") << " |\n";
}

INSTANTIATE_TEST_SUITE_P(ModelFiles, EveryDialogOK, testing::ValuesIn(modelFiles()), modelCaseName);

}
