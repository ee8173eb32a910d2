#ifndef JORVAKGUI_CORE_MAIN_WINDOW_INTERFACE_H
#define JORVAKGUI_CORE_MAIN_WINDOW_INTERFACE_H

// What the editor's model needs of its main window. The item classes (core, elements, widgets,
// dialogs) reach the window only through the global `mw`, of this type: the context the items
// being built fill (element identifiers, referenced files), the evaluator and the two
// evaluation calls, the XML parser and serializer, the project's directory, the status bar and
// the two tree views. The main window implements it; tests install a FakeMainWindow
// (editor/tests).

#include "editor/core/export.h"
#include <boost/filesystem/path.hpp>
#include <functional>
#include <map>
#include <memory>
#include <xercesc/util/XercesDefs.hpp>
#include <string>
#include <unordered_map>
#include <vector>
#include <QString>
#include "xmlhelper/dom.h"

class QDialog;
class QDir;
class QFileInfo;
class QStatusBar;
class QTreeView;

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
class DOMElement;
class DOMLSSerializer;
}

namespace Plexary {
class Eval;
}

namespace JorvakGUI {

class Element;
class EmbedItemData;
class FileItemData;
class PlainParser;
class Project;
class Frame;
class Contour;
class Group;
class Object;
class Link;
class Constraint;
class Observer;
class Solver;
class Parameter;

//! The element lists of a parent, in the order of their containers.
enum class ElementKind { frame, contour, group, object, link, constraint, observer };
//! "Frame", "Contour", … (the kind's word in paths and type names).
JORVAKGUI_EXPORT const char *elementKindWord(ElementKind kind);

//! The element identifiers of one element tree: a counter, whose value each element takes as
//! its ID when it is constructed, and the map from ID to element. Both are reset whenever the
//! window rebuilds its element tree. Auxiliary elements of widgets take no ID.
class JORVAKGUI_EXPORT ElementRegistry {
  public:
    //! The next ID (the counter's decimal text, the counter incremented); `element` is entered
    //! under it, replacing an element already there.
    std::string enter(Element *element);
    //! Removes the entry of `id` when it maps to `element` (a later element under the same ID
    //! keeps its entry).
    void erase(const std::string &id, const Element *element);
    //! The element of that ID, or null.
    Element *find(const std::string &id) const;
    //! Counter to 0, map empty.
    void clear();
    int getCounter() const { return counter; }
    std::size_t size() const { return ids.size(); }

  private:
    int counter = 0;
    std::unordered_map<std::string, Element *> ids;
};

//! What the items of one project fill while they are built: the project's referenced files
//! (their file items, owned here; the documents stay with the parser that read them) and its
//! element identifiers. Whoever builds a project owns its context: the window shows the project
//! of its own context, and opens another by building it into a fresh one, which it takes once
//! the build succeeded (a failed build goes with its context; nothing of the shown one changes).
struct JORVAKGUI_EXPORT ProjectContext {
    ProjectContext();
    //! Deletes the file items still listed.
    ~ProjectContext();
    ProjectContext(const ProjectContext &) = delete;
    ProjectContext &operator=(const ProjectContext &) = delete;

    //! The item of the file (files equal as QFileInfo are one), or null.
    FileItemData *findFile(const QFileInfo &file) const;
    //! Takes the item out of the list (it is not deleted); false when it is not listed.
    bool forgetFile(const FileItemData *file);

    std::vector<FileItemData *> files;
    ElementRegistry ids;
};

class JORVAKGUI_EXPORT MainWindowInterface {
  public:
    //! One level of parameter evaluation: the parameters of one embed item with the level's
    //! counter name, count and onlyif expressions (as written).
    struct ParameterLevel {
        EmbedItemData *item = nullptr;
        //! A document of the level alone, holding copies of its parameters under its root
        //! `parameterElement` (a Plexary Parameter element); shared by copies of the level.
        std::shared_ptr<xercesc::DOMDocument> document;
        xercesc::DOMElement *parameterElement = nullptr;
        std::string counterName;
        std::string count;
        std::string onlyif;
    };
    using ParameterLevels = std::vector<ParameterLevel>;
    //! Evaluated values by the combination of the Array/Pattern counters (lexicographic).
    using InstanceValues = std::map<std::vector<int>, std::shared_ptr<void>>;

    //! The success flag of the editor run: true at start, false once anything reported an error.
    static bool exitOK;
    //! Set when the editor runs under --autoExit: nothing may wait for a click then; what a
    //! box would say goes to standard error and into exitOK.
    static bool autoExit;
    //! The installation prefix: the directory two levels above the running program's file,
    //! computed on the first call. Throws std::runtime_error when the program's path is unknown.
    static boost::filesystem::path getInstallPath();
    //! The editor's icon directory below the installation prefix (share/jorvakgui/icons).
    static QString getIconPath();

    MainWindowInterface();
    virtual ~MainWindowInterface();
    MainWindowInterface(const MainWindowInterface &) = delete;
    MainWindowInterface &operator=(const MainWindowInterface &) = delete;

    //! The context the items built now fill: the one a build in progress fills (see
    //! BuildingInto), else the window's own, that of the project shown.
    ProjectContext &getContext() { return building ? *building : *shown; }
    //! The element identifiers of getContext().
    ElementRegistry &getElementRegistry() { return getContext().ids; }

    //! The current evaluator (of the project's kind), made by updateParameters.
    std::shared_ptr<Plexary::Eval> getEvaluator();
    //! Replaces the evaluator by a fresh one of the project's kind and adds the parameters of
    //! the item's embed-item parents and of the item; returns the levels (empty for null).
    //! Until parameters are evaluated the levels stay empty: names show as written.
    virtual ParameterLevels updateParameters(EmbedItemData *item, bool skipRet = false);
    //! Evaluates the code at the element for every combination of the levels' counters.
    virtual InstanceValues evaluateForAllArrayPattern(const ParameterLevels &levels, const std::string &code,
                                                      xercesc::DOMElement *element);
    //! Runs `work`, calls of getEvaluator() only, for a widget that evaluates a value itself.
    //! The window runs it as its own evaluations (aside, with a busy dialog whose Stop ends it
    //! with the interpreter's interrupt error); here it runs in place. Rethrows what `work`
    //! threw.
    virtual void evaluateForWidget(const std::function<void()> &work) { work(); }

    //! The window's XML parser; it owns the documents it returns.
    virtual PlainParser &getParser() = 0;
    //! The window's serializer (UTF-8, pretty printed).
    virtual xercesc::DOMLSSerializer *getSerializer() = 0;

    //! The project shown (null while none is).
    virtual Project *getProject() = 0;
    //! The file item of a referenced file in getContext(), read on first use; throws
    //! std::runtime_error "Unable to load or parse XML file: <absolute path>" when it cannot
    //! be parsed.
    virtual FileItemData *addFile(const QFileInfo &file) = 0;
    //! Removes the file from getContext() (and its row) and deletes its item.
    virtual void removeFile(FileItemData *file) = 0;
    //! The project file's path and its directory.
    virtual QString getProjectFilePath() const = 0;
    virtual QDir getProjectDir() const = 0;
    //! Marks the project modified (an edit without a dedicated file).
    virtual void setProjectModified(bool modified) = 0;
    //! A referenced file's unsaved mark changed (the window shows it in its title).
    virtual void fileModifiedChanged() {}

    //! Where errors are shown without time-out.
    virtual QStatusBar *getStatusBar() = 0;
    //! The element and the parameter tree views.
    virtual QTreeView *getElementView() = 0;
    virtual QTreeView *getParameterView() = 0;
    //! Unfolds the focused view (the element view, else the parameter view, else none) from
    //! its current item: items k levels below it open exactly when k <= depth.
    virtual void expandToDepth(int depth);

    // What the tree views and their context menus call. Unless said otherwise an operation
    // works on the current item of the element view (or of the parameter view). Here they do
    // nothing (the add operations delete what they are given, the others return null); the
    // main window and the tests' window override them.

    //! The element property dialog of the current item, filled from its XML when `fromXML`.
    virtual void openElementEditor(bool fromXML);
    virtual void openParameterEditor(bool fromXML);
    //! The raw XML editors of the current element and of the current item's parameters.
    virtual void editElementSource();
    virtual void editParametersSource();
    //! The array/pattern editor of the current element.
    virtual void openCloneEditor();

    //! Puts the current element into the element clipboard (cut when `cut`).
    virtual void copyElement(bool cut);
    //! A copy of the element's XML in the parent's document, not inserted; a cut source goes.
    virtual xercesc::DOMElement *pasteElement(Element *parent, Element *element);
    virtual void removeElement();
    virtual void enableElement(bool enable);
    virtual void exportElement(const QString &title);
    //! The imported element (or its Embed) in the item's document, not inserted; null when
    //! the import was cancelled.
    virtual xercesc::DOMElement *loadEmbedItemData(EmbedItemData *parent, const QString &title);
    //! Builds the element of that kind from `element` below `parent`; null does nothing.
    virtual void createAny(xercesc::DOMElement *element, Element *parent, const Plexary::FQN &kind);
    //! Builds the element of that kind from `element` below `parent`; null does nothing.
    virtual void createElement(ElementKind kind, xercesc::DOMElement *element, Element *parent, bool showError);
    virtual void createDynamicSystemSolver(xercesc::DOMElement *element);
    virtual void createSolver(xercesc::DOMElement *element);
    //! Swaps the current element, of that kind, with its previous (`up`) or next sibling of its
    //! list.
    virtual void moveElement(ElementKind kind, bool up);
    //! Adds the new element of that kind (ownership passes to `parent`) and opens its editor; an
    //! element of another kind is deleted.
    virtual void addElement(ElementKind kind, Element *element, Element *parent);
    //! Replaces the project's solver by `solver` (ownership passes to the project).
    virtual void selectSolver(Solver *solver);

    //! Adds the new parameter (ownership passes to `parent`) and opens its editor.
    virtual void addParameter(Parameter *parameter, EmbedItemData *parent);
    //! Puts the current parameter into the parameter clipboard (cut when `cut`).
    virtual void copyParameter(bool cut);
    virtual void pasteParameter(EmbedItemData *parent, Parameter *parameter);
    virtual void moveParameter(bool up);
    //! Removes the current parameter; with an item, all of the item's parameters.
    virtual void removeParameter();
    virtual void removeParameter(EmbedItemData *parent);
    virtual void exportParameters();
    virtual void loadParameter(EmbedItemData *parent);

    //! Shows the editor's one flexible body tool (modeless), created on the first call, after
    //! which the project's parameters are evaluated for its fields; returns it. Here: no tool,
    //! null.
    virtual QDialog *flexibleBodyTool();
    //! The file the flexible body tool's Finish writes, quoted; empty without a tool.
    virtual QString getFlexibleBodyToolInputDataFile() const;

    //! Marks the object of that ID in the inline 3D view (empty: none) and remembers it as the
    //! current highlight (empty at start). Pickers keep it while they highlight their
    //! candidates and give it back when they close.
    virtual void highlightObject(const std::string &ID) { currentHighlight = ID; }
    //! The current highlight: the ID last given to highlightObject (empty at start). Pickers
    //! keep it while they highlight their candidates and give it back when they close.
    const std::string &getCurrentHighlight() const { return currentHighlight; }
    const std::string &getHighlightedObject() const { return currentHighlight; }
    //! The directory where the runs leave their result files (state table, input and output
    //! tables, linear system analysis): the window's unique temporary directory.
    virtual boost::filesystem::path getRunDirectory() const = 0;
    //! The size of the model's initial state as the runner counts it (the states and the
    //! internal states), as the last preview or run reported it; -1 while no run told it.
    virtual int getStateSize() const { return -1; }

    //! The element clipboard: the element last copied or cut (never the system or an
    //! internal frame), null when empty. An element that goes empties it (~Element).
    Element *getElementClipboard() const { return elementClipboard; }
    bool getElementClipboardCut() const { return elementClipboardCut; }
    void setElementClipboard(Element *element, bool cut) {
      elementClipboard = element;
      elementClipboardCut = element && cut;
    }
    //! Empties the clipboard when it holds `element`.
    void forgetElement(const Element *element) {
      if (elementClipboard == element)
        setElementClipboard(nullptr, false);
    }
    //! The parameter clipboard, likewise (~Parameter empties it).
    Parameter *getParameterClipboard() const { return parameterClipboard; }
    bool getParameterClipboardCut() const { return parameterClipboardCut; }
    void setParameterClipboard(Parameter *parameter, bool cut) {
      parameterClipboard = parameter;
      parameterClipboardCut = parameter && cut;
    }
    void forgetParameter(const Parameter *parameter) {
      if (parameterClipboard == parameter)
        setParameterClipboard(nullptr, false);
    }

    //! The editor dialog open now (element, parameter, XML source, array/pattern), or null;
    //! the views ignore presses while there is one.
    QDialog *getOpenEditor() const { return openEditor; }
    void setOpenEditor(QDialog *editor) { openEditor = editor; }

  protected:
    //! While it lives, the items built fill `fresh` instead of the window's own context. An
    //! item leaves the context current when it goes: what is built here and not kept goes
    //! before the guard does.
    class BuildingInto {
      public:
        BuildingInto(MainWindowInterface &window, ProjectContext &fresh);
        ~BuildingInto();
        BuildingInto(const BuildingInto &) = delete;
        BuildingInto &operator=(const BuildingInto &) = delete;

      private:
        MainWindowInterface &window;
        ProjectContext *previous;
    };
    //! The window's own context: the files and identifiers of the project shown.
    ProjectContext &ownContext() { return *shown; }
    const ProjectContext &ownContext() const { return *shown; }
    //! Makes `fresh` the window's own context in one step; the previous one is returned. The
    //! items of the previous one go before (they would leave the new one).
    std::unique_ptr<ProjectContext> replaceContext(std::unique_ptr<ProjectContext> fresh);

    std::shared_ptr<Plexary::Eval> evaluator;

  private:
    std::unique_ptr<ProjectContext> shown;
    ProjectContext *building = nullptr;
    std::string currentHighlight;
    Element *elementClipboard = nullptr;
    bool elementClipboardCut = false;
    Parameter *parameterClipboard = nullptr;
    bool parameterClipboardCut = false;
    QDialog *openEditor = nullptr;
};

//! The editor's one main window (or a test's fake); null while there is none.
JORVAKGUI_EXPORT extern MainWindowInterface *mw;

//! The dependency files of the parameter evaluation.
JORVAKGUI_EXPORT extern std::vector<boost::filesystem::path> dependencies;

//! True while the current task is the first-step preview.
JORVAKGUI_EXPORT extern bool currentTask;

}

#endif
