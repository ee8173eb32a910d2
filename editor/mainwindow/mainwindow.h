#ifndef JORVAKGUI_MAINWINDOW_MAINWINDOW_H
#define JORVAKGUI_MAINWINDOW_MAINWINDOW_H

// The editor's one top-level window and the owner of what the editor holds at run time: the
// project document (the model itself), the parsers and the serializer, the element tree and
// the referenced files, the external process and the editor's temporary directory. It is the
// MainWindowInterface of the model: items reach it through `mw`.
//
// Opening a project parses it and builds its items before anything of the open project
// changes: a file that does not parse, or a project whose referenced files do not, leaves the
// open project as it was. Saving writes a temporary file beside the target and renames it over
// the target, so that a failed write never leaves half a file.

#include "editor/core/export.h"
#include <xercesc/util/XercesDefs.hpp>
#include "editor/core/main_window_interface.h"
#include "editor/core/plain_parser.h"
#include <memory>
#include <vector>
#include <boost/filesystem/path.hpp>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QString>
#include <QStringList>

class QAction;

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
class DOMImplementation;
class DOMLSSerializer;
}

namespace Plexary {
class DOMParser;
}

namespace JorvakGUI {

class ElementTreeModel;
class FlexibleBodyTool;
class ElementView;
class FileTreeModel;
class FileView;
class ParameterTreeModel;
class ParameterView;

class JORVAKGUI_EXPORT MainWindow : public QMainWindow, public MainWindowInterface {
    Q_OBJECT

  public:
    //! Builds the window from the program's arguments (without the program's name): the
    //! temporary directory, the schema catalog (from the runner jorvakxml of the installation),
    //! the parsers, the menus and views; then opens the project named by the first existing
    //! file argument or the first "*.jvkx" of a directory argument, else a new project.
    //! "--maximized" shows the window maximized; "--autoExit" closes it as soon as no external
    //! process runs. Throws std::runtime_error "Failed to call jorvakxml --dumpXMLCatalog
    //! <file>." when the catalog cannot be made (the temporary directory is removed again).
    explicit MainWindow(const QStringList &arguments);
    ~MainWindow() override;

    // MainWindowInterface
    PlainParser &getParser() override { return plainParser; }
    xercesc::DOMLSSerializer *getSerializer() override { return serializer; }
    //! The project shown; while a project is being opened, the one being built.
    Project *getProject() override { return loadingDoc ? loadingProject : project; }
    //! The file item of a referenced file, parsed on first use (files equal as QFileInfo
    //! are one); throws std::runtime_error "Unable to load or parse XML file: <absolute
    //! path>: <reason>".
    FileItemData *addFile(const QFileInfo &file) override;
    void removeFile(FileItemData *file) override;
    QString getProjectFilePath() const override;
    QDir getProjectDir() const override;
    void setProjectModified(bool modified) override { setWindowModified(modified); }
    QStatusBar *getStatusBar() override;
    QTreeView *getElementView() override;
    QTreeView *getParameterView() override;
    //! The walk of the view menu on the focused view, its rows laid out once at the end.
    void expandToDepth(int depth) override;
    //! The one flexible body tool (parent this window): made on the first call, after which the
    //! project's parameters are evaluated; shown modeless on every call.
    QDialog *flexibleBodyTool() override;
    QString getFlexibleBodyToolInputDataFile() const override;

    //! A right press on a row of the element (parameter) view: the row's menu, run and
    //! deleted; nothing for other buttons and rows without a menu.
    void elementViewClicked(const QModelIndex &index);
    void parameterViewClicked(const QModelIndex &index);

    //! An empty project (after maybeSave agreed).
    void newProject();
    //! Opens the file as the project; with updateRecent the project keeps the file as its
    //! own (title, Save, the recent list). A missing file shows "Project file does not
    //! exist." and changes nothing; a file that does not parse, or whose referenced files do
    //! not, is reported (status bar, standard error, exitOK false) and changes nothing.
    //! Returns whether the project was opened.
    bool loadProject(const QString &fileName, bool updateRecent);
    //! Asks for a file (after maybeSave agreed) and opens it.
    void loadProject();
    //! Writes the project document to fileName (empty: its own file); with clearModified the
    //! window is no longer modified. False, reported, when the write failed.
    bool saveProject(const QString &fileName = QString(), bool clearModified = true);
    //! Asks for a name, makes it the project's file and saves.
    bool saveProjectAs();
    //! Saves the project under the given name as its own file: the non-interactive part of
    //! saveProjectAs (".jvkx" appended when missing).
    bool saveProjectAs(QString fileName);
    //! Writes a referenced file of `files` and clears its modified flag.
    void saveReferencedFile(int index);
    //! Asks before unsaved changes are lost; true: the caller may go on.
    bool maybeSave();

    xercesc::DOMDocument *getDocument() const { return doc; }
    const std::vector<FileItemData *> &getFiles() const { return files; }
    ElementTreeModel *getElementModel() const { return elementModel; }
    ParameterTreeModel *getParameterModel() const { return parameterModel; }
    FileTreeModel *getFileModel() const { return fileModel; }
    FileView *getFileView() const { return fileView; }
    const boost::filesystem::path &getUniqueTempDir() const { return uniqueTempDir; }
    boost::filesystem::path getRunDirectory() const override { return uniqueTempDir; }
    const std::shared_ptr<Plexary::DOMParser> &getValidatingParser() const { return parser; }

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void buildMenus();
    void buildViews();
    QString projectFileArgument(const QStringList &arguments) const;
    //! Shows the failure in the status bar and on standard error and clears exitOK.
    void reportError(const QString &message);
    //! Undo history, clipboards and the window's modified mark of the previous project.
    void resetForProject();
    //! Removes the rows, deletes the project and the file items, clears the IDs.
    void emptyTrees();
    //! Builds the rows of the project and makes its row current.
    void showProject();
    //! The parameter tree of the element row `current` (a container row: its element), the
    //! outermost level first.
    void updateParameterTree(const QModelIndex &current);
    void setProjectFile(const QString &fileName);
    void writeDocument(xercesc::DOMDocument *document, const QString &fileName);

    std::vector<FileItemData *> files;
    Project *project = nullptr;
    ElementView *elementView = nullptr;
    ParameterView *parameterView = nullptr;
    FileView *fileView = nullptr;
    ElementTreeModel *elementModel = nullptr;
    ParameterTreeModel *parameterModel = nullptr;
    FileTreeModel *fileModel = nullptr;
    QString projectFile;
    QProcess process;
    boost::filesystem::path uniqueTempDir;
    QAction *actionSave = nullptr;
    QAction *actionSaveProject = nullptr;
    QElapsedTimer statusTime;
    xercesc::DOMDocument *doc = nullptr;
    QString configPath;
    std::shared_ptr<Plexary::DOMParser> parser;
    xercesc::DOMImplementation *impl = nullptr;
    PlainParser plainParser;
    xercesc::DOMLSSerializer *serializer = nullptr;
    // Documents made by impl (new projects), released with the window or the next project.
    xercesc::DOMDocument *ownDocument = nullptr;
    // While a project is opened aside: its document and project, which the items being built
    // see as the window's (its directory, its evaluator).
    xercesc::DOMDocument *loadingDoc = nullptr;
    Project *loadingProject = nullptr;
    FlexibleBodyTool *flexibleBodyToolWindow = nullptr;
};

}

#endif
