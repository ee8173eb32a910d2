#ifndef JORVAKGUI_MAINWINDOW_MAINWINDOW_H
#define JORVAKGUI_MAINWINDOW_MAINWINDOW_H

// The editor's one top-level window and the owner of what the editor holds at run time: the
// project document (the model itself), the parsers and the serializer, the element tree and
// the referenced files, the external process, the editor's temporary directory and the inline
// 3D view (the viewer's window, embedded: one editor window at a time in a process, as there is
// one viewer window at a time). It is the MainWindowInterface of the model: items reach it
// through `mw`.
//
// Opening a project parses it and builds its items before anything of the open project
// changes: a file that does not parse, or a project whose referenced files do not, leaves the
// open project as it was. Saving writes a temporary file beside the target and renames it over
// the target, so that a failed write never leaves half a file.

#include "editor/core/export.h"
#include <xercesc/util/XercesDefs.hpp>
#include "editor/core/main_window_interface.h"
#include "editor/core/plain_parser.h"
#include "editor/mainwindow/evaluation_wait.h"
#include "editor/trees/views.h"
#include "filereplacement/joint_publication.h"
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>
#include <boost/filesystem/path.hpp>
#include <QByteArray>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

class QAction;
class QDockWidget;
class QLabel;
class QShortcut;
class QUndoStack;

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
class DOMImplementation;
class DOMLSSerializer;
}

namespace Plexary {
class DOMEvalException;
class DOMParser;
}

namespace GlimraGUI {
class AbstractViewFilter;
class MainWindow;
class Object;
}

namespace JorvakGUI {

class EchoView;
class RunEvaluation;
class LinearSystemAnalysisDialog;
class StateTableDialog;
class PropertyDialog;
class ElementTreeModel;
class FlexibleBodyTool;
class FileTreeModel;
class FileView;
class ParameterTreeModel;
class ParameterView;
class Parameter;

class JORVAKGUI_EXPORT MainWindow : public QMainWindow, public MainWindowInterface {
    Q_OBJECT

  public:
    //! Builds the window from the program's arguments (without the program's name): the
    //! temporary directory, the schema catalog (from the runner jorvakxml of the installation),
    //! the parsers, the menus and views. Once the event loop runs (the window shown first), it
    //! opens the project named by the first file argument or the first "*.jvkx" of a
    //! directory argument, else a new project: isOpeningProject() says until when. A project
    //! argument that is not there (once what a save killed part way left of it is settled) is
    //! reported (a box, or standard error with --autoExit, exitOK false) and the window closes.
    //! "--maximized" shows the window maximized; "--autoExit" closes it as soon as no external
    //! process runs. Throws std::runtime_error "Failed to call jorvakxml --dumpXMLCatalog
    //! <file>." when the catalog cannot be made, and the viewer's std::runtime_error while
    //! another window of this process exists (the temporary directory is removed again).
    explicit MainWindow(const QStringList &arguments);
    ~MainWindow() override;

    //! True from the construction until the project of the arguments (or a new one) is open.
    bool isOpeningProject() const { return openingFirstProject; }
    //! True while an evaluation runs on an evaluation thread: one of the window's (the window
    //! waits for it) or a run's (the window answers meanwhile).
    bool isEvaluating() const { return evaluating || runEvaluation; }

    // MainWindowInterface
    PlainParser &getParser() override { return plainParser; }
    xercesc::DOMLSSerializer *getSerializer() override { return serializer; }
    //! The project shown; while a project is being opened, the one being built.
    Project *getProject() override { return loadingDoc ? loadingProject : project; }
    //! The file item of a referenced file in getContext(), parsed on first use (files equal
    //! as QFileInfo are one; only the files of the project shown have rows); throws
    //! std::runtime_error "Unable to load or parse XML file: <absolute path>: <reason>".
    FileItemData *addFile(const QFileInfo &file) override;
    void removeFile(FileItemData *file) override;
    QString getProjectFilePath() const override;
    QDir getProjectDir() const override;
    void setProjectModified(bool modified) override { setWindowModified(modified); }
    void fileModifiedChanged() override { updateWindowTitle(); }
    QStatusBar *getStatusBar() override;
    QTreeView *getElementView() override;
    QTreeView *getParameterView() override;
    //! The walk of the view menu on the focused view, its rows laid out once at the end.
    void expandToDepth(int depth) override;
    //! The one flexible body tool (parent this window): made on the first call, after which the
    //! project's parameters are evaluated; shown modeless on every call.
    QDialog *flexibleBodyTool() override;
    QString getFlexibleBodyToolInputDataFile() const override;

    //! Highlights the objects of that ID in the inline 3D view (none for an empty ID) and
    //! keeps it as the current highlight.
    void highlightObject(const std::string &ID) override;
    //! The embedded viewer, on the preview's file pair of the temporary directory.
    GlimraGUI::MainWindow *getInlineViewer() const { return inlineViewer; }
    //! Copies a file byte for byte in blocks of 10240 bytes; the target is created or
    //! truncated (empty when the source does not open); nothing is reported.
    static void copyFile(const boost::filesystem::path &from, const boost::filesystem::path &to);

    //! A right press on a row of the element (parameter) view: the row's menu, run and
    //! deleted; nothing for other buttons and rows without a menu.
    void elementViewClicked(const QModelIndex &index);
    void parameterViewClicked(const QModelIndex &index);

    //! An empty project (after maybeSave agreed).
    void newProject();
    //! Opens the file as the project; with updateRecent the project keeps the file as its
    //! own (title, Save, the recent list). A missing file shows missingProjectText (a box;
    //! with --autoExit reported) and changes nothing; a file that does not parse, or whose
    //! referenced files do not, is reported (status bar, standard error, exitOK false) and changes nothing. What a
    //! save killed part way left beside the project and its referenced files is settled before
    //! they are read, and said (noteSettledSaves). Returns whether the project was opened.
    bool loadProject(const QString &fileName, bool updateRecent);
    //! Asks for a file (after maybeSave agreed) and opens it.
    void loadProject();
    //! Writes the project document to fileName (empty: its own file, asked for when it has
    //! none) together with the referenced files of those indices (`files`): all of them or,
    //! on any failure or a declined overwrite, none (the status bar names the files kept). With
    //! clearModified the window is no longer modified. False, reported, when a write failed.
    bool saveProject(const QString &fileName = QString(), bool clearModified = true,
                     const std::vector<int> &withFiles = {});
    //! Asks for a name, makes it the project's file and saves.
    bool saveProjectAs();
    //! Saves the project under the given name as its own file (with those referenced files, as
    //! saveProject): the non-interactive part of saveProjectAs (".jvkx" appended when missing).
    bool saveProjectAs(QString fileName, const std::vector<int> &withFiles = {});
    //! Writes a referenced file of `files` and clears its modified flag.
    bool saveReferencedFile(int index);
    //! File > Save: what this window changed (the project when it is modified or not on disk,
    //! and every modified referenced file), together or not at all; a file it did not change is
    //! left as it is on disk. Nothing changed: nothing written, the status bar says so.
    bool saveProjectAndFiles();
    //! Asks before unsaved changes are lost; true: the caller may go on.
    bool maybeSave();

    //! A project from a template of the template directory (no file of its own).
    void newProjectFromTemplate();
    //! Writes the project as a named template (asks before replacing one).
    void saveProjectAsTemplate();
    //! Shows the template directory in the desktop's file manager.
    void manageTemplates();
    //! The autosave: writeRecovery, not while an evaluation runs (title, URI and mark stay).
    void autoSaveProject();
    //! The recovery file of a project or referenced file beside it: ".<name>.autosave" for
    //! tag 1, ".<name>.autosave-<tag>" for the others (each window writes under a tag of its own).
    static QString recoveryFile(const QString &file, int tag = 1);
    //! Whether the project or a referenced file holds changes not saved.
    bool hasUnsavedChanges() const;
    //! The editor ends by SIGTERM or SIGINT: nobody can be asked, so unsaved changes go into
    //! the recovery files now (autosave on or off) and stay; standard error names them, or says
    //! that they could not be written and what was kept.
    void endBySignal(int signal);
    //! Puts the name first in the recent list (at most five, no duplicates) and shows it.
    void setCurrentProjectFile(const QString &fileName);
    void updateRecentProjectFileActions();
    void openRecentProjectFile();

    // Shell commands.
    void help();
    void about();
    void relnotes();
    void cut() { copy(true); }
    void moveUp() { move(true); }
    void moveDown() { move(false); }

    // Structural editing of the focused tree's current row.
    void copy(bool cut);
    void paste();
    void remove();
    void move(bool up);
    void edit();
    void copyElement(bool cut) override;
    xercesc::DOMElement *pasteElement(Element *parent, Element *element) override;
    void removeElement() override;
    void enableElement(bool enable) override;
    void createAny(xercesc::DOMElement *element, Element *parent, const Plexary::FQN &kind) override;
    void createElement(ElementKind kind, xercesc::DOMElement *element, Element *parent, bool showError) override;
    void moveElement(ElementKind kind, bool up) override;
    void copyParameter(bool cut) override;
    void removeParameter() override;
    void removeParameter(EmbedItemData *parent) override;
    void pasteParameter(EmbedItemData *parent, Parameter *parameter) override;
    void moveParameter(bool up) override;
    //! The property dialog of the current element (a new element's, whose Cancel undoes the
    //! add, when not `config`); nothing while another editor is open or the item has no dialog yet.
    void openElementEditor(bool config = true) override;
    void openParameterEditor(bool config = true) override;
    void openCloneEditor() override;
    void editElementSource() override;
    void editParametersSource() override;
    void addElement(ElementKind kind, Element *element, Element *parent) override;
    void addParameter(Parameter *parameter, EmbedItemData *parent) override;
    void selectSolver(Solver *solver) override;
    xercesc::DOMElement *loadEmbedItemData(EmbedItemData *parent, const QString &title) override;
    void loadParameter(EmbedItemData *item) override;
    void createDynamicSystemSolver(xercesc::DOMElement *element) override;
    void createSolver(xercesc::DOMElement *element) override;
    void exportElement(const QString &title) override;
    void exportParameters() override;
    //! Marks the change of `item`: its referenced file, or the window.
    void updateReferences(EmbedItemData *item);
    void updateParameterReferences(EmbedItemData *item);
    //! The other items that embed the same file show the new names (values) too.
    void updateNames(EmbedItemData *item);
    void updateValues(EmbedItemData *item);

    // Undo: snapshots of every document (the project document first, then the referenced
    // files), each kept as compressed XML text in a QUndoStack. The stack's clean state is the
    // state last saved: undo and redo set the window's modified mark from it, and a change
    // that takes no snapshot leaves it for good. At most maxUndo snapshots are kept and at
    // most maxUndoBytes bytes of them together (the newest is always kept); the oldest go.
    //! Throws what serializing a document throws (running out of memory).
    void updateUndos();
    void undo();
    void redo();
    //! Runs an edit of the model from a slot (Apply, OK): whatever it throws is caught and
    //! reported ("<what> failed: <message>" in the echo view, the status bar and on standard
    //! error, exitOK false), and the model's documents become again what they were before
    //! the edit (the items are rebuilt from them). False then. Costs a copy of the documents.
    bool editSafely(const QString &what, const std::function<void()> &edit);
    //! The text of the exception being handled: an exception's own, the message of a DOM or
    //! XML library error, "out of memory" for a failed allocation (then *outOfMemory is set),
    //! "Unknown exception" for anything else.
    static QString currentFailure(bool *outOfMemory = nullptr);
    //! Runs the body of a slot that changes no document by itself (runs, undo, redo):
    //! whatever it throws is caught and reported as editSafely does. False then.
    bool runSafely(const QString &what, const std::function<void()> &body);
    //! Builds the items and rows again from the documents, keeping the element tree's state.
    void rebuildTree();
    int getNumberOfUndos() const;
    int getNumberOfRedos() const;
    int getMaxUndo() const { return maxUndo; }
    long long getMaxUndoBytes() const { return maxUndoBytes; }
    void setMaxUndoBytes(long long bytes) { maxUndoBytes = bytes; }
    //! The bytes the kept snapshots hold now (undone ones hold two states).
    long long getUndoBytes() const;

    // Parameter evaluation in the editor's process.
    ParameterLevels updateParameters(EmbedItemData *item, bool exceptLatestParameter = false) override;
    InstanceValues evaluateForAllArrayPattern(const ParameterLevels &levels, const std::string &code,
                                              xercesc::DOMElement *element) override;
    //! The counter names of the levels (those that have one), in level order.
    static std::vector<std::string> counterNames(const ParameterLevels &levels);
    using EvaluationProgress = EvaluationWait::Progress;
    //! Runs `work`, calls of that evaluator only, on a thread of its own. An evaluation that
    //! lasts longer than busyDelayMs gets a modal dialog, while this thread handles events
    //! again: its bar shows what `progress` (called on this thread, read from the work as it
    //! goes) says, else that the evaluation runs; its "Stop" makes the evaluation end with
    //! the interpreter's interrupt error (wasEvaluationStopped says so afterwards).
    //! When the application quits meanwhile (SIGTERM, SIGINT), the evaluation is interrupted
    //! and waited for. Rethrows what `work` threw. Throws std::runtime_error when an
    //! evaluation runs already (an event that came while waiting). A run's evaluation that
    //! goes gives way first (yieldRunEvaluation).
    void evaluateAside(const std::shared_ptr<Plexary::Eval> &ev, const std::function<void()> &work,
                       const std::function<EvaluationProgress()> &progress = {});
    //! Whether the user pressed Stop during the last evaluateAside.
    bool wasEvaluationStopped() const { return evaluationStopped; }
    //! Thrown while a model is held unevaluated: no failure, the model is merely not
    //! evaluated yet.
    struct EvaluationHeld : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    //! Throws EvaluationHeld while restored changes, or a model whose evaluation was
    //! stopped while it was opened, are held unevaluated (see evaluationHeld); ends the hold
    //! once the model was changed or another project opened.
    //! Called before work that only an evaluation needs (the copy of a large model and its
    //! validation), so that a refused evaluation costs nothing.
    void refuseHeldEvaluation();
    //! A widget's evaluation through evaluateAside; on an evaluation's own thread (work of the
    //! window's that reads a widget) in place.
    void evaluateForWidget(const std::function<void()> &work) override;
    static constexpr int busyDelayMs = 700;
    //! How long after Stop (or a signal) an evaluation may take to end before the window says
    //! that it does not stop (a signal then ends the editor).
    static constexpr int stopNoticeMs = 3000;
    //! True while the evaluation asked to stop has not ended within stopNoticeMs.
    bool isEvaluationStuck() const { return evaluationStuck; }
    static constexpr unsigned evaluationStackBytes = 64u << 20;

    // Runs (all in `process`, one at a time).
    void simulate();
    //! The preview. While one evaluates or runs, it is of the model before this change: it
    //! gives way (its evaluation interrupted, its runner ended, its result never shown), and
    //! the new one starts once it has ended.
    void refresh();
    //! Task 0: the full simulation; any other: the first-step preview of "JVK_tmp". The model
    //! is copied here and evaluated into the flat file on a thread of its own, the window
    //! answering meanwhile (the status bar shows how far it has got, with Stop); the runner
    //! starts once the evaluation has ended (runEvaluated).
    void jorvakxml(int task);
    void debug();
    void createFMU();
    //! The FMU creation without its dialog: `target` replaced only by a finished FMU.
    void createFMU(const QString &target, bool cosim, bool nocompress);
    void interrupt();
    void kill();
    void glimra();
    void plotrana();
    //! The result dialogs, made at their first use and reread after every run.
    void linearSystemAnalysis();
    void showStateTable();
    void xmlHelp(const QString &text = QString());
    //! The name of the system of the last run (from its flat file; the model's otherwise).
    QString getRunSystemName() const;
    //! Sets the switch of the editor's debug messages (and reinstalls the debug stream).
    void setDebugStreamActive(bool active);
    //! A run goes: its evaluation or its program, or one that gave way is to start again.
    bool isRunning() const { return runEvaluation || process.state() != QProcess::NotRunning || runAgainTask >= 0; }
    const QProcess &getProcess() const { return process; }
    //! Whether the last full run's results were never exported (quitting asks about them).
    bool hasUnexportedResults() const { return resultsUnexported; }
    //! What the status bar keeps saying of the last run that failed (empty after a success).
    QString getRunFailureNote() const;
    //! The note above the 3D view while its picture is older than the model's last preview,
    //! which failed (hidden otherwise; null without the view).
    QLabel *getStaleViewNote() const { return staleViewNote; }
    //! The stale view's note after a failed preview, and after a preview refused because the
    //! restored model is not evaluated yet (no preview ran).
    static const char *const staleViewMessage;
    static const char *const heldViewMessage;
    //! The stale view's note after a preview the user stopped, and after a preview refused
    //! because the user stopped the evaluation of the model while it was opened.
    static const char *const stoppedViewMessage;
    static const char *const heldStoppedViewMessage;

    // Result export (copies of the run directory's files).
    void saveDataAs();
    //! Before what removes the results of the last full run (`how` they go, "which the new run
    //! removes"): where they were never exported, the user may export them first (the
    //! default), let them go, or stay (false). True without such results and under --autoExit.
    bool mayRemoveUnexportedResults(const QString &how);
    void saveJorvakH5DataAs();
    void saveGlimraDataAs();
    void saveStateVectorAs();
    void saveStateTableAs();
    void saveLinearSystemAnalysisAs();
    //! Asks before files are copied into a directory that is not empty (true: go on).
    bool askOverwriteDirectory(const QString &directory);
    //! All results into `directory` under the names "Export all data" gives.
    void saveDataTo(const QString &directory, bool autoExport);

    //! The options dialog (applyOnly: the stored values applied without showing it).
    void openOptionsMenu(bool applyOnly = false);
    //! Upgrades an old model file and writes it where the user says.
    void convertDocument();
    //! The conversion itself, on a parsed document.
    static void convertDocument(xercesc::DOMDocument *document);

    xercesc::DOMDocument *getDocument() const { return doc; }
    EchoView *getEchoView() const { return echoView; }
    QTimer &getAutoSaveTimer() { return autoSaveTimer; }
    bool getAutoRefresh() const { return autoRefresh; }
    QAction *findAction(const QString &text) const;
    //! The referenced files of the project shown.
    const std::vector<FileItemData *> &getFiles() const { return ownContext().files; }
    ElementTreeModel *getElementModel() const { return elementModel; }
    ParameterTreeModel *getParameterModel() const { return parameterModel; }
    FileTreeModel *getFileModel() const { return fileModel; }
    FileView *getFileView() const { return fileView; }
    const boost::filesystem::path &getUniqueTempDir() const { return uniqueTempDir; }
    boost::filesystem::path getRunDirectory() const override { return uniqueTempDir; }
    int getStateSize() const override { return stateSize; }
    //! A refusal of the last run located in the model: the file, the XPath of the element (or
    //! attribute) and the runner's message, as the runner's error links give them.
    struct RunError {
        QString file, xpath, message;
        int line = 0; // in the file; 0 when the runner did not say
    };
    const std::vector<RunError> &getRunErrors() const { return runErrors; }
    const std::shared_ptr<Plexary::DOMParser> &getValidatingParser() const { return parser; }

  public Q_SLOTS:
    //! A pick in the inline view: the picked object's element (for a body of a compound
    //! without an ID, the nearest compound's) becomes the element tree's current row; nothing
    //! without an object or for an ID no element has.
    void selectElement(const std::string &ID, GlimraGUI::Object *object);

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    //! A modified mark set while the undo stack is at its clean state comes from a change
    //! without a snapshot: the saved state can no longer be reached by undo or redo.
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

  private:
    enum class RunKind { none, simulation, preview, debug, fmu };
    //! The embedded viewer on a copy of the installation's seed pair, tied to the window.
    void initInlineGlimra();
    //! The viewer's scene menu (without its camera release) before `before` on the menu bar,
    //! its scene tool bar into this window's bars, both led by the refresh action.
    void takeSceneViewPieces(QMenu *before, QMenu *tools);
    void buildCentralWidget();
    void deleteInlineViewer();
    void buildMenus();
    void buildViews();
    void buildDocks();
    void installMessageStreams();
    //! Runs `show` now on the window's thread, else queued to it.
    void onWindowThread(const std::function<void()> &show);
    //! Releases a document of the parser or one made by cloning or by impl.
    void releaseDocument(xercesc::DOMDocument *document);
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void processError(QProcess::ProcessError error);
    void updateEchoView();
    void updateStatus();
    //! Refuses a second program while one runs (a message, false).
    bool mayStart();
    //! The end of a run's evaluation: a failure or a stop is said as before a runner starts,
    //! else the runner starts on the flat file. One that gave way says nothing; the run asked
    //! for meanwhile follows.
    void runEvaluated();
    //! The window evaluates model code itself (a dialog, a widget): a run's evaluation that
    //! goes is interrupted and waited for (the interpreter is then this thread's again) and
    //! starts again afterwards. On another thread nothing.
    void yieldRunEvaluation();
    //! Starts the run that gave way, once nothing evaluates or runs (else at the next end).
    void startRunAgain();
    void scheduleRunAgain();
    //! The run's evaluation gives way (its outcome is not shown) / is stopped by the user;
    //! either is asked again until it has ended.
    void supersedeRunEvaluation();
    void stopRunEvaluation();
    //! The editor ends: the run's evaluation is stopped and waited for (`said`: as a stop is
    //! said); one that does not end within stopNoticeMs ends the editor with `status`.
    void endRunEvaluation(int status, bool said = true);
    void enableRunActions();
    //! The run copy of the project (IDs, inlined references), with the project's URI, a
    //! document of `of` (by default the window's validating parser).
    std::shared_ptr<xercesc::DOMDocument> runCopy(const std::shared_ptr<Plexary::DOMParser> &of = nullptr);
    //! The run copy, not preprocessed, written to `file`; a failure is reported (false).
    bool writeRunCopy(const QString &file);
    //! In a handler: the message of a run copy's or its preprocessing's failure.
    QString runCopyFailure() const;
    //! In a handler of an evaluation the user stopped: that it was stopped, with the
    //! file it evaluated and the interpreter's last word on it ("The evaluation of <file> was
    //! stopped (KeyboardInterrupt).").
    static QString stoppedEvaluationText();
    void startProgram(const QString &program, const QStringList &arguments);
    //! A run that could not start: the echo view (an error; a warning when `stopped`: no value
    //! was refused, and no row is marked), the status bar and standard error say why.
    void runFailed(const QString &error, bool stopped = false);
    //! Shows plain text (escaped here) in the echo view as one message of that kind
    //! ("INFO", "WARN", "ERROR", ...).
    void echoMessage(const char *kind, const QString &text);
    //! The end of a run of this kind: a failure is said in the status bar (kept until a run
    //! succeeds) and, for a preview, above the 3D view (kept until a preview succeeds).
    void showRunOutcome(RunKind kind, bool success);
    //! Shows or hides the note above the 3D view that its picture is not the model's; `notRun`:
    //! the note says that no preview ran (the restored changes are held unevaluated); else,
    //! while runStopped, that the user stopped it.
    void showStaleViewNote(bool shown, bool notRun);
    void enableResultActions(bool enable);
    //! Copies a file of the run directory over `to` (nothing when it is missing). A copy that
    //! fails leaves `to` as it was and is reported (echo view, status bar, standard error,
    //! exitOK false): false.
    bool copyResult(const QString &name, const QString &to);
    QString projectDirectory(bool canonical) const;
    //! The parameter levels of the element row `current` (a container row: its element), the
    //! outermost first, and its highlight; other rows change nothing.
    void elementChanged(const QModelIndex &current);
    //! The documents shown now (the project's first).
    std::vector<xercesc::DOMDocument *> currentDocuments();
    class Snapshot;
    //! One document of a snapshot: its URI and its XML text, compressed.
    struct PackedDocument {
        QString uri;
        QByteArray text;
    };
    using PackedState = std::vector<PackedDocument>;
    PackedState packDocuments();
    //! A document's text as a snapshot keeps it (compressed): equal texts pack equal.
    static QByteArray packText(const std::string &text);
    //! The text of each document as this editor last read it from its file or saved it there,
    //! packed, by the document's URI: after an undo or a redo, a document is modified exactly
    //! when its text differs from it (a document without one: by the undo stack's clean state).
    std::map<QString, QByteArray> savedTexts;
    static QString uriOf(const xercesc::DOMDocument *document);
    //! The document's text is its file's now (read or written), or (`text` empty) no longer.
    void rememberSavedText(const xercesc::DOMDocument *document, const std::string &text);
    void rememberSavedText(const xercesc::DOMDocument *document);
    //! Makes the packed documents current and builds the items from them; `replaced` is the
    //! state they replace (a referenced file whose text differs is marked modified). False,
    //! reported, when a document does not parse (nothing changed then).
    bool restoreDocuments(const PackedState &state, const PackedState &replaced);
    //! The project moved from the folder `from` to the file `uri`: the project document of
    //! every snapshot is rebased as the document was (its relative file references rewritten)
    //! and gets that URI. When one cannot be rebased, the undo steps are dropped (reported).
    void rebaseSnapshots(const QDir &from, const QDir &to, const QString &uri);
    //! Runs `change` with a snapshot of the state before it pushed as the next undo step when
    //! the change made any document differ; returns whether it did.
    bool snapshotIfChanged(const std::function<void()> &change);
    //! After an undo or a redo to the state `shown`: the actions, the modified marks (from the
    //! saved texts), the preview.
    void undoStepDone(const PackedState &shown);
    //! Drops the oldest snapshots beyond maxUndo and maxUndoBytes.
    void trimUndos();
    //! Keeps only the snapshots [first, end) of the stack (all of them done).
    void keepUndos(int first, int end);
    void makeUndoStack();
    void clearUndos();
    //! Removes the rows and the project's items (the documents stay), the element tree's
    //! state saved into `state`.
    void dropItems(ElementView::Node &state);
    //! The project's items from `doc` (reported when they cannot be built) and their rows,
    //! with the element tree's state restored.
    void showItems(const ElementView::Node &state);
    //! The runner's options that route its messages to the echo view and the status bar.
    QStringList messageArguments() const;
    template <class T> void createElementOfKind(xercesc::DOMElement *element, Element *parent, bool showError);
    template <class T> void moveElementOfKind(bool up);
    template <class T>
    void addElementOfKind(T *element, Element *parent, void (Element::*add)(T *), xercesc::DOMElement *(Element::*container)(),
                          void (ElementTreeModel::*row)(T *, const QModelIndex &));
    //! Shows the editor (filled from the XML unless a new item's, whose Cancel undoes its add:
    //! cancelAdd); the menus wait until it closes. False (nothing shown) without a dialog.
    bool startEditor(PropertyDialog *dialog, bool config);
    //! The largest extent of what the 3D view draws of the model (0: nothing, or no view).
    double drawnModelExtent() const;
    //! Undoes the add of the item whose dialog was cancelled (its snapshot the last step) and
    //! drops it from the redo steps.
    void cancelAdd();
    //! True when the file does not exist or the user agrees to replace it.
    bool askReplace(const QString &file);
    //! A new document holding a copy of the element, written to the file (failures reported).
    void writeCopy(const xercesc::DOMElement *element, const QString &file);
    //! Runs `write` on OK and on every Apply; a new item's dialog rejected before its first
    //! write undoes the add.
    void onWrite(PropertyDialog *dialog, const std::function<void()> &write, bool cancelAfterApply);
    //! Runs a dialog's `write`; when it changed a document (or made a new item's first
    //! content), the state before becomes an undo step (not for a new item) and the change is
    //! marked on the dedicated file, else on the project. False: nothing changed, nothing marked.
    bool writeChanges(FileItemData *dedicated, bool newItem, const std::function<void()> &write);
    //! The state before a change as the next undo step.
    void pushSnapshot(PackedState before);
    //! OK or Apply of an element's (a parameter's) dialog.
    void writeEditor(PropertyDialog *dialog, EmbedItemData *item, Parameter *parameter);
    //! What the output of the run that ended tells the editor: the model's state size, and
    //! the refusals located in the model, which mark the open element dialog (Apply), or the
    //! dialog OK just closed, opened again.
    void takeRunReport();
    //! The same from that output (a failure of the run's preparation in the editor).
    void takeRunReport(const QString &output);
    //! A located refusal in the model's words: the element it names by its tag, name and line
    //! in the model's file (for the runner's path of the element).
    QString inTheModelsWords(const RunError &error) const;
    //! Where in the model a located error is, as the element tree shows it: "<row path>:
    //! <field>" (the property element of the row's element that holds it, or "parameter <name>"),
    //! the path alone for the row's element itself, empty when no row holds the location.
    QString placeOf(const Plexary::DOMEvalException &error) const;
    //! Where a refusal the runner located at that element is: " (<file>:<line>)", or for an
    //! element Edit XML put in " (<file>, line <k> of the text put in by Edit XML)", k the line of the
    //! refused element in the text typed.
    static QString refusalPlace(const RunError &error, const xercesc::DOMElement *located);
    //! The error's text (what()) with its place before its message ("<place>: <message>").
    QString withPlace(const Plexary::DOMEvalException &error) const;
    //! The element of the editor's documents a refusal names (null when none of them holds it).
    xercesc::DOMElement *locate(const RunError &error) const;
    //! The editor's document of that file (relative: to the project's folder), null for none.
    xercesc::DOMDocument *documentOf(const QString &file) const;
    //! Marks the dialog of the item with the first refusal located in the item's element.
    bool markRunErrors(PropertyDialog *dialog, EmbedItemData *item);
    //! Marks the element tree's rows whose elements hold the last report's refusals (the
    //! innermost row of each, with the reason and the line); the others lose their marks.
    //! O(rows × refusals).
    void markRefusedRows();
    //! The parameters whose names the text of a refused value (a leaf element) uses, as the
    //! levels of the innermost row holding it see them (an inner level's name hides an outer
    //! one's); none for a number.
    std::vector<Parameter *> parametersUsedAt(const xercesc::DOMElement *refused) const;
    //! "<name> = <value>, ... makes <field> = <text> refused: " for a refusal of a value the
    //! parameters made; empty for a value written out.
    QString parametersCause(const RunError &error) const;
    //! Marks the parameter tree's rows of the parameters that made the last report's refusals;
    //! the others lose their marks.
    void markRefusedParameters();
    //! Redraws the item's row in the element tree (its texts are read anew); its child rows
    //! stay, as a property dialog changes no children.
    void refreshElementRow(EmbedItemData *item);
    QString projectFileArgument(const QStringList &arguments) const;
    //! The project of the arguments (absolute path, empty for none), else a new project.
    void openFirstProject(const QString &file);
    //! Ends the program with that status while an evaluation that was asked to stop still
    //! runs: the recovery files are written (with unsaved changes), the run directory goes.
    [[noreturn]] void abandonEvaluation(int status);
    //! Shows the failure in the status bar and on standard error and clears exitOK.
    void reportError(const QString &message);
    //! Runs a save the user asked for; the failures it reported (reportError) are also shown
    //! in the echo view and, unless nobody can answer (--autoExit), in a box.
    void saveAsked(const std::function<void()> &save);
    //! A write of a file of the user's failed and was reported: the echo view and a box say it too.
    void showWriteFailure(const QString &message);
    //! Undo history, clipboards and the window's modified mark of the previous project.
    void resetForProject();
    //! Removes the rows, deletes the project and the file items, clears the IDs.
    void emptyTrees();
    //! Builds the rows of the project and makes its row current.
    void showProject();
    void setProjectFile(const QString &fileName);
    //! The project's name with the modified mark: "*" for the project or any referenced file.
    void updateWindowTitle();
    void writeDocument(xercesc::DOMDocument *document, const QString &fileName);
    //! The project (to projectTarget; empty: not the project) and the referenced files of those
    //! indices, each in the form it was read, written together or none of them (safe_write.h).
    bool writeTogether(const QString &projectTarget, const std::vector<int> &fileIndices, bool clearModified);
    //! The indices of the referenced files that hold unsaved edits.
    std::vector<int> modifiedFileIndices() const;
    //! Settles what saves killed part way left beside the file (settleInterruptedSaves) and
    //! says each outcome in the echo view (a warning), the status bar and on standard error;
    //! kept in settledSaves too, which an opening says again once its preview began.
    QStringList noteSettledSaves(const QString &file);
    //! While one lives (an opening with its files, a save), each sentence of the settlements
    //! is said once, however many of its files lead to the same journal, and again after a
    //! choice only where the state it tells has changed.
    class SettlementsSaidOnce {
      public:
        explicit SettlementsSaidOnce(MainWindow &window) : w(window) { ++w.settlementScopes; }
        ~SettlementsSaidOnce() {
          if (--w.settlementScopes == 0)
            w.settlementsSaid.clear();
        }
        SettlementsSaidOnce(const SettlementsSaidOnce &) = delete;
        SettlementsSaidOnce &operator=(const SettlementsSaidOnce &) = delete;

      private:
        MainWindow &w;
    };
    int settlementScopes = 0;
    QStringList settlementsSaid;
    //! One note of a settlement: a warning in the echo view, the status bar and standard error.
    void noteSettlement(const QString &message);
    //! "Project file does not exist: <file>." and, when a save that ended part way left texts
    //! of it beside it, where they are and what to do.
    static QString missingProjectText(const QString &file);
    QStringList settledSaves;
    //! The publications left part way that the settlements of an opening met (one each).
    std::vector<JorvakFileReplacement::Unsettled> halfSaved;
    //! How an opening goes on with a project whose files a save left half done.
    enum class HalfSavedChoice { versionsOfThatSave, versionsFromBefore, asTheyAre, cancel };
    //! Asks which versions to open (a box naming each file, where each version lies and the
    //! choices the settlements allow); nobody is asked with --autoExit: cancel.
    //! `refusal`: what a refused opening says, naming the files and their versions.
    HalfSavedChoice askHowToOpenHalfSaved(const QString &fileName, QString &refusal);
    //! Marks the files of `halfSaved` as opened as they are (halfSavedFiles) and says it.
    void markHalfSaved();
    //! The files opened as they were on disk although a save left them half done: the window's
    //! title says so and they are marked modified, so that a save writes them as one version.
    QStringList halfSavedFiles;
    //! The journals of those publications: a save that writes every file of one sets it aside
    //! (JorvakFileReplacement::setAsideSupersededPublication) and says where its versions lie.
    std::vector<std::string> halfSavedJournals;
    //! The save dialog of "Save project as..." (empty when cancelled or refused): the name with
    //! ".jvkx", refused (reported) when it is a file the window has open (openFileRefusal),
    //! else, for another file that exists, asked whether it may be replaced.
    QString askProjectFileName();
    //! Why the project must not be saved as that file (empty when it may): a referenced file of
    //! the project, saved over, would lose its model. Names the rows that refer to it.
    QString openFileRefusal(const QString &file) const;
    //! What a file on disk is: device, inode, size and modification time (size -1: none).
    struct DiskStamp {
        unsigned long long device = 0, inode = 0;
        long long size = -1, modifiedNs = 0;
        bool operator==(const DiskStamp &o) const {
          return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
        }
    };
    static DiskStamp diskStamp(const QString &path);
    //! Notes the file as this editor read (stamped before the read) or wrote it.
    void rememberOnDisk(const QString &path, const DiskStamp &stamp) { diskStamps[stampKey(path)] = stamp; }
    void rememberOnDisk(const QString &path) { rememberOnDisk(path, diskStamp(path)); }
    static QString stampKey(const QString &path);
    //! Before a write over a file this editor read: true when the file is still as the editor
    //! last saw it (or gone), else the user is asked whether the other change may be lost.
    bool mayOverwrite(const QString &path);
    //! Whether the file is no longer as this editor read or wrote it (false when it is gone or
    //! was never read).
    bool changedOnDisk(const QString &path) const;
    //! The project's and referenced files changed on disk whose change the user was not asked
    //! about yet; none while the user could not be asked now (an open editor, a modal box, an
    //! evaluation, --autoExit).
    QStringList diskChangesToOffer() const;
    //! Asks of each file changed on disk: reload it (the window's edits of the other files
    //! stay), keep the window's version (a save writes it over the change), or save the
    //! window's version under another name and reload the file.
    //! Whether a file was read again (its preview began then).
    bool offerDiskChanges();
    //! Reads the files again from disk and builds the project anew; every other document keeps
    //! the window's text and marks. False, reported, when they cannot be read (nothing changed).
    bool reloadFromDisk(const QStringList &files);
    //! Writes the window's text of the document under a name the user chooses.
    bool saveCopyAs(xercesc::DOMDocument *document, const QString &file);
    //! The disk state of each file the user was asked about (not to ask again of the same one).
    std::map<QString, DiskStamp> offeredDiskChanges;
    bool askingOfDiskChanges = false;

    //! Writes the recovery files of the unsaved changes: the project's, which refers to the
    //! copies of the modified referenced files, and those copies, under this window's tag
    //! (the next free one when a name is taken by a file this window did not write, or one
    //! another live window holds); this editor's copies that are no longer needed go. Without
    //! unsaved changes it discards them. A failure is reported (echo view, status bar,
    //! standard error, lastRecoveryFailure); the files it made go again, those of this window
    //! that it wrote over stay this window's. The window holds the lock of every file it wrote.
    bool writeRecovery();
    //! The same from those documents (the modified referenced files' and, last, the project's).
    bool writeRecovery(const std::vector<std::pair<xercesc::DOMDocument *, QString>> &sources);
    //! The recovery files the window holds now, the project's first ("<file> (and <copy>, ...)").
    QString keptRecoveryText() const;
    //! The modified documents' texts (file, text; the project's last) while an evaluation
    //! that reads the window's documents runs: a recovery written meanwhile is written from them.
    struct TextBeforeEvaluation {
        QString file, uri;
        std::string text;
    };
    std::vector<TextBeforeEvaluation> textsBeforeEvaluation;
    bool hasTextsBeforeEvaluation = false;
    //! While a recovery is restored without evaluating the model, and after until the model
    //! is changed (an undo step is taken) or the user asks for a run: evaluateAside refuses.
    //! Likewise from a Stop of an evaluation while a project's items are built (`heldByStop`):
    //! one Stop stops the whole opening, and the model is shown unevaluated.
    bool evaluationHeld = false;
    bool heldByStop = false;
    int heldSinceSnapshot = 0;
    const xercesc::DOMDocument *heldDocument = nullptr; // none while it is restored or opened
    //! The locks of the recovery files this window holds (an OFD lock of each file's lock
    //! file, "<recovery>.lock", which names the project's recovery file of the set): no other
    //! window offers or removes a recovery while its window lives. Closed with the window.
    struct RecoveryLocks {
        std::map<QString, int> fds;
        //! A lock was taken where the file system has none (and whether the window said so).
        bool unlocked{false}, unlockedSaid{false};
        RecoveryLocks() = default;
        RecoveryLocks(const RecoveryLocks &) = delete;
        RecoveryLocks &operator=(const RecoveryLocks &) = delete;
        ~RecoveryLocks();
        //! Takes the lock of the recovery file (kept when held already): 1 taken, 0 held by
        //! another window, -1 failed (`why` says why).
        int take(const QString &recovery, QString *why = nullptr);
        //! Lets go of the lock; with `remove` its lock file goes too (the recovery went).
        void release(const QString &recovery, bool remove);
        bool holds(const QString &recovery) const { return fds.count(recovery) != 0; }
        //! What the lock file says: the project's recovery file of the set, and whether the
        //! editor ended while it evaluated these changes (the evaluation did not stop).
        void note(const QString &recovery, const QString &head, bool unevaluated);
        bool read(const QString &recovery, QString *head, bool *unevaluated) const;
    };
    RecoveryLocks recoveryLocks;
    //! Removes what editors that ended left half written beside the project (and its
    //! referenced files, those given): recovery files of it that are empty (claimed, never written) and copies whose project recovery is
    //! gone or no longer refers to them, each with a note; lock files of no recovery go.
    void removeAbandonedRecoveries(const QString &project, const std::vector<FileItemData *> &files);
    //! Whether the file is one this window wrote or restored and nobody changed since.
    bool ownsRecovery(const QString &path) const;
    //! Removes the recovery files this editor wrote or restored (not those written over since).
    void discardRecovery();
    //! Removes one of this editor's recovery files, unless another editor wrote over it since
    //! (its stamp differs), and gives its lock back.
    void giveUpRecoveryFile(const QString &path, const DiskStamp &stamp);
    //! After a save: discardRecovery once nothing unsaved is left.
    void discardRecoveryIfSaved();
    //! Before the project file (absolute) is opened: each recovery file of it that is not this
    //! window's is offered for restoring (named on standard error with --autoExit), with its
    //! copies of the referenced files and a warning when a file was changed on disk after its
    //! edits were kept. Yes restores (the project opened from it: true), No keeps the files,
    //! Discard removes them all. A file that is not a plain file of this user (or whose copies
    //! are not) is not offered: ignored, and said so.
    bool offerRecovery(const QString &project);
    struct RecoveryCandidate;
    //! A recovery file's copies and why it may not be offered (empty when it may).
    RecoveryCandidate inspectRecovery(const QString &file);
    //! Opens the project from its recovery files, as modified. A file changed on disk after its
    //! copy was kept is no longer vouched for: its save asks before overwriting it.
    //! Without `evaluate` the model is not evaluated while it is restored (its edits once
    //! kept an evaluation from ending): the window shows it for the user to mend.
    bool restoreRecovery(const QString &project, const QString &recovery, bool evaluate = true);
    //! Opens the project file as its own (a dialog, a recent file, a drop): offerRecovery
    //! first, then, unless a recovery was restored, loadProject. Whether a project was opened.
    bool openOfferingRecovery(const QString &file);
    //! A note of offerRecovery in the echo view, kept to be said again after the opening.
    void noteOfRecovery(const char *kind, const QString &message);
    std::vector<std::pair<const char *, QString>> recoveryNotes;
    //! While restoring: the document's references to recovery copies name the files again,
    //! and `restoring` learns which copy stands for which file.
    void referRecoveredFilesToOriginals(xercesc::DOMDocument *document);

    // The recovery files this editor wrote or restored, as it left them, and the tag of their
    // names (0 before the first).
    std::map<QString, DiskStamp> recoveryFiles;
    int recoveryTag = 0;
    QString lastRecoveryFailure;
    // While a save asked for runs: the failures it reported.
    bool collectFailures = false;
    QStringList reportedFailures;
    // While restoring: the file the project is read from, the copies that stand for the
    // referenced files (by their file's clean absolute path) and the copies read.
    QString recoverySource;
    std::map<QString, QString> restoring;
    std::vector<QString> restoredCopies;
    QStringList skippedCopies;
    bool endedBySignal = false;
    // The files read or written, by their path with links resolved.
    std::map<QString, DiskStamp> diskStamps;
    Project *project = nullptr;
    ElementView *elementView = nullptr;
    ParameterView *parameterView = nullptr;
    FileView *fileView = nullptr;
    ElementTreeModel *elementModel = nullptr;
    ParameterTreeModel *parameterModel = nullptr;
    FileTreeModel *fileModel = nullptr;
    QString projectFile;
    QProcess process;
    GlimraGUI::MainWindow *inlineViewer = nullptr;
    EchoView *echoView = nullptr;
    QDockWidget *elementDock = nullptr;
    GlimraGUI::AbstractViewFilter *elementViewFilter = nullptr;
    GlimraGUI::AbstractViewFilter *parameterViewFilter = nullptr;
    std::shared_ptr<bool> debugStreamActive = std::make_shared<bool>(false);
    QString runSystemName;
    RunKind runKind = RunKind::none;
    // Whether the user ended the current run (interrupt or kill).
    bool runStopped = false;
    QLabel *runFailureNote = nullptr;
    QLabel *staleViewNote = nullptr;
    QString fmuFileName;
    //! The copy of the project the FMU creator reads, beside the project while it runs (empty:
    //! none, or one in the run directory, which goes with it).
    QString fmuInput;
    void removeFMUInput();
    LinearSystemAnalysisDialog *linearSystemAnalysisDialog = nullptr;
    //! See getStateSize and getRunErrors; the item whose dialog OK closed last (it may be gone:
    //! it is looked for in the tree before use).
    int stateSize = -1;
    std::vector<RunError> runErrors;
    EmbedItemData *lastClosedItem = nullptr;
    //! The item whose dialog came back for a refusal, and the refusal: the same one after the
    //! next OK lets the dialog close (only compared, never dereferenced).
    std::pair<const EmbedItemData *, QString> reopenedFor;
    //! The dialog opening now comes back for a refusal (its note says what Cancel keeps).
    bool reopeningRefused = false;
    StateTableDialog *stateTableDialog = nullptr;
    QAction *actionSimulate = nullptr, *actionGlimra = nullptr, *actionPlotrana = nullptr;
    QAction *actionLinearSystemAnalysis = nullptr, *actionStateTable = nullptr;
    QAction *actionSaveDataAs = nullptr, *actionSaveJorvakH5DataAs = nullptr, *actionSaveGlimraDataAs = nullptr;
    QAction *actionRefresh = nullptr, *actionDebug = nullptr;
    QAction *actionSaveStateVectorAs = nullptr, *actionSaveStateTableAs = nullptr;
    QAction *actionSaveLinearSystemAnalysisAs = nullptr;
    QAction *actionUndo = nullptr, *actionRedo = nullptr;
    std::array<QAction *, 5> recentProjectFileActs{};
    std::vector<QShortcut *> expandShortcuts;
    QTimer autoSaveTimer;
    int maxUndo = 10;
    long long maxUndoBytes = 256ll << 20;
    bool autoRefresh = true;
    bool statusUpdate = true;
    bool viewAllOnReload = false;
    // A full run's results that no export has copied yet (they go with the run directory).
    bool resultsUnexported = false;
    // While items are rebuilt from the documents: removed files keep their documents.
    bool keepDocuments = false;
    QUndoStack *undoStack = nullptr;
    // Counts every snapshot taken, for an edit that fails after it took some.
    int snapshotsTaken = 0;
    boost::filesystem::path uniqueTempDir;
    QElapsedTimer statusTime;
    xercesc::DOMDocument *doc = nullptr;
    QString configPath;
    std::shared_ptr<Plexary::DOMParser> parser;
    xercesc::DOMImplementation *impl = nullptr;
    PlainParser plainParser;
    xercesc::DOMLSSerializer *serializer = nullptr;
    // The message streams that were current before the window installed its own.
    std::vector<std::pair<std::shared_ptr<bool>, std::shared_ptr<std::ostream>>> previousStreams;
    // While a project is opened aside: its document and project, which the items being built
    // see as the window's (its directory, its evaluator).
    xercesc::DOMDocument *loadingDoc = nullptr;
    Project *loadingProject = nullptr;
    FlexibleBodyTool *flexibleBodyToolWindow = nullptr;
    bool openingFirstProject = true;
    bool evaluating = false;
    bool evaluationStuck = false;
    bool evaluationStopped = false;
    //! The run's evaluation while it goes (at most one), its wait in the status bar, and
    //! the parser of its copies (no document of the window's is parsed or validated by it).
    std::unique_ptr<RunEvaluation> runEvaluation;
    EvaluationWait *runEvaluationWait = nullptr;
    std::shared_ptr<Plexary::DOMParser> runParser;
    //! The user stopped the run's evaluation; it gave way (its outcome is not shown).
    bool runEvaluationStopped = false, runSuperseded = false;
    //! Asks the run's evaluation to end again while it goes (after a stop or when it gave way).
    QTimer runInterrupts;
    //! The run to start again once nothing evaluates or runs: -1 none, else its task.
    int runAgainTask = -1;
    //! While a run's evaluation is waited for: no run starts.
    bool yielding = false;
    //! "--maximized": the window stays maximized as it is shown.
    bool startMaximized = false;
    // The application quit while an evaluation ran: no other evaluation starts.
    bool quitting = false;
};

}

#endif
