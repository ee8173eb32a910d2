#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_CONTOUR_FUNCTIONS_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_CONTOUR_FUNCTIONS_H

// The shapes of planar and spatial contours: functions from the contour parameter (a scalar)
// or the two contour parameters (a 2-vector) to a point (a 3-vector). The combinators among
// them offer contour functions again inside; the polar contour function is a radius function
// of the angle "phi".

#include "editor/widgets/functions/function_factories.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT PolarContourFunctionWidget : public FunctionWidget {
  public:
    PolarContourFunctionWidget(Element *element, QWidget *parent);
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "dummy"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "PolarContourFunction"; }
    static const TypePath &getTypePathStatic() { return typePathOf<PolarContourFunctionWidget, FunctionWidget>(); }
    //! A missing radiusFunction leaves the radius as it was; takes every element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Appended to the parent, whatever `ref` says.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    ExtWidget *getRadius() const { return radius; }

  private:
    ExtWidget *radius;
};

//! The shapes of a planar contour, functions of `argName`: eight alternatives, default
//! "Symbolic function" (5), fallback "Unknown function" (6).
class JORVAKGUI_EXPORT PlanarContourFunctionWidgetFactory : public FunctionWidgetFactory {
  public:
    PlanarContourFunctionWidgetFactory(Element *element, QWidget *parent, const QString &argName);
    Widget *createWidget(int i) override;
    int getDefaultIndex() const override { return 5; }
    int getFallbackIndex() const override { return 6; }

  private:
    QString argName;
};

//! The shapes of a spatial contour, functions of the 2-vector `argName`: five alternatives,
//! default "Symbolic function" (2), fallback "Unknown function" (3).
class JORVAKGUI_EXPORT SpatialContourFunctionWidgetFactory : public FunctionWidgetFactory {
  public:
    SpatialContourFunctionWidgetFactory(Element *element, QWidget *parent, const QString &argName);
    Widget *createWidget(int i) override;
    int getDefaultIndex() const override { return 2; }
    int getFallbackIndex() const override { return 3; }

  private:
    QString argName;
};

}

#endif
