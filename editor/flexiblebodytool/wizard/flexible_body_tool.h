#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_WIZARD_FLEXIBLE_BODY_TOOL_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_WIZARD_FLEXIBLE_BODY_TOOL_H

// The flexible body tool: a modeless wizard of thirteen pages (pages.h) over the tool's
// numeric core. Finish reads the visited pages into the core's input (settings_input.h) and
// runs the chosen path on a fresh state, writing the input data file; a failure is shown in a
// box titled "Flexible body tool" with the core's message, writes nothing and leaves the tool
// usable. Load and Save read and write the settings file (root InputData of the flexible-body
// namespace): Save writes a temporary file beside the target and renames it over it; Load
// refuses a document type declaration, so a settings file cannot make it read other files.

#include "editor/flexiblebodytool/core/flexible_body_tool_core.h"
#include "editor/flexiblebodytool/wizard/wizard.h"
#include <QString>

namespace JorvakGUI {

class WizardPage;

class JORVAKGUI_EXPORT FlexibleBodyTool : public Wizard {
    Q_OBJECT
  public:
    explicit FlexibleBodyTool(QWidget *parent);
    ~FlexibleBodyTool() override;

    //! Finish: runs the pipeline on the visited pages; false (after the box) when it failed.
    bool create();
    //! The Save button: the settings of the visited pages into `fileName` (empty: asked for by
    //! a file dialog; ".xml" appended unless it ends so).
    void save(const QString &fileName = QString());
    //! The Load button: restarts the wizard, then reads `fileName` (empty: asked for).
    void load(const QString &fileName = QString());
    //! The output file as the run writes it, quoted: the field's name without quotes, ".h5"
    //! appended unless it ends so, made absolute against the project's directory.
    QString getInputDataFile() const;
    //! The pipeline's input from the visited pages (the step operations' common adapter).
    //! Throws std::runtime_error naming the field that could not be read.
    PipelineInput readPages() const;
    //! The page of that identifier (pageIds).
    WizardPage *getPage(int id) const { return static_cast<WizardPage *>(page(id)); }
    //! The message of the last failed Finish (empty after a good one).
    const QString &getLastError() const { return lastError; }
    //! The name the last good Finish wrote.
    const QString &getLastWritten() const { return lastWritten; }

  private:
    void currentPageChanged();
    QString lastError, lastWritten;
};

}

#endif
