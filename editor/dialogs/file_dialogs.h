#ifndef JORVAKGUI_DIALOGS_FILE_DIALOGS_H
#define JORVAKGUI_DIALOGS_FILE_DIALOGS_H

// The small modal dialogs that ask for the files of an import, a reference or an export of a
// model element or of parameters, and for the FMU file of an export. They only ask: the
// window reads the answers and does the work. A model file x.jvkmx goes with the parameter
// file x.jvkpx (the next-to-last letter of the name becomes "p").

#include "editor/widgets/window_geometry.h"
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace JorvakGUI {

class ExtWidget;
class FileWidget;
class Widget;

//! The parameter file of a model file: the next-to-last character replaced by "p" (a name of
//! fewer than two characters unchanged).
JORVAKGUI_EXPORT QString parameterFileOf(const QString &modelFile);

//! A dialog of labelled rows over OK and Cancel.
class JORVAKGUI_EXPORT FileDialogBase : public QDialog {
  protected:
    FileDialogBase();
    //! A row above the trailing stretch.
    ExtWidget *addRow(const QString &label, Widget *content, bool checkable = false, bool active = false);
    //! A row of two exclusive radio buttons, the first selected; the second is returned.
    QRadioButton *addOptions(const QString &first, const QString &second, ExtWidget **row, bool checkable = false);
    QVBoxLayout *rows;
};

class JORVAKGUI_EXPORT LoadModelDialog : public KeepsGeometry<FileDialogBase> {
  public:
    explicit LoadModelDialog(const QString &title);
    QString getModelFileName() const;
    //! Empty while the parameter rows are unchecked.
    QString getParameterFileName() const;
    bool referenceModel() const;
    bool referenceParameter() const;
    bool getAbsoluteModelFilePath() const;
    bool getAbsoluteParameterFilePath() const;
    //! Proposes the model's parameter file when it exists beside the project file (both
    //! parameter rows checked), else empties and unchecks them.
    void modelFileChanged(const QString &file);
    FileWidget *getModelFile() const { return modelFile; }
    FileWidget *getParameterFile() const { return parameterFile; }
    ExtWidget *getParameterRow() const { return parameterRow; }
    ExtWidget *getParameterOptionRow() const { return parameterOptionRow; }
    QRadioButton *getReferenceModelButton() const { return referenceModelButton; }
    QRadioButton *getReferenceParameterButton() const { return referenceParameterButton; }

  private:
    FileWidget *modelFile, *parameterFile;
    ExtWidget *parameterRow, *parameterOptionRow;
    QRadioButton *referenceModelButton, *referenceParameterButton;
};

class JORVAKGUI_EXPORT SaveModelDialog : public KeepsGeometry<FileDialogBase> {
  public:
    //! The parameter row only when the element has parameters.
    SaveModelDialog(const QString &title, const QString &modelFile, bool hasParameters);
    QString getModelFileName() const;
    //! Empty without the parameter row or while it is unchecked.
    QString getParameterFileName() const;
    //! The parameter file follows every change of the model file.
    void modelFileChanged(const QString &file);
    FileWidget *getModelFile() const { return modelFile; }
    FileWidget *getParameterFile() const { return parameterFile; }
    ExtWidget *getParameterRow() const { return parameterRow; }

  private:
    FileWidget *modelFile, *parameterFile = nullptr;
    ExtWidget *parameterRow = nullptr;
};

class JORVAKGUI_EXPORT LoadParameterDialog : public KeepsGeometry<FileDialogBase> {
  public:
    LoadParameterDialog();
    QString getParameterFileName() const;
    bool referenceParameter() const;
    bool getAbsoluteFilePath() const;
    FileWidget *getParameterFile() const { return parameterFile; }
    QRadioButton *getReferenceParameterButton() const { return referenceParameterButton; }

  private:
    FileWidget *parameterFile;
    QRadioButton *referenceParameterButton;
};

class JORVAKGUI_EXPORT SaveParameterDialog : public KeepsGeometry<FileDialogBase> {
  public:
    explicit SaveParameterDialog(const QString &parameterFile);
    QString getParameterFileName() const;
    FileWidget *getParameterFile() const { return parameterFile; }

  private:
    FileWidget *parameterFile;
};

class JORVAKGUI_EXPORT CreateFMUDialog : public KeepsGeometry<FileDialogBase> {
  public:
    explicit CreateFMUDialog(const QString &file);
    QString getFileName() const;
    //! "Co-simulation" chosen (else model exchange).
    bool cosim() const;
    //! "Compression" unchecked.
    bool nocompress() const;
    FileWidget *getFile() const { return file; }
    QRadioButton *getCosimButton() const { return cosimButton; }
    QCheckBox *getCompression() const { return compression; }
    //! What model exchange, co-simulation and compression mean, and the creator's defaults.
    QLabel *getOptionsNote() const { return optionsNote; }

  private:
    FileWidget *file;
    QRadioButton *cosimButton;
    QCheckBox *compression;
    QLabel *optionsNote;
};

}

#endif
