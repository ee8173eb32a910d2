// Editors of the property dialog. Each binds a getter and a setter of one visualisation object
// (held through a shared pointer), shows the value with the widgets' signals blocked, writes a
// changed value through the setter and then, for almost every editor, rebuilds the viewer object
// in place (Editor::replaceObject). GUI thread only.
#ifndef GLIMRAGUI_EDITORS_H
#define GLIMRAGUI_EDITORS_H

#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include "matrix/atom.h"
#include "viewer/scene/export.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QTreeWidgetItem;

namespace Glimra {
class PolygonPoint;
}

namespace GlimraGUI {

class Object;
class PropertyDialog;

// Holds the dialog but no getter or setter, since their types differ from one derived editor to
// the next. An editor with a setGlimraParameter method has no object to read or write until that
// method has been called.
class GLIMRAGUI_EXPORT Editor : public QWidget, virtual public talvix::Atom {
  public:
    Editor(PropertyDialog *parent_, const QIcon &icon, const std::string &name);
    ~Editor() override;
    // Rebuilds the dialog's viewer object from its (changed) visualisation object, keeping its
    // place, the selection and current item of its subtree, and this dialog.
    void replaceObject();
    static void unsetClone(Object *obj);
    static void getSelAndCur(QTreeWidgetItem *item, std::deque<bool> &sel, std::deque<bool> &cur);
    static void setSelAndCur(QTreeWidgetItem *item, std::deque<bool> &sel, std::deque<bool> &cur);

  protected:
    // The defaults every double spin box of the editors gets (step, full range, 6 decimals,
    // minimum width, wheel filter).
    static void initDoubleSpinBox(QDoubleSpinBox *spinBox);
    PropertyDialog *dialog;
};

// One value with two controls, a check box and an action, each with its own slot. The typed member
// functions are wrapped in std::function members, which keeps the class itself free of template
// parameters: moc cannot process a class template that carries Q_OBJECT.
class GLIMRAGUI_EXPORT BoolEditor : public Editor {
    Q_OBJECT

  public:
    BoolEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name, const std::string &qtObjectName,
               bool replaceObjOnChange_ = true);
    // T is deduced from all three arguments and must come out the same. A getter that T merely
    // inherits has the type of a pointer to a member of the base class, so it does not match
    // without a cast.
    template<class T>
    void setGlimraParameter(std::shared_ptr<T> obj, bool (T::*getter_)() const, void (T::*setter_)(bool)) {
      // The shared pointer is captured by value, so the visualisation object lives at least as
      // long as this binding, even after the viewer object that created the editor has been
      // replaced. The call goes through obj.get() because std::shared_ptr has no operator->*.
      getter = [obj, getter_]() { return (obj.get()->*getter_)(); };
      setter = [obj, setter_](bool v) { (obj.get()->*setter_)(v); };
      showValue();
    }
    QAction *getAction() { return action; }

  Q_SIGNALS:
    void stateChanged(bool state);

  protected:
    void valueChangedSlot(int state);
    void actionChangedSlot();
    void showValue();

    QCheckBox *checkBox;
    std::function<bool()> getter;
    std::function<void(bool)> setter;
    QAction *action;
    bool replaceObjOnChange;
};

class GLIMRAGUI_EXPORT FloatEditor : public Editor {
    Q_OBJECT

  public:
    FloatEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name);
    // The spin box shows the stored value divided by factor: with a factor of 0.01, a stored 0.5
    // appears as 50. Set the factor and the range before this call, because the value is computed
    // and clamped here, once.
    template<class T>
    void setGlimraParameter(std::shared_ptr<T> obj, double (T::*getter_)() const, void (T::*setter_)(double)) {
      getter = [obj, getter_]() { return (obj.get()->*getter_)(); };
      setter = [obj, setter_](double v) { (obj.get()->*setter_)(v); };
      // QDoubleSpinBox::setValue rounds to the box's decimals and clamps to its range. With
      // signals on, such an altered number could be written back to the object although nobody
      // edited it.
      QSignalBlocker block(spinBox);
      spinBox->setValue(getter() / factor);
    }
    void setRange(double min, double max);
    void setStep(double step);
    void setSuffix(const QString &value);
    // Only stores the number; a value already on display keeps the old scaling until it is set
    // again. Zero is not allowed, since setGlimraParameter divides by it.
    void setFactor(double value) { factor = value; }
    QDoubleSpinBox *getSpinBox() { return spinBox; }

  protected:
    void valueChangedSlot(double newValue);
    double factor{1};
    QDoubleSpinBox *spinBox;
    std::function<double()> getter;
    std::function<void(double)> setter;
};

class GLIMRAGUI_EXPORT IntEditor : public Editor {
    Q_OBJECT

  public:
    IntEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name);
    template<class T, class I>
    void setGlimraParameter(std::shared_ptr<T> obj, I (T::*getter_)() const, void (T::*setter_)(I)) {
      getter = [obj, getter_]() { return static_cast<int>((obj.get()->*getter_)()); };
      setter = [obj, setter_](int v) { (obj.get()->*setter_)(static_cast<I>(v)); };
      // QSpinBox clamps like its double counterpart, so setRange belongs before the binding; a
      // value outside the range would be displayed as the nearest limit while the object keeps its
      // own.
      QSignalBlocker block(spinBox);
      spinBox->setValue(getter());
    }
    void setRange(int min, int max);
    QSpinBox *getSpinBox() { return spinBox; }

  protected:
    void valueChangedSlot(int newValue);
    QSpinBox *spinBox;
    std::function<int()> getter;
    std::function<void(int)> setter;
};

class GLIMRAGUI_EXPORT StringEditor : public Editor {
    Q_OBJECT

  public:
    StringEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name);
    // G and S are separate parameters because a getter and its setter often differ in form, for
    // example one returning std::string by value and the other taking a const reference.
    template<class T, class G, class S>
    void setGlimraParameter(std::shared_ptr<T> obj, G (T::*getter_)() const, void (T::*setter_)(S)) {
      // The explicit std::string makes the lambda return its own copy, whatever G is.
      getter = [obj, getter_]() { return std::string((obj.get()->*getter_)()); };
      setter = [obj, setter_](const std::string &v) { (obj.get()->*setter_)(v); };
      showValue();
    }
    QLineEdit *getLineEdit() { return lineEdit; }

  protected:
    void valueChangedSlot(const QString &text);
    void showValue();
    QLineEdit *lineEdit;
    std::function<std::string()> getter;
    std::function<void(const std::string &)> setter;
};

class GLIMRAGUI_EXPORT ComboBoxEditor : public Editor {
    Q_OBJECT

  public:
    // value, text, icon, action object name; values 0, 1, 2, ... in list order.
    using Entry = std::tuple<int, std::string, QIcon, std::string>;
    ComboBoxEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name, const std::vector<Entry> &list);
    // The casts let a scoped enumeration pass through the int based functions. The enumerators
    // must carry the same numbers as the entries: choosing the entry with value 3 hands the setter
    // static_cast<E>(3), with no check that such an enumerator exists.
    template<class T, class E>
    void setGlimraParameter(std::shared_ptr<T> obj, E (T::*getter_)() const, void (T::*setter_)(E)) {
      getter = [obj, getter_]() { return static_cast<int>((obj.get()->*getter_)()); };
      setter = [obj, setter_](int v) { (obj.get()->*setter_)(static_cast<E>(v)); };
      showValue();
    }
    QActionGroup *getActionGroup() { return actionGroup; }
    QComboBox *getComboBox() { return comboBox; }

  protected:
    void valueChangedSlot(int index);
    void actionChangedSlot(QAction *action);
    void showValue();
    QComboBox *comboBox;
    std::function<int()> getter;
    std::function<void(int)> setter;
    QActionGroup *actionGroup;
};

class GLIMRAGUI_EXPORT Vec3fEditor : public Editor {
    Q_OBJECT

  public:
    Vec3fEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name);
    // The two directions differ in shape: the getter delivers one vector, the setter takes three
    // separate numbers. The vector therefore has to hold three components in the order x, y, z.
    template<class T>
    void setGlimraParameter(std::shared_ptr<T> obj, std::vector<double> (T::*getter_)() const,
                            void (T::*setter_)(double, double, double)) {
      getter = [obj, getter_]() { return (obj.get()->*getter_)(); };
      setter = [obj, setter_](double x, double y, double z) { (obj.get()->*setter_)(x, y, z); };
      showValue();
    }
    // No range check: i must be 0, 1 or 2, as it indexes a plain array of three.
    QDoubleSpinBox *getSpinBox(int i) { return spinBox[i]; }

  protected:
    void valueChangedSlot();
    void showValue();
    QDoubleSpinBox *spinBox[3];
    std::function<std::vector<double>()> getter;
    std::function<void(double, double, double)> setter;
};

class GLIMRAGUI_EXPORT ColorEditor : public Editor {
    Q_OBJECT

  public:
    ColorEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name, bool showResetHueButton = false);
    ~ColorEditor() override;
    // The components are hue, saturation and value, in this order, in the getter's vector as well
    // as in the setter's arguments; they are not red, green and blue.
    template<class T>
    void setGlimraParameter(std::shared_ptr<T> obj, std::vector<double> (T::*getter_)() const,
                            void (T::*setter_)(double, double, double)) {
      getter = [obj, getter_]() { return (obj.get()->*getter_)(); };
      setter = [obj, setter_](double h, double s, double v) { (obj.get()->*setter_)(h, s, v); };
      showValue();
    }
    QColorDialog *getColorDialog() { return colorDialog; }
    void resetHue();

  protected:
    void valueChangedSlot();
    void showDialog();
    void showValue();
    QColorDialog *colorDialog;
    std::function<std::vector<double>()> getter;
    std::function<void(double, double, double)> setter;
};

class GLIMRAGUI_EXPORT FloatMatrixEditor : public Editor {
    Q_OBJECT

  public:
    using Contour = std::shared_ptr<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>;
    // rows_, cols_: 0 for a variable count (with buttons to add and remove).
    FloatMatrixEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name, unsigned int rows_,
                      unsigned int cols_);
    // This overload fills getter and setter, while the two below fill contourGetter and
    // contourSetter. The pair that is not bound stays empty, and calling an empty std::function
    // throws std::bad_function_call, so code working on the table has to know which pair is in
    // use.
    template<class T>
    void setGlimraParameter(std::shared_ptr<T> obj, std::vector<double> (T::*getter_)() const,
                            void (T::*setter_)(const std::vector<double> &)) {
      getter = [obj, getter_]() { return (obj.get()->*getter_)(); };
      setter = [obj, setter_](const std::vector<double> &v) { (obj.get()->*setter_)(v); };
      showVector();
    }
    // For getters returning the contour by value. A Contour is a shared pointer, so passing it on
    // copies neither the vector nor its points: both sides refer to the same ones.
    template<class T>
    void setGlimraParameter(std::shared_ptr<T> obj, Contour (T::*getter_)() const, void (T::*setter_)(const Contour &)) {
      contourGetter = [obj, getter_]() { return (obj.get()->*getter_)(); };
      contourSetter = [obj, setter_](const Contour &c) { (obj.get()->*setter_)(c); };
      showContour();
    }
    // Needed beside the overload above because the type of a member function pointer includes its
    // exact return type, so a getter returning a reference would not match there.
    template<class T>
    void setGlimraParameter(std::shared_ptr<T> obj, const Contour &(T::*getter_)() const,
                            void (T::*setter_)(const Contour &)) {
      // The lambda's deduced return type drops the reference, so the caller gets its own shared
      // pointer, which stays valid when the object is given another contour.
      contourGetter = [obj, getter_]() { return (obj.get()->*getter_)(); };
      contourSetter = [obj, setter_](const Contour &c) { (obj.get()->*setter_)(c); };
      showContour();
    }
    QTableWidget *getTable() { return table; }

  protected:
    void addRow();
    void addColumn();
    void addRowSlot();
    void removeRowSlot();
    void addColumnSlot();
    void removeColumnSlot();
    void valueChangedSlot();
    void showVector();
    void showContour();
    double cell(int row, int col) const;

    unsigned int rows;
    unsigned int cols;
    QTableWidget *table;
    std::function<std::vector<double>()> getter;
    std::function<void(const std::vector<double> &)> setter;
    std::function<Contour()> contourGetter;
    std::function<void(const Contour &)> contourSetter;
};

// Has nothing to bind, so it never changes the object. It gives a property a place in the dialog
// without offering a way to edit it, as Extrusion does for its contours.
class GLIMRAGUI_EXPORT NotAvailableEditor : public Editor {
    Q_OBJECT

  public:
    NotAvailableEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name);
};

}

#endif
