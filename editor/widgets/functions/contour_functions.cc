#include "editor/widgets/functions/contour_functions.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/combinator_functions.h"
#include "editor/widgets/functions/symbolic_function.h"
#include "editor/widgets/functions/table_functions.h"
#include "editor/widgets/widget_kinds.h"

using namespace xercesc;

namespace JorvakGUI {

using V = FunctionWidget::VarType;

PolarContourFunctionWidget::PolarContourFunctionWidget(Element *element, QWidget *parent) : FunctionWidget(element) {
  radius = addProperty(functionProperty(
    "Radius function", "radiusFunction",
    keep(new Function1ArgWidgetFactory(functionElement, "phi", 1, scalar, 1, scalar, parent, 4))));
}

DOMElement *PolarContourFunctionWidget::initializeUsingXML(DOMElement *element) { return readProperties(element); }

DOMElement *PolarContourFunctionWidget::writeXMLFile(DOMNode *parent, DOMNode *) { return writeProperties(parent); }

namespace {
// A new one-argument factory of a contour: `size` components of kind `type` to `rSize` of
// kind `rType`, a constant at first.
Function1ArgWidgetFactory *oneArg(Element *element, const QString &argName, int size, V type, int rSize, V rType,
                                  QWidget *parent) {
  return new Function1ArgWidgetFactory(element, argName, size, type, rSize, rType, parent, 4);
}
}

PlanarContourFunctionWidgetFactory::PlanarContourFunctionWidgetFactory(Element *element, QWidget *parent,
                                                                       const QString &argName_)
  : FunctionWidgetFactory(element, parent), argName(argName_) {
  add("Composite function", JORVAK % "CompositeFunction");
  add("Continued function", JORVAK % "ContinuedFunction");
  add("Piecewise defined function", JORVAK % "PiecewiseDefinedFunction");
  add("Piecewise polynom function", JORVAK % "PiecewisePolynomFunction");
  add("Polar contour function", JORVAK % "PolarContourFunction");
  add("Symbolic function", JORVAK % "SymbolicFunction");
  add("Unknown function", JORVAK % "UnknownFunction");
  add("Vector valued function", JORVAK % "VectorValuedFunction");
}

Widget *PlanarContourFunctionWidgetFactory::createWidget(int i) {
  auto scalarOf = [this] { return oneArg(element, argName, 1, V::scalar, 1, V::scalar, parent); };
  switch (i) {
    case 0:
      return new CompositeFunctionWidget(new PlanarContourFunctionWidgetFactory(element, parent, "phi"), nullptr,
                                         scalarOf());
    case 1:
      return new ContinuedFunctionWidget(new PlanarContourFunctionWidgetFactory(element, parent, argName), scalarOf());
    case 2:
      return new PiecewiseDefinedFunctionWidget(new PlanarContourFunctionWidgetFactory(element, parent, argName));
    case 3:
      return new PiecewisePolynomFunctionWidget(3, V::fixedVector);
    case 4:
      return new PolarContourFunctionWidget(element, parent);
    case 5:
      return new SymbolicFunctionWidget({argName}, {1}, {V::scalar}, 3, V::fixedVector);
    case 6:
      return new UnknownWidget<FunctionWidget>;
    case 7:
      return new VectorValuedFunctionWidget(scalarOf(), 3, V::fixedVector);
    default:
      return nullptr;
  }
}

SpatialContourFunctionWidgetFactory::SpatialContourFunctionWidgetFactory(Element *element, QWidget *parent,
                                                                         const QString &argName_)
  : FunctionWidgetFactory(element, parent), argName(argName_) {
  add("Composite function", JORVAK % "CompositeFunction");
  add("Continued function", JORVAK % "ContinuedFunction");
  add("Symbolic function", JORVAK % "SymbolicFunction");
  add("Unknown function", JORVAK % "UnknownFunction");
  add("Vector valued function", JORVAK % "VectorValuedFunction");
}

Widget *SpatialContourFunctionWidgetFactory::createWidget(int i) {
  auto planeOf = [this] { return oneArg(element, argName, 2, V::fixedVector, 2, V::fixedVector, parent); };
  switch (i) {
    case 0:
      return new CompositeFunctionWidget(new SpatialContourFunctionWidgetFactory(element, parent, "phi"), nullptr,
                                         planeOf());
    case 1:
      return new ContinuedFunctionWidget(new SpatialContourFunctionWidgetFactory(element, parent, argName), planeOf());
    case 2:
      return new SymbolicFunctionWidget({argName}, {2}, {V::fixedVector}, 3, V::fixedVector);
    case 3:
      return new UnknownWidget<FunctionWidget>;
    case 4:
      return new VectorValuedFunctionWidget(oneArg(element, argName, 1, V::scalar, 1, V::scalar, parent), 3,
                                            V::fixedVector);
    default:
      return nullptr;
  }
}

}
