#ifndef JORVAK_BENCH_EDITOR_BENCH_WINDOW_H
#define JORVAK_BENCH_EDITOR_BENCH_WINDOW_H

// The window of the model core's benchmarks: a parser and the project, nothing shown.

#include "editor/core/embed.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/plain_parser.h"
#include "editor/core/project.h"
#include <memory>
#include <stdexcept>
#include <QDir>

namespace editor_bench {

// The least a window must be for loading and copying.
class BenchWindow : public JorvakGUI::MainWindowInterface {
  public:
    BenchWindow() { JorvakGUI::mw = this; }
    ~BenchWindow() override { JorvakGUI::mw = nullptr; }
    JorvakGUI::PlainParser &getParser() override { return parser; }
    xercesc::DOMLSSerializer *getSerializer() override { return nullptr; }
    JorvakGUI::Project *getProject() override { return project; }
    JorvakGUI::FileItemData *addFile(const QFileInfo &) override { throw std::runtime_error("no files here"); }
    void removeFile(JorvakGUI::FileItemData *) override {}
    QString getProjectFilePath() const override { return "Project.jvkx"; }
    QDir getProjectDir() const override { return QDir::current(); }
    void setProjectModified(bool) override {}
    QStatusBar *getStatusBar() override { return nullptr; }
    QTreeView *getElementView() override { return nullptr; }
    QTreeView *getParameterView() override { return nullptr; }
    //! The project's items built from the document as the window opens a project.
    std::unique_ptr<JorvakGUI::Project> read(xercesc::DOMDocument *doc) {
      getElementRegistry().clear();
      std::unique_ptr<JorvakGUI::Project> p(JorvakGUI::Embed<JorvakGUI::Project>::create(doc->getDocumentElement(), nullptr));
      project = p.get();
      p->create();
      return p;
    }
    boost::filesystem::path getRunDirectory() const override { return runDirectory; }
    boost::filesystem::path runDirectory;
    JorvakGUI::PlainParser parser;
    JorvakGUI::Project *project = nullptr;
};

}

#endif
