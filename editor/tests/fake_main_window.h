#ifndef JORVAKGUI_TESTS_FAKE_MAIN_WINDOW_H
#define JORVAKGUI_TESTS_FAKE_MAIN_WINDOW_H

// A main window for tests of the model core: it owns a parser, a serializer, a status bar, two
// tree views and the list of referenced files, and installs itself as `mw` while it lives
// (the one it replaced comes back after it). The project file's directory is set by the test.

#include "editor/core/main_window_interface.h"
#include "editor/core/plain_parser.h"
#include <memory>
#include <vector>
#include <QDir>
#include <QString>

class QMainWindow;

namespace JorvakGUI {

class FakeMainWindow : public MainWindowInterface {
  public:
    explicit FakeMainWindow(const QString &projectFile = QDir::current().absoluteFilePath("Project.jvkx"));
    ~FakeMainWindow() override;

    PlainParser &getParser() override { return parser; }
    xercesc::DOMLSSerializer *getSerializer() override { return serializer; }
    Project *getProject() override { return project; }
    FileItemData *addFile(const QFileInfo &file) override;
    void removeFile(FileItemData *file) override;
    QString getProjectFilePath() const override { return projectFile; }
    QDir getProjectDir() const override;
    void setProjectModified(bool m) override { modified = m; }
    QStatusBar *getStatusBar() override;
    QTreeView *getElementView() override;
    QTreeView *getParameterView() override;
    //! Records the call, then walks the focused view.
    void expandToDepth(int depth) override;
    //! A fresh evaluator of the project's kind; of `evaluatorName` without a project.
    ParameterLevels updateParameters(EmbedItemData *item, bool skipRet = false) override;
    std::string evaluatorName = "xmlflat";
    //! With instanceTexts set: one instance per text, the texts as string values; else the
    //! least evaluation of the interface.
    InstanceValues evaluateForAllArrayPattern(const ParameterLevels &levels, const std::string &code,
                                              xercesc::DOMElement *element) override;
    std::vector<std::string> instanceTexts;
    //! Throws this text as a Plexary::DOMEvalException from the evaluation when set.
    std::string evaluationError;

    void setProject(Project *p) { project = p; }
    void setProjectFilePath(const QString &file) { projectFile = file; }
    //! The referenced files (owned).
    const std::vector<FileItemData *> &getFiles() const { return files; }
    //! The status bar's current message.
    QString statusMessage();
    //! How many files addFile parsed.
    int parsedFiles = 0;
    int expandCalls = 0;
    int lastDepth = 0;
    bool modified = false;

  private:
    MainWindowInterface *previous;
    PlainParser parser;
    xercesc::DOMLSSerializer *serializer;
    Project *project = nullptr;
    QString projectFile;
    std::vector<FileItemData *> files;
    std::unique_ptr<QMainWindow> window;
    QTreeView *elementView = nullptr;
    QTreeView *parameterView = nullptr;
};

}

#endif
