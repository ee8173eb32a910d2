#ifndef JORVAKGUI_WIDGETS_VALUES_VECTOR_WIDGETS_H
#define JORVAKGUI_WIDGETS_VALUES_VECTOR_WIDGETS_H

// Vectors of entry texts, read from and written as an xmlVector of ele: a column (or row) of
// line edits, a one-column table for long vectors, and either of them below a size spin box.

#include "editor/widgets/values/variable_widget.h"
#include <vector>

class QGridLayout;
class QLineEdit;
class QTableWidget;

namespace JorvakGUI {

class CustomSpinBox;

class JORVAKGUI_EXPORT BasicVecWidget : public VariableWidget {
  public:
    virtual std::vector<QString> getVec() const = 0;
    virtual void setVec(const std::vector<QString> &x) = 0;
    QString getValue() const override { return toQStr(getVec()); }
    void setValue(const QString &str) override;
    //! The xmlVector first child's ele texts up to the first other element; null (nothing
    //! changed) when the first child element is no xmlVector.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Appends an xmlVector of min(rows(), entries) ele; the reference node is not used.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    //! Every entry evaluated by itself: one row each.
    QStringMatrix getEvalMat() const override;
};

class JORVAKGUI_EXPORT VecWidget : public BasicVecWidget {
  public:
    VecWidget(int size, bool transpose = false, const QString &defaultValue = "0");
    explicit VecWidget(const std::vector<QString> &x, bool transpose = false);
    void resize_(int size);
    void resize_(int m, int) override { resize_(m); }
    void setReadOnly(bool flag) override;
    std::vector<QString> getVec() const override;
    void setVec(const std::vector<QString> &x) override;
    bool validate(const QStringMatrix &A) const override;
    int rows() const override { return static_cast<int>(box.size()); }
    QLineEdit *getLineEdit(int i) const { return box[i]; }

  private:
    std::vector<QLineEdit *> box;
    bool transpose;
    QString defaultValue;
    QGridLayout *layout;
};

class JORVAKGUI_EXPORT VecTableWidget : public BasicVecWidget {
  public:
    explicit VecTableWidget(int size = 0);
    explicit VecTableWidget(const std::vector<QString> &x);
    void resize_(int size);
    void resize_(int m, int) override { resize_(m); }
    std::vector<QString> getVec() const override;
    void setVec(const std::vector<QString> &x) override;
    bool validate(const QStringMatrix &A) const override;
    int rows() const override { return size(); }
    int size() const;
    QTableWidget *getTable() const { return table; }

  private:
    QTableWidget *table;
};

class JORVAKGUI_EXPORT VecSizeVarWidget : public BasicVecWidget {
    Q_OBJECT
  public:
    VecSizeVarWidget(int size, int minSize, int maxSize, int singleStep = 1, bool transpose = false,
                     bool table = false, const QString &defaultValue = "0");
    //! Nothing outside [min, max]; emits nothing.
    void resize_(int size);
    void resize_(int m, int) override { resize_(m); }
    void setReadOnly(bool flag) override { widget->setReadOnly(flag); }
    std::vector<QString> getVec() const override { return widget->getVec(); }
    void setVec(const std::vector<QString> &x) override;
    bool validate(const QStringMatrix &A) const override;
    int rows() const override;
    BasicVecWidget *getInner() const { return widget; }
    CustomSpinBox *getSpinBox() const { return sizeCombo; }

  signals:
    void sizeChanged(int);

  private:
    void currentIndexChanged(int);

    BasicVecWidget *widget;
    CustomSpinBox *sizeCombo;
    int minSize, maxSize;
};

}

#endif
