/*
 * Fills tables of function alternatives in the constructors and builds the widget for a chosen row
 * in createWidget. The position of an add call is the index that the switch uses, as do the
 * default and fallback indices in the header, so a new row shifts the cases and numbers after it.
 * Widgets that hold inner functions receive fresh factories carrying the signature, element and
 * parent onward. Those factories are made when an alternative is chosen, not in a constructor,
 * which lets a composite offer composites again without endless construction. An index outside the
 * table yields null.
 */
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/functions/bidirectional_function.h"
#include "editor/widgets/functions/combinator_functions.h"
#include "editor/widgets/functions/gravity_signal_functions.h"
#include "editor/widgets/functions/kinematic_functions.h"
#include "editor/widgets/functions/symbolic_function.h"
#include "editor/widgets/functions/table_functions.h"
#include "editor/widgets/widget_kinds.h"

namespace JorvakGUI {

using V = FunctionWidget::VarType;

// Keeps the signature for later: the table of alternatives is the same for any signature, and the
// stored names, sizes and types take effect first in createWidget. The default index is stored as
// given, so it has to lie between 0 and 20.
Function1ArgWidgetFactory::Function1ArgWidgetFactory(Element *element, const QString &argName_, int argSize_,
                                                     V argType_, int retSize_, V retType_, QWidget *parent,
                                                     int defaultIndex_)
  : FunctionWidgetFactory(element, parent), argName(argName_), argSize(argSize_), argType(argType_),
    retSize(retSize_), retType(retType_), defaultIndex(defaultIndex_) {
  // Display name and XML name side by side, in index order. Row 4 is the constant function, row 17
  // the symbolic one and row 19 the unknown one; these numbers recur as literals in this file and
  // in getFallbackIndex, so a row inserted further up means changing them too.
  static const char *const classes[][2] = {
    {"Absolute value function", "AbsoluteValueFunction"},
    {"Bidirectional function", "BidirectionalFunction"},
    {"Bounded function", "BoundedFunction"},
    {"Composite function", "CompositeFunction"},
    {"Constant function", "ConstantFunction"},
    {"Continued function", "ContinuedFunction"},
    {"Fourier function", "FourierFunction"},
    {"Identity function", "IdentityFunction"},
    {"Linear function", "LinearFunction"},
    {"Modulo function", "ModuloFunction"},
    {"Piecewise defined function", "PiecewiseDefinedFunction"},
    {"Piecewise polynom function", "PiecewisePolynomFunction"},
    {"Polynom function", "PolynomFunction"},
    {"Quadratic function", "QuadraticFunction"},
    {"Signal function", "SignalFunction"},
    {"Signum function", "SignumFunction"},
    {"Sinusoidal function", "SinusoidalFunction"},
    {"Symbolic function", "SymbolicFunction"},
    {"Tabular function", "TabularFunction"},
    {"Unknown function", "UnknownFunction"},
    {"Vector valued function", "VectorValuedFunction"},
  };
  // The signal function lives in the control namespace, the other rows in the kernel's. The name
  // is wrapped in a std::string because comparing two char pointers with == would compare
  // addresses, not text.
  for (const auto &c : classes)
    add(c[0], (std::string(c[1]) == "SignalFunction" ? JORVAKCONTROL : JORVAK) % c[1]);
}

// Takes over element and parent but not the default index, which the caller picks anew: 17 starts
// an inner choice at the symbolic function, 4 at the constant one. The result is a new object that
// this factory keeps no pointer to.
Function1ArgWidgetFactory *Function1ArgWidgetFactory::sub(const QString &name, int size, V type, int rSize, V rType,
                                                          int index) const {
  return new Function1ArgWidgetFactory(element, name, size, type, rSize, rType, parent, index);
}

// The argument's signature reaches the alternatives that name the argument or nest functions of
// it; piecewise polynom and tabular functions need the return size and type alone, and simple ones
// such as the sinusoidal function take nothing.
Widget *Function1ArgWidgetFactory::createWidget(int i) {
  switch (i) {
  case 0:
    return new AbsoluteValueFunctionWidget;
  case 1:
    return new BidirectionalFunctionWidget(element, argName, argSize, argType, retSize, retType, parent);
  case 2:
    return new BoundedFunctionWidget;
  case 3:
    // The three factories split the signature at an intermediate value. For t (scalar) to a fixed
    // vector of 3, the first offers functions from x to 3 values, the second functions from x and
    // y to 3 values, and the third functions from t to 1 value. The first starts as symbolic, the
    // third as constant.
    return new CompositeFunctionWidget(
      sub("x", 1, V::variableVector, retSize, retType, 17),
      new Function2ArgWidgetFactory(element, {"x", "y"}, {1, 1}, {V::variableVector, V::variableVector}, retSize,
                                    retType, parent),
      sub(argName, argSize, argType, 1, V::fixedVector, 4));
  case 4:
    return new ConstantFunctionWidget;
  case 5:
    // Both inner functions have the full signature of this place, yet they get two separate
    // factory objects rather than one shared between them.
    return new ContinuedFunctionWidget(sub(argName, argSize, argType, retSize, retType, 4),
                                       sub(argName, argSize, argType, retSize, retType, 4));
  case 6:
    return new FourierFunctionWidget;
  case 7:
    return new IdentityFunctionWidget;
  case 8:
    return new LinearFunctionWidget;
  case 9:
    return new ModuloFunctionWidget;
  case 10:
    // The pieces keep the signature of the whole, so a function returning 3 values has pieces
    // returning 3 values, starting as constants.
    return new PiecewiseDefinedFunctionWidget(sub(argName, argSize, argType, retSize, retType, 4));
  case 11:
    return new PiecewisePolynomFunctionWidget(retSize, retType);
  case 12:
    return new PolynomFunctionWidget;
  case 13:
    return new QuadraticFunctionWidget;
  case 14:
    // Receives the element and the parent instead of a signature.
    return new SignalFunctionWidget(element, parent);
  case 15:
    return new SignumFunctionWidget;
  case 16:
    return new SinusoidalFunctionWidget;
  case 17:
    // The braces turn the single name, size and type into lists of one entry, since the same
    // widget also serves functions of two arguments.
    return new SymbolicFunctionWidget({argName}, {argSize}, {argType}, retSize, retType);
  case 18:
    return new TabularFunctionWidget(retSize, retType);
  case 19:
    return new UnknownWidget<FunctionWidget>;
  case 20:
    // The signature is divided: the factory offers scalar functions for the components, while the
    // full return size goes to the widget itself. With a return size of 3, a component still
    // returns 1 value.
    return new VectorValuedFunctionWidget(sub(argName, argSize, argType, 1, V::scalar, 4), retSize, retType);
  default:
    return nullptr;
  }
}

// The three lists run in parallel: entry 0 of names, sizes and types describes the first argument,
// entry 1 the second. They must be equally long and in the same order.
Function2ArgWidgetFactory::Function2ArgWidgetFactory(Element *element, const QStringList &argName_,
                                                     const std::vector<int> &argSize_, const std::vector<V> &argType_,
                                                     int retSize_, V retType_, QWidget *parent)
  : FunctionWidgetFactory(element, parent), argName(argName_), argSize(argSize_), argType(argType_),
    retSize(retSize_), retType(retType_) {
  add("Symbolic function", JORVAK % "SymbolicFunction");
  add("Two dimensional piecewise polynom function", JORVAK % "TwoDimensionalPiecewisePolynomFunction");
  add("Two dimensional tabular function", JORVAK % "TwoDimensionalTabularFunction");
  add("Unknown function", JORVAK % "UnknownFunction");
}

// The symbolic function is the one alternative here that uses the stored signature; the
// two-dimensional ones are built without it.
Widget *Function2ArgWidgetFactory::createWidget(int i) {
  switch (i) {
  case 0:
    return new SymbolicFunctionWidget(argName, argSize, argType, retSize, retType);
  case 1:
    return new TwoDimensionalPiecewisePolynomFunctionWidget;
  case 2:
    return new TwoDimensionalTabularFunctionWidget;
  case 3:
    return new UnknownWidget<FunctionWidget>;
  default:
    return nullptr;
  }
}

// The header's default 5 and fallback 13 count these calls from 0: "Translation along x axis" is
// the sixth and "Unknown function" the fourteenth. Keep the calls, the switch and those two
// numbers in step.
StateDependentTranslationWidgetFactory::StateDependentTranslationWidgetFactory(Element *element, QWidget *parent)
  : FunctionWidgetFactory(element, parent) {
  add("Composite function", JORVAK % "CompositeFunction");
  add("Linear translation", JORVAK % "LinearTranslation");
  add("Piecewise defined function", JORVAK % "PiecewiseDefinedFunction");
  add("Piecewise polynom function", JORVAK % "PiecewisePolynomFunction");
  add("Symbolic function", JORVAK % "SymbolicFunction");
  add("Translation along x axis", JORVAK % "TranslationAlongXAxis");
  add("Translation along y axis", JORVAK % "TranslationAlongYAxis");
  add("Translation along z axis", JORVAK % "TranslationAlongZAxis");
  add("Translation along axes x and y", JORVAK % "TranslationAlongAxesXY");
  add("Translation along axes y and z", JORVAK % "TranslationAlongAxesYZ");
  add("Translation along axes x and z", JORVAK % "TranslationAlongAxesXZ");
  add("Translation along axes x,y and z", JORVAK % "TranslationAlongAxesXYZ");
  add("Translation along fixed axis", JORVAK % "TranslationAlongFixedAxis");
  add("Unknown function", JORVAK % "UnknownFunction");
}

Widget *StateDependentTranslationWidgetFactory::createWidget(int i) {
  switch (i) {
  case 0:
    // The outer function is again a translation of q, chosen from a new factory of this same
    // class, so composites can nest to any depth. The null stands where Function1ArgWidgetFactory
    // passes its two-argument factory: no outer function of two arguments is offered. The inner
    // function maps q to 1 value and starts as a constant.
    return new CompositeFunctionWidget(new StateDependentTranslationWidgetFactory(element, parent), nullptr,
                                       new Function1ArgWidgetFactory(element, "q", 1, V::variableVector, 1,
                                                                     V::fixedVector, parent, 4));
  case 1:
    return new LinearTranslationWidget(3);
  case 2:
    // Pieces are general functions of q returning 3 values, not the axis translations of this
    // list.
    return new PiecewiseDefinedFunctionWidget(
      new Function1ArgWidgetFactory(element, "q", 1, V::variableVector, 3, V::fixedVector, parent, 4));
  case 3:
    return new PiecewisePolynomFunctionWidget(3, V::fixedVector);
  case 4:
    return new SymbolicFunctionWidget({"q"}, {1}, {V::variableVector}, 3, V::fixedVector);
  case 5:
    return new TranslationAlongXAxisWidget;
  case 6:
    return new TranslationAlongYAxisWidget;
  case 7:
    return new TranslationAlongZAxisWidget;
  case 8:
    return new TranslationAlongAxesXYWidget;
  case 9:
    return new TranslationAlongAxesYZWidget;
  case 10:
    return new TranslationAlongAxesXZWidget;
  case 11:
    return new TranslationAlongAxesXYZWidget;
  case 12:
    return new TranslationAlongFixedAxisWidget;
  case 13:
    return new UnknownWidget<FunctionWidget>;
  default:
    return nullptr;
  }
}

// The order differs from that of the state dependent translations: "Piecewise defined function" is
// 1 here and 2 there, so an index is meaningful only together with its factory.
TimeDependentTranslationWidgetFactory::TimeDependentTranslationWidgetFactory(Element *element, QWidget *parent)
  : FunctionWidgetFactory(element, parent) {
  add("Composite function", JORVAK % "CompositeFunction");
  add("Piecewise defined function", JORVAK % "PiecewiseDefinedFunction");
  add("Piecewise polynom function", JORVAK % "PiecewisePolynomFunction");
  add("Symbolic function", JORVAK % "SymbolicFunction");
  add("Tabular function", JORVAK % "TabularFunction");
  add("Unknown function", JORVAK % "UnknownFunction");
  add("Vector valued function", JORVAK % "VectorValuedFunction");
}

Widget *TimeDependentTranslationWidgetFactory::createWidget(int i) {
  // Makes a new factory of functions of the scalar t that start as constants; just the return
  // shape varies. The calls below ask for 1 value in a fixed vector (inside a composite), for 3
  // values (pieces) and for a scalar (components).
  auto ofTime = [this](int rSize, V rType) {
    return new Function1ArgWidgetFactory(element, "t", 1, V::scalar, rSize, rType, parent, 4);
  };
  switch (i) {
  case 0:
    // Joins time to the translations of q: the inner function gives 1 value from t, and the outer
    // one, from the state dependent list, turns such a value into a translation. Motion along the
    // x axis in time is thus a composite of "Translation along x axis" and a function of t.
    return new CompositeFunctionWidget(new StateDependentTranslationWidgetFactory(element, parent), nullptr,
                                       ofTime(1, V::fixedVector));
  case 1:
    return new PiecewiseDefinedFunctionWidget(ofTime(3, V::fixedVector));
  case 2:
    return new PiecewisePolynomFunctionWidget(3, V::fixedVector);
  case 3:
    return new SymbolicFunctionWidget({"t"}, {1}, {V::scalar}, 3, V::fixedVector);
  case 4:
    return new TabularFunctionWidget(3, V::fixedVector);
  case 5:
    return new UnknownWidget<FunctionWidget>;
  case 6:
    // Three scalar functions of t make up the vector: 1 value per component, and the 3 goes to the
    // widget.
    return new VectorValuedFunctionWidget(ofTime(1, V::scalar), 3, V::fixedVector);
  default:
    return nullptr;
  }
}

// The default 1 and the fallback 11 in the header refer to "Rotation about x axis" and "Unknown
// function" as counted here from 0.
StateDependentRotationWidgetFactory::StateDependentRotationWidgetFactory(Element *element, QWidget *parent)
  : FunctionWidgetFactory(element, parent) {
  add("Composite function", JORVAK % "CompositeFunction");
  add("Rotation about x axis", JORVAK % "RotationAboutXAxis");
  add("Rotation about y axis", JORVAK % "RotationAboutYAxis");
  add("Rotation about z axis", JORVAK % "RotationAboutZAxis");
  add("Rotation about axes x and y", JORVAK % "RotationAboutAxesXY");
  add("Rotation about axes y and z", JORVAK % "RotationAboutAxesYZ");
  add("Rotation about axes x and z", JORVAK % "RotationAboutAxesXZ");
  add("Rotation about axes x,y and z", JORVAK % "RotationAboutAxesXYZ");
  add("Rotation about axes z,x and z", JORVAK % "RotationAboutAxesZXZ");
  add("Rotation about axes z,y and x", JORVAK % "RotationAboutAxesZYX");
  add("Rotation about fixed axis", JORVAK % "RotationAboutFixedAxis");
  add("Unknown function", JORVAK % "UnknownFunction");
}

Widget *StateDependentRotationWidgetFactory::createWidget(int i) {
  switch (i) {
  case 0:
    // Built like the composite translation, but the outer choice comes from the rotations, so a
    // rotation cannot be composed with a translation here.
    return new CompositeFunctionWidget(new StateDependentRotationWidgetFactory(element, parent), nullptr,
                                       new Function1ArgWidgetFactory(element, "q", 1, V::variableVector, 1,
                                                                     V::fixedVector, parent, 4));
  case 1:
    return new RotationAboutXAxisWidget;
  case 2:
    return new RotationAboutYAxisWidget;
  case 3:
    return new RotationAboutZAxisWidget;
  case 4:
    return new RotationAboutAxesXYWidget;
  case 5:
    return new RotationAboutAxesYZWidget;
  case 6:
    return new RotationAboutAxesXZWidget;
  case 7:
    return new RotationAboutAxesXYZWidget;
  case 8:
    return new RotationAboutAxesZXZWidget;
  case 9:
    return new RotationAboutAxesZYXWidget;
  case 10:
    return new RotationAboutFixedAxisWidget;
  case 11:
    return new UnknownWidget<FunctionWidget>;
  default:
    return nullptr;
  }
}

// Axis rotations are absent from this list; with t as argument they are reached through the
// composite, whose outer function is a rotation of q.
TimeDependentRotationWidgetFactory::TimeDependentRotationWidgetFactory(Element *element, QWidget *parent)
  : FunctionWidgetFactory(element, parent) {
  add("Composite function", JORVAK % "CompositeFunction");
  add("Symbolic function", JORVAK % "SymbolicFunction");
  add("Unknown function", JORVAK % "UnknownFunction");
}

Widget *TimeDependentRotationWidgetFactory::createWidget(int i) {
  switch (i) {
  case 0:
    return new CompositeFunctionWidget(new StateDependentRotationWidgetFactory(element, parent), nullptr,
                                       new Function1ArgWidgetFactory(element, "t", 1, V::scalar, 1, V::fixedVector,
                                                                     parent, 4));
  case 1:
    // Declared with 3 return values in a fixed vector, the same shape as the symbolic translation.
    return new SymbolicFunctionWidget({"t"}, {1}, {V::scalar}, 3, V::fixedVector);
  case 2:
    return new UnknownWidget<FunctionWidget>;
  default:
    return nullptr;
  }
}

// These names take the caller's namespace, whereas the functions offered inside the wrappers have
// names fixed in this file. The state dependent wrapper is row 1, which is why the header
// overrides the default index.
TranslationWidgetFactory::TranslationWidgetFactory(Element *element, const Plexary::NamespaceURI &ns, QWidget *parent)
  : FunctionWidgetFactory(element, parent) {
  add("General translation", ns % "generalTranslation");
  add("State dependent translation", ns % "stateDependentTranslation");
  add("Time dependent translation", ns % "timeDependentTranslation");
}

Widget *TranslationWidgetFactory::createWidget(int i) {
  switch (i) {
  case 0:
    // The wrapper owns the factory handed to it, so the factory lives as long as the choice that
    // uses it. The order q, then t fixes which size and type belong to which argument: q is a
    // variable vector, t a scalar.
    return new OwningChoiceWidget(new Function2ArgWidgetFactory(element, {"q", "t"}, {1, 1},
                                                                {V::variableVector, V::scalar}, 3, V::fixedVector,
                                                                parent));
  case 1:
    return new OwningChoiceWidget(new StateDependentTranslationWidgetFactory(element, parent));
  case 2:
    return new OwningChoiceWidget(new TimeDependentTranslationWidgetFactory(element, parent));
  default:
    return nullptr;
  }
}

// The order is not that of the translations: state dependent comes first and general last, so
// index 0 means the state dependent rotation here but the general translation there. The default
// therefore needs no override.
RotationWidgetFactory::RotationWidgetFactory(Element *element, const Plexary::NamespaceURI &ns, QWidget *parent)
  : FunctionWidgetFactory(element, parent) {
  add("State dependent rotation", ns % "stateDependentRotation");
  add("Time dependent rotation", ns % "timeDependentRotation");
  add("General rotation", ns % "generalRotation");
}

Widget *RotationWidgetFactory::createWidget(int i) {
  switch (i) {
  case 0:
    return new OwningChoiceWidget(new StateDependentRotationWidgetFactory(element, parent));
  case 1:
    return new OwningChoiceWidget(new TimeDependentRotationWidgetFactory(element, parent));
  case 2:
    return new OwningChoiceWidget(new Function2ArgWidgetFactory(element, {"q", "t"}, {1, 1},
                                                                {V::variableVector, V::scalar}, 3, V::fixedVector,
                                                                parent));
  default:
    return nullptr;
  }
}

}
