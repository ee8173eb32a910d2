#ifndef JORVAKGUI_WIDGETS_VALUES_COLOR_CLONE_WIDGETS_H
#define JORVAKGUI_WIDGETS_VALUES_COLOR_CLONE_WIDGETS_H

// A colour as an HSV vector, typed or picked in the colour dialog, and the three settings that
// make an embedded element an array or pattern of copies (count, counter name, condition).

#include "editor/widgets/widget.h"
#include <vector>
#include <QColor>

namespace JorvakGUI {

class ExtWidget;
class PhysicalVariableWidget;
class TextWidget;
class VecWidgetFactory;

class JORVAKGUI_EXPORT ColorWidget : public Widget {
  public:
    explicit ColorWidget(const std::vector<QString> &x = {"0.666667", "1", "1"});
    ~ColorWidget() override;
    //! The "HSV" row reads the element; the element whatever it found.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    //! Picks the colour in the dialog, starting from the value (blue unless three entries).
    void setColor();
    //! "[h;s;v]" of the colour; an achromatic colour (no hue) gets hue 0.
    static QString hsvText(const QColor &color);
    PhysicalVariableWidget *getValueWidget() const;

  private:
    std::unique_ptr<VecWidgetFactory> factory;
    ExtWidget *color;
};

class JORVAKGUI_EXPORT CloneWidget : public Widget {
  public:
    CloneWidget();
    QString getCount() const;
    void setCount(const QString &count);
    QString getCounterName() const;
    void setCounterName(const QString &name);
    QString getOnlyif() const;
    void setOnlyif(const QString &onlyif);

  private:
    PhysicalVariableWidget *count, *onlyif;
    TextWidget *counterName;
};

}

#endif
