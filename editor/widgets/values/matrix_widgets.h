#ifndef JORVAKGUI_WIDGETS_VALUES_MATRIX_WIDGETS_H
#define JORVAKGUI_WIDGETS_VALUES_MATRIX_WIDGETS_H

// Matrices of entry texts, read from and written as an xmlMatrix of row of ele: a grid of line
// edits, a symmetric grid that mirrors the user's edits, a table for large matrices, and the
// grids below spin boxes for their columns, rows, both, or the size of a square matrix.

#include "editor/widgets/values/variable_widget.h"
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace JorvakGUI {

class CustomSpinBox;

class JORVAKGUI_EXPORT BasicMatWidget : public VariableWidget {
  public:
    virtual QStringMatrix getMat() const = 0;
    virtual void setMat(const QStringMatrix &A) = 0;
    QString getValue() const override { return toQStr(getMat()); }
    void setValue(const QString &str) override { setMat(strToMat(str)); }
    //! The xmlMatrix first child's rows and entries (each up to the first other element);
    //! null (nothing changed) when the first child element is no xmlMatrix.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Appends an xmlMatrix of rows() x cols() (fewer where getMat holds fewer).
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    QStringMatrix getEvalMat() const override;
};

//! Entries of the first row (0 without rows).
JORVAKGUI_EXPORT int columnsOf(const QStringMatrix &A);

//! The grid of line edits both line-edit matrices share; every resize makes all edits anew.
class JORVAKGUI_EXPORT LineEditGrid {
  public:
    //! r x c edits with placeholder "0" holding the texts of `fill` by position, else the old
    //! texts by position, else "0". Null `fill`: the old texts.
    void rebuild(QWidget *owner, QGridLayout *layout, int r, int c, const QStringMatrix *fill = nullptr);
    QStringMatrix texts() const;
    void setTexts(const QStringMatrix &A);
    void setReadOnly(bool flag);
    int rows() const { return static_cast<int>(box.size()); }
    int cols() const { return box.empty() ? 0 : static_cast<int>(box[0].size()); }
    std::vector<std::vector<QLineEdit *>> box;
};

//! A matrix of line edits in a grid: what MatWidget and SymMatWidget share.
class JORVAKGUI_EXPORT LineEditMatWidget : public BasicMatWidget {
  public:
    void setReadOnly(bool flag) override { grid.setReadOnly(flag); }
    QStringMatrix getMat() const override { return grid.texts(); }
    int rows() const override { return grid.rows(); }
    int cols() const override { return grid.cols(); }
    QLineEdit *getLineEdit(int i, int j) const { return grid.box[i][j]; }

  protected:
    //! No edits yet; the subclass sizes the grid.
    LineEditMatWidget();
    LineEditGrid grid;
    QGridLayout *layout;
};

class JORVAKGUI_EXPORT MatWidget : public LineEditMatWidget {
  public:
    //! Sized r x c with the entries of A where it has them (one pass over the edits).
    void resizeWith(int r, int c, const QStringMatrix &A);
    MatWidget(int rows, int cols);
    explicit MatWidget(const QStringMatrix &A);
    void resize_(int rows, int cols) override;
    void setMat(const QStringMatrix &A) override;
    bool validate(const QStringMatrix &A) const override;
};

class JORVAKGUI_EXPORT SymMatWidget : public LineEditMatWidget {
  public:
    explicit SymMatWidget(int size);
    explicit SymMatWidget(const QStringMatrix &A);
    void resize_(int size);
    void resize_(int m, int) override { resize_(m); }
    void setMat(const QStringMatrix &A) override;
    //! Shape and mirrored entries equal within 1e-8 (texts that are no number read as 0).
    bool validate(const QStringMatrix &A) const override;
};

class JORVAKGUI_EXPORT MatTableWidget : public BasicMatWidget {
  public:
    MatTableWidget(int rows, int cols);
    explicit MatTableWidget(const QStringMatrix &A);
    void resize_(int rows, int cols) override;
    QStringMatrix getMat() const override;
    void setMat(const QStringMatrix &A) override;
    bool validate(const QStringMatrix &A) const override;
    int rows() const override;
    int cols() const override;
    QTableWidget *getTable() const { return table; }

  private:
    QTableWidget *table;
};

//! The shared part of the size-variable matrices: the inner grid and the text forms.
class JORVAKGUI_EXPORT MatSizeVarBase : public BasicMatWidget {
  public:
    QStringMatrix getMat() const override { return widget->getMat(); }
    void setReadOnly(bool flag) override { widget->setReadOnly(flag); }
    BasicMatWidget *getInner() const { return widget; }

  protected:
    //! Makes a spin box of the range and value, emitting nothing.
    static CustomSpinBox *spinBox(int min, int max, int value);
    BasicMatWidget *widget = nullptr;
};

class JORVAKGUI_EXPORT MatColsVarWidget : public MatSizeVarBase {
    Q_OBJECT
  public:
    MatColsVarWidget(int rows, int cols, int minCols, int maxCols, int table = 0);
    void resize_(int rows, int cols) override;
    void setMat(const QStringMatrix &A) override;
    bool validate(const QStringMatrix &A) const override;
    int rows() const override { return widget->rows(); }
    int cols() const override;
    CustomSpinBox *getColsSpinBox() const { return colsCombo; }
    QLabel *getRowsLabel() const { return rowsLabel; }

  signals:
    void sizeChanged(int);

  private:
    void currentIndexChanged(int);
    QLabel *rowsLabel;
    CustomSpinBox *colsCombo;
    int minCols, maxCols;
};

class JORVAKGUI_EXPORT MatRowsVarWidget : public MatSizeVarBase {
    Q_OBJECT
  public:
    MatRowsVarWidget(int rows, int cols, int minRows, int maxRows, int table = 0);
    void resize_(int rows, int cols) override;
    void setMat(const QStringMatrix &A) override;
    bool validate(const QStringMatrix &A) const override;
    int rows() const override;
    int cols() const override { return widget->cols(); }
    CustomSpinBox *getRowsSpinBox() const { return rowsCombo; }

  signals:
    void sizeChanged(int);

  private:
    void currentIndexChanged(int);
    CustomSpinBox *rowsCombo;
    QLabel *colsLabel;
    int minRows, maxRows;
};

class JORVAKGUI_EXPORT MatRowsColsVarWidget : public MatSizeVarBase {
    Q_OBJECT
  public:
    MatRowsColsVarWidget(int rows, int cols, int minRows, int maxRows, int minCols, int maxCols, int table = 0);
    void resize_(int rows, int cols) override;
    void setMat(const QStringMatrix &A) override;
    bool validate(const QStringMatrix &A) const override;
    int rows() const override;
    int cols() const override;
    CustomSpinBox *getRowsSpinBox() const { return rowsCombo; }
    CustomSpinBox *getColsSpinBox() const { return colsCombo; }

  signals:
    void rowSizeChanged(int);
    void colSizeChanged(int);

  private:
    void currentRowIndexChanged(int);
    void currentColIndexChanged(int);
    CustomSpinBox *rowsCombo, *colsCombo;
    int minRows, maxRows, minCols, maxCols;
};

//! The square forms: one spin box for the size (rows and columns both).
class JORVAKGUI_EXPORT SquareMatSizeVarBase : public MatSizeVarBase {
  public:
    void setMat(const QStringMatrix &A) override;
    bool validate(const QStringMatrix &A) const override;
    int rows() const override;
    int cols() const override { return rows(); }
    CustomSpinBox *getSpinBox() const { return sizeCombo; }

  protected:
    //! The spin box above the inner grid.
    SquareMatSizeVarBase(int size, int minSize, int maxSize, BasicMatWidget *inner);
    CustomSpinBox *sizeCombo;
    int minSize, maxSize;
};

class JORVAKGUI_EXPORT SqrMatSizeVarWidget : public SquareMatSizeVarBase {
    Q_OBJECT
  public:
    SqrMatSizeVarWidget(int size, int minSize, int maxSize);
    //! Rows and columns as given (the grid may become non-square).
    void resize_(int rows, int cols) override;

  signals:
    void sizeChanged(int);

  private:
    void currentIndexChanged(int);
};

class JORVAKGUI_EXPORT SymMatSizeVarWidget : public SquareMatSizeVarBase {
    Q_OBJECT
  public:
    SymMatSizeVarWidget(int size, int minSize, int maxSize);
    void resize_(int rows, int cols) override;

  signals:
    void sizeChanged(int);

  private:
    void currentIndexChanged(int);
};

}

#endif
