#ifndef JORVAKGUI_WIDGETS_VISUALISATION_ELEMENT_VISUALISATION_H
#define JORVAKGUI_WIDGETS_VISUALISATION_ELEMENT_VISUALISATION_H

// The drawing settings of elements that draw themselves (frames, contours, springs, arrows of
// observers and links, flexible bodies): the content of the element's optional enableGlimra…
// switch, which the element's dialog owns. Every row is optional and undefined at first, a
// child in the model's vocabulary (/Jorvak; the flexible bodies' "Visualization" in their
// own), so that a defined switch writes exactly what the user defined and the simulation takes
// its defaults for the rest. Rows read and write in the order of the class levels, base first;
// reading takes each row's child wherever it stands and always returns the switch element.

#include "editor/widgets/widget.h"
#include <vector>

class QVBoxLayout;

namespace JorvakGUI {

class ExtWidget;

class JORVAKGUI_EXPORT JVKGLMRWidget : public Widget {};

class JORVAKGUI_EXPORT JVKGLMRColoreBodyWidget : public JVKGLMRWidget {
  public:
    //! Diffuse colour (this HSV triple), transparency, point size, line width.
    explicit JVKGLMRColoreBodyWidget(const std::vector<QString> &color);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Appends the defined rows to the switch element; `ref` is not used.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    //! The rows in order, base levels first.
    const std::vector<ExtWidget *> &getRows() const { return rows; }

  protected:
    //! A row of a child named `xml` in /Jorvak.
    void addRow(const QString &label, Widget *value, const std::string &xml);
    void addRow(ExtWidget *row);

  private:
    QVBoxLayout *rowLayout;
    std::vector<ExtWidget *> rows;
};

#define JORVAKGUI_COLORED_BODY(Class)                                                                                  \
  class JORVAKGUI_EXPORT Class : public JVKGLMRColoreBodyWidget {                                                      \
    public:                                                                                                            \
      Class();                                                                                                         \
  };
JORVAKGUI_COLORED_BODY(LineJVKGLMRWidget)
JORVAKGUI_COLORED_BODY(PlaneJVKGLMRWidget)
JORVAKGUI_COLORED_BODY(PlanarContourJVKGLMRWidget)
JORVAKGUI_COLORED_BODY(SpatialContourJVKGLMRWidget)
JORVAKGUI_COLORED_BODY(FrameJVKGLMRWidget)
#undef JORVAKGUI_COLORED_BODY

//! Adds the quantity that colours the drawing and the range the colour scale covers.
class JORVAKGUI_EXPORT JVKGLMRDynamicColoreBodyWidget : public JVKGLMRColoreBodyWidget {
  public:
    //! `colorRepresentation`: the quoted words offered, the first one initial.
    JVKGLMRDynamicColoreBodyWidget(const std::vector<QString> &color, const std::vector<QString> &colorRepresentation);
};

class JORVAKGUI_EXPORT ArrowJVKGLMRWidget : public JVKGLMRDynamicColoreBodyWidget {
  public:
    //! `referencePoint`: 0 "toPoint", 1 "fromPoint", 2 "midPoint".
    ArrowJVKGLMRWidget(const std::vector<QString> &color, const std::vector<QString> &colorRepresentation,
                       int referencePoint);
    static std::vector<QString> getColorRepresentation();
};

class JORVAKGUI_EXPORT InteractionArrowJVKGLMRWidget : public ArrowJVKGLMRWidget {
  public:
    //! Red, drawn to the point.
    explicit InteractionArrowJVKGLMRWidget(const std::vector<QString> &colorRepresentation);
};

class JORVAKGUI_EXPORT FrictionArrowJVKGLMRWidget : public InteractionArrowJVKGLMRWidget {
  public:
    FrictionArrowJVKGLMRWidget();
    static std::vector<QString> getColorRepresentation();
};

class JORVAKGUI_EXPORT CoilSpringJVKGLMRWidget : public JVKGLMRDynamicColoreBodyWidget {
  public:
    explicit CoilSpringJVKGLMRWidget(const std::vector<QString> &colorRepresentation);
    static std::vector<QString> getColorRepresentation();
    ExtWidget *getSpringRadiusRow() const { return springRadius; }

  private:
    ExtWidget *springRadius;
};

class JORVAKGUI_EXPORT FlexibleBodyJVKGLMRWidget : public JVKGLMRDynamicColoreBodyWidget {
  public:
    using JVKGLMRDynamicColoreBodyWidget::JVKGLMRDynamicColoreBodyWidget;
    static std::vector<QString> getColorRepresentation();
};

class JORVAKGUI_EXPORT FlexibleFfrBodyJVKGLMRWidget : public FlexibleBodyJVKGLMRWidget {
  public:
    explicit FlexibleFfrBodyJVKGLMRWidget(const std::vector<QString> &colorRepresentation);
};

class JORVAKGUI_EXPORT ExternalFlexibleFfrBodyJVKGLMRWidget : public FlexibleBodyJVKGLMRWidget {
  public:
    explicit ExternalFlexibleFfrBodyJVKGLMRWidget(const std::vector<QString> &colorRepresentation);
};

}

#endif
