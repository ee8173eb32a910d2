#ifndef JORVAKGUI_TESTS_FAKE_MAIN_WINDOW_H
#define JORVAKGUI_TESTS_FAKE_MAIN_WINDOW_H

// A main window for tests of the model core: it owns a parser, a serializer, a status bar, two
// tree views and its project context (the referenced files and the element IDs), and installs
// itself as `mw` while it lives (the one it replaced comes back after it). The project file's
// directory is set by the test.

#include "editor/core/main_window_interface.h"
#include "editor/core/plain_parser.h"
#include "editor/core/tree_item_data.h"
#include <map>
#include <memory>
#include <vector>
#include <QDir>
#include <QString>

class QMainWindow;

namespace JorvakGUI {

class FlexibleBodyTool;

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
    int getStateSize() const override { return stateSize; }
    //! What getStateSize reports (as a window would after a preview).
    int stateSize = -1;
    QStatusBar *getStatusBar() override;
    QTreeView *getElementView() override;
    QTreeView *getParameterView() override;
    //! Records the call, then walks the focused view.
    void expandToDepth(int depth) override;
    //! A fresh evaluator of the project's kind; of `evaluatorName` without a project, knowing
    //! the scalars of `parameters`.
    ParameterLevels updateParameters(EmbedItemData *item, bool skipRet = false) override;
    std::string evaluatorName = "xmlflat";
    std::map<std::string, double> parameters;
    //! With instanceTexts set: one instance per text, the texts as string values; else the
    //! least evaluation of the interface.
    InstanceValues evaluateForAllArrayPattern(const ParameterLevels &levels, const std::string &code,
                                              xercesc::DOMElement *element) override;
    std::vector<std::string> instanceTexts;

    // The editing operations record each call as "name(arguments)": an element by its name,
    // a parameter by its name, a DOM element by its tag, null as "null". The new objects the
    // add operations receive are kept until the window goes.
    void openElementEditor(bool fromXML) override;
    void openParameterEditor(bool fromXML) override;
    void editElementSource() override { record("editElementSource()"); }
    void editParametersSource() override { record("editParametersSource()"); }
    void openCloneEditor() override { record("openCloneEditor()"); }
    void copyElement(bool cut) override;
    //! Returns `pasted`.
    xercesc::DOMElement *pasteElement(Element *parent, Element *element) override;
    void removeElement() override { record("removeElement()"); }
    void enableElement(bool enable) override;
    void exportElement(const QString &title) override;
    //! Returns `loaded`.
    xercesc::DOMElement *loadEmbedItemData(EmbedItemData *parent, const QString &title) override;
    void createAny(xercesc::DOMElement *element, Element *parent, const Plexary::FQN &kind) override;
    void createElement(ElementKind kind, xercesc::DOMElement *element, Element *parent, bool showError) override;
    void createDynamicSystemSolver(xercesc::DOMElement *element) override;
    void createSolver(xercesc::DOMElement *element) override;
    void moveElement(ElementKind kind, bool up) override;
    void addElement(ElementKind kind, Element *element, Element *parent) override;
    void selectSolver(Solver *solver) override;
    void addParameter(Parameter *parameter, EmbedItemData *parent) override;
    void copyParameter(bool cut) override;
    void pasteParameter(EmbedItemData *parent, Parameter *parameter) override;
    void moveParameter(bool up) override;
    void removeParameter() override { record("removeParameter()"); }
    void removeParameter(EmbedItemData *parent) override;
    void exportParameters() override { record("exportParameters()"); }
    void loadParameter(EmbedItemData *parent) override;
    void highlightObject(const std::string &ID) override;
    //! The one flexible body tool (no parent), made on the first call as the window does.
    QDialog *flexibleBodyTool() override;
    QString getFlexibleBodyToolInputDataFile() const override;
    FlexibleBodyTool *getFlexibleBodyTool() const { return tool.get(); }
    boost::filesystem::path getRunDirectory() const override { return runDirectory; }
    //! Where the result views read; set by the test.
    boost::filesystem::path runDirectory;

    //! The calls recorded, oldest first.
    std::vector<std::string> calls;
    xercesc::DOMElement *pasted = nullptr;
    xercesc::DOMElement *loaded = nullptr;
    //! The objects the add operations and selectSolver received, with their type names.
    std::vector<std::unique_ptr<ObjectFactoryBase>> received;
    //! Throws this text as a Plexary::DOMEvalException from the evaluation when set.
    std::string evaluationError;

    //! Builds into another context, as the window opens a project.
    using MainWindowInterface::BuildingInto;

    void setProject(Project *p) { project = p; }
    void setProjectFilePath(const QString &file) { projectFile = file; }
    //! The referenced files of the window's own context.
    const std::vector<FileItemData *> &getFiles() const { return ownContext().files; }
    //! The status bar's current message.
    QString statusMessage();
    //! How many files addFile parsed.
    int parsedFiles = 0;
    int expandCalls = 0;
    int lastDepth = 0;
    bool modified = false;

  private:
    void record(std::string call) { calls.push_back(std::move(call)); }
    //! Records name(object's type, parent) and keeps the object.
    void receive(const char *name, ObjectFactoryBase *object, TreeItemData *parent);
    MainWindowInterface *previous;
    PlainParser parser;
    xercesc::DOMLSSerializer *serializer;
    Project *project = nullptr;
    QString projectFile;
    std::unique_ptr<QMainWindow> window;
    QTreeView *elementView = nullptr;
    QTreeView *parameterView = nullptr;
    std::unique_ptr<FlexibleBodyTool> tool;
};

}

#endif
