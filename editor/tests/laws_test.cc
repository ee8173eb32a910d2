// The law and tyre widgets: the catalogue the object factory holds after loading, what the laws
// read and write inside a link's property, the placeholder of unknown laws, and the tyre
// models with the import of a tyre property file's defaults.
#include "editor/tests/values_fixture.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/file_widget.h"
#include "editor/widgets/functions/force_law_functions.h"
#include "editor/widgets/functions/symbolic_function.h"
#include "editor/widgets/laws/law_function_factories.h"
#include "editor/widgets/laws/law_widgets.h"
#include "editor/widgets/laws/tyre_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/widget_kinds.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include <filesystem>
#include <QLineEdit>
#include <QTest>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

template<class K> std::vector<QString> namesOf() {
  std::vector<QString> names;
  for (const ObjectFactory::Funcs *f : ObjectFactory::getInstance()->getAllTypesForContainer<K>())
    names.push_back(f->getType());
  return names;
}

struct Family {
    const char *kind;
    std::vector<QString> names;
    std::vector<QString> actual;
    int defaultIndex, fallbackIndex, factoryDefault, factoryFallback;
};
template<class K> Family family(const char *kind, std::vector<QString> names, int def, int fallback) {
  WidgetFactoryFor<K> f;
  return {kind, std::move(names), namesOf<K>(), def, fallback, f.getDefaultIndex(), f.getFallbackIndex()};
}

// Every family's list in UTF-16 order, its default and its placeholder.
TEST(LawCatalogue, FamiliesAfterLoading) {
  const std::string errors = ObjectFactory::getInstance()->getAndClearErrorMsg();
  EXPECT_EQ(errors, "");
  const Family families[] = {
    family<GeneralizedForceLawWidget>("generalized force law",
                                      {"Bilateral constraint", "Regularized bilateral constraint",
                                       "Regularized unilateral constraint", "Unilateral constraint",
                                       "Unknown Generalized force law"},
                                      0, 4),
    family<GeneralizedImpactLawWidget>("generalized impact law",
                                       {"Bilateral impact", "Unilateral Newton impact", "Unknown Generalized impact law"},
                                       0, 2),
    family<FrictionForceLawWidget>("friction force law",
                                   {"Planar Coulomb friction", "Planar Stribeck friction", "Regularized planar friction",
                                    "Regularized spatial friction", "Spatial Coulomb friction",
                                    "Spatial Stribeck friction", "Unknown Friction force law"},
                                   0, 6),
    family<FrictionImpactLawWidget>("friction impact law",
                                    {"Planar Coulomb impact", "Planar Stribeck impact", "Spatial Coulomb impact",
                                     "Spatial Stribeck impact", "Unknown Friction impact law"},
                                    0, 4),
    family<TyreModelWidget>("tyre model", {"Magic Formula 62", "Magic Formula Sharp", "Unknown Tyre model"}, 1, 2),
  };
  for (const Family &f : families) {
    SCOPED_TRACE(f.kind);
    EXPECT_EQ(f.actual, f.names);
    EXPECT_EQ(f.factoryDefault, f.defaultIndex);
    EXPECT_EQ(f.factoryFallback, f.fallbackIndex);
  }
}

// Identity through the class, the widget and the factory's record agree; paths are three long
// and end with the class itself.
template<class K> void expectIdentities(FakeMainWindow &) {
  for (const ObjectFactory::Funcs *f : ObjectFactory::getInstance()->getAllTypesForContainer<K>()) {
    SCOPED_TRACE(f->getType().toStdString());
    std::unique_ptr<ObjectFactoryBase> w(f->allocate(nullptr, nullptr));
    ASSERT_NE(dynamic_cast<K *>(w.get()), nullptr);
    EXPECT_EQ(w->getType(), f->getType());
    EXPECT_EQ(w->getXMLType(), f->getXMLType());
    EXPECT_EQ(w->getXMLType().first, Plexary::jorvakURI);
    const TypePath &path = f->getTypePath();
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[0].first, "Widget");
    EXPECT_EQ(path[1].first, K::getTypeStatic());
    EXPECT_EQ(path[2].first, f->getType());
    EXPECT_EQ(*path[2].second, f->type);
    EXPECT_EQ(static_cast<Widget *>(dynamic_cast<K *>(w.get()))->parentWidget(), nullptr);
  }
}

class LawsTest : public ValuesTest {
  protected:
    //! A link whose element is the property element `name` holding `content`.
    DOMElement *lawProperty(const std::string &content) { return property(content, "normalForceLaw"); }
    std::string writtenBy(Widget &w) {
      return written([&](DOMElement *p) { w.writeXMLFile(p); });
    }
    Element link;
};

TEST_F(LawsTest, IdentitiesAndTypePaths) {
  expectIdentities<GeneralizedForceLawWidget>(window);
  expectIdentities<GeneralizedImpactLawWidget>(window);
  expectIdentities<FrictionForceLawWidget>(window);
  expectIdentities<FrictionImpactLawWidget>(window);
  expectIdentities<TyreModelWidget>(window);
  EXPECT_EQ(UnknownWidget<GeneralizedForceLawWidget>::getXMLTypeStatic(), JORVAK % "UnknownGeneralizedForceLaw");
  EXPECT_EQ(UnknownWidget<TyreModelWidget>::getXMLTypeStatic(), JORVAK % "UnknownTyreModel");
}

TEST(LawCatalogue, SecondRegistrationIsRefusedAndTheListStays) {
  ObjectFactory::getInstance()->getAndClearErrorMsg();
  { RegObjectFactory<BilateralConstraintWidget> again; }
  EXPECT_EQ(ObjectFactory::getInstance()->getAndClearErrorMsg(),
            "The object factory already contains a XML type {" + std::string(Plexary::jorvakURI) +
              "}BilateralConstraint.\n");
  EXPECT_EQ(namesOf<GeneralizedForceLawWidget>().size(), 5u);
}

// A new choice of each family shows its default law, which writes its defaults.
TEST_F(LawsTest, FreshChoicesWriteTheirDefaults) {
  struct Case {
      std::unique_ptr<WidgetFactory> factory;
      QString shown;
      std::string xml;
  };
  Case cases[] = {
    {std::make_unique<WidgetFactoryFor<GeneralizedForceLawWidget>>(&link), "Bilateral constraint",
     "<BilateralConstraint/>"},
    {std::make_unique<WidgetFactoryFor<GeneralizedImpactLawWidget>>(&link), "Bilateral impact", "<BilateralImpact/>"},
    {std::make_unique<WidgetFactoryFor<FrictionForceLawWidget>>(&link), "Planar Coulomb friction",
     "<PlanarCoulombFriction><frictionCoefficient>0</frictionCoefficient></PlanarCoulombFriction>"},
    {std::make_unique<WidgetFactoryFor<FrictionImpactLawWidget>>(&link), "Planar Coulomb impact",
     "<PlanarCoulombImpact><frictionCoefficient>0</frictionCoefficient></PlanarCoulombImpact>"},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.xml);
    ChoiceWidget choice(c.factory.get(), QBoxLayout::TopToBottom, 0);
    EXPECT_EQ(choice.getComboBox()->currentText(), c.shown);
    EXPECT_EQ(writtenBy(choice), expected(c.xml));
  }
}

// Each law reads its property back; the law element is written before the reference node and
// its own children are appended.
TEST_F(LawsTest, LawsReadAndWriteTheirProperties) {
  const std::string laws[] = {
    "<UnilateralNewtonImpact><restitutionCoefficient>0.3</restitutionCoefficient></UnilateralNewtonImpact>",
    "<SpatialCoulombFriction><frictionCoefficient>a/4</frictionCoefficient></SpatialCoulombFriction>",
    "<SpatialCoulombImpact><frictionCoefficient>0.2</frictionCoefficient></SpatialCoulombImpact>",
    "<UnilateralConstraint/>",
    "<BilateralImpact/>",
  };
  WidgetFactoryFor<GeneralizedForceLawWidget> force(&link);
  WidgetFactoryFor<GeneralizedImpactLawWidget> impact(&link);
  WidgetFactoryFor<FrictionForceLawWidget> friction(&link);
  WidgetFactoryFor<FrictionImpactLawWidget> frictionImpact(&link);
  WidgetFactory *factories[] = {&impact, &friction, &frictionImpact, &force, &impact};
  for (std::size_t i = 0; i < std::size(laws); ++i) {
    SCOPED_TRACE(laws[i]);
    ChoiceWidget choice(factories[i], QBoxLayout::TopToBottom, 0);
    ASSERT_NE(choice.initializeUsingXML(lawProperty(laws[i])), nullptr);
    EXPECT_EQ(writtenBy(choice), expected(laws[i]));
    DOMElement *p = property("<x:after/>");
    DOMElement *law = choice.getWidgetVirtual()->writeXMLFile(p, p->getFirstChild());
    EXPECT_EQ(p->getFirstChild(), law);
  }
  // A missing property stays as it was; the element is taken all the same.
  UnilateralNewtonImpactWidget newton(&link, nullptr);
  DOMElement *bare = property("", "UnilateralNewtonImpact");
  EXPECT_EQ(newton.initializeUsingXML(bare), bare);
  EXPECT_EQ(writtenBy(newton),
            expected("<UnilateralNewtonImpact><restitutionCoefficient>0</restitutionCoefficient></UnilateralNewtonImpact>"));
}

// A law element of another namespace, or of a kind nobody registered, is kept by the family's
// placeholder and written back unchanged.
TEST_F(LawsTest, UnknownLawsAreKept) {
  WidgetFactoryFor<GeneralizedForceLawWidget> force(&link);
  const std::string cases[] = {
    "<BilateralConstraint xmlns='urn:x'/>",
    "<MaxwellConstraint><stiffness unit='N/m'>3</stiffness><!--kept--></MaxwellConstraint>",
    "<UnknownGeneralizedForceLaw/>",
  };
  for (const std::string &c : cases) {
    SCOPED_TRACE(c);
    ChoiceWidget choice(&force, QBoxLayout::TopToBottom, 0);
    choice.initializeUsingXML(lawProperty(c));
    EXPECT_EQ(choice.getComboBox()->currentText(), "Unknown Generalized force law");
    EXPECT_NE(dynamic_cast<UnknownWidget<GeneralizedForceLawWidget> *>(choice.getWidgetVirtual()), nullptr);
    EXPECT_EQ(writtenBy(choice), expected(c));
    EXPECT_EQ(editErrorIn(&choice), "");
  }
}

// Text typed into a placeholder that does not parse: the dialog learns why (and refuses to
// apply), and a write that happens all the same keeps the law as read.
TEST_F(LawsTest, UnparsableLawTextKeepsTheLawAsRead) {
  WidgetFactoryFor<FrictionImpactLawWidget> factory(&link);
  ChoiceWidget choice(&factory, QBoxLayout::TopToBottom, 0);
  const std::string law = "<x:ImpactOfMine a='1'><k>2</k></x:ImpactOfMine>";
  choice.initializeUsingXML(lawProperty(law));
  auto *placeholder = dynamic_cast<UnknownWidget<FrictionImpactLawWidget> *>(choice.getWidgetVirtual());
  ASSERT_NE(placeholder, nullptr);
  placeholder->getEditor()->getEditor()->setPlainText("<x:ImpactOfMine a='1'><k>2</x:ImpactOfMine>");
  const QString error = editErrorIn(&choice);
  EXPECT_TRUE(error.startsWith("Unknown Friction impact law: line 1, column ")) << error.toStdString();
  MainWindowInterface::exitOK = true;
  EXPECT_EQ(writtenBy(choice), expected(law));
  EXPECT_FALSE(MainWindowInterface::exitOK);
  MainWindowInterface::exitOK = true;
  // Nothing typed is no error: the placeholder writes nothing then.
  UnknownWidget<FrictionImpactLawWidget> empty;
  EXPECT_EQ(editErrorIn(&empty), "");
}

// The law's anchor is one level below the link and is no element of the window's registry.
TEST_F(LawsTest, TheAnchorStandsBelowTheLink) {
  PlanarCoulombFrictionWidget law(&link, nullptr);
  Function *anchor = law.getLawElement();
  EXPECT_EQ(anchor->getEmbedItemParent(), &link);
  EXPECT_EQ(anchor->getID(), "");
  UnknownWidget<FrictionForceLawWidget> placeholder;
  EXPECT_EQ(placeholder.getLawElement()->getEmbedItemParent(), nullptr);
}

// A regularized law reads its force function by the function's tag; a class the factory does
// not offer is kept by the factory's placeholder.
TEST_F(LawsTest, RegularizedLawsChooseTheirFunctionByTag) {
  WidgetFactoryFor<GeneralizedForceLawWidget> force(&link);
  WidgetFactoryFor<FrictionForceLawWidget> friction(&link);
  const std::string linear = "<LinearRegularizedUnilateralConstraint><stiffnessCoefficient unit='N/mm'>1e5</stiffnessCoefficient>"
                             "<dampingCoefficient unit='N*s/m'>20</dampingCoefficient>"
                             "</LinearRegularizedUnilateralConstraint>";
  const std::string symbolic = "<SymbolicFunction><definition arg1='gd' arg1Dim='2' arg2='laN'>-laN*gd</definition></SymbolicFunction>";
  struct Case {
      WidgetFactory *factory;
      std::string law, function;
      QString lawShown, functionShown;
      int functionIndex;
  };
  const Case cases[] = {
    {&force, "RegularizedUnilateralConstraint", linear, "Regularized unilateral constraint",
     "Linear regularized unilateral constraint", 0},
    {&force, "RegularizedBilateralConstraint", symbolic, "Regularized bilateral constraint", "Unknown function", 1},
    {&friction, "RegularizedSpatialFriction", symbolic, "Regularized spatial friction", "Symbolic function", 2},
    {&friction, "RegularizedPlanarFriction", "<x:Curve/>", "Regularized planar friction", "Unknown function", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.law + " " + c.function);
    const std::string tag = c.law.find("Friction") == std::string::npos ? "forceFunction" : "frictionForceFunction";
    const std::string xml = "<" + c.law + "><" + tag + ">" + c.function + "</" + tag + "></" + c.law + ">";
    ChoiceWidget choice(c.factory, QBoxLayout::TopToBottom, 0);
    choice.initializeUsingXML(lawProperty(xml));
    EXPECT_EQ(choice.getComboBox()->currentText(), c.lawShown);
    auto *law = dynamic_cast<LawWidget *>(choice.getWidgetVirtual());
    ASSERT_NE(law, nullptr);
    ASSERT_NE(law->getFunctionProperty(), nullptr);
    auto *inner = dynamic_cast<ChoiceWidget *>(law->getFunctionProperty()->getWidgetVirtual());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getComboBox()->currentText(), c.functionShown);
    EXPECT_EQ(inner->getIndex(), c.functionIndex);
    EXPECT_EQ(writtenBy(choice), expected(xml));
  }
  // A fresh regularized unilateral constraint holds the linear law with both coefficients.
  RegularizedUnilateralConstraintWidget fresh(&link, nullptr);
  DOMElement *p = property("");
  DOMElement *law = fresh.writeXMLFile(p);
  DOMElement *f = law->getFirstElementChild();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Plexary::wrapElement(f)->getTagName(), JORVAK % "forceFunction");
  DOMElement *linearLaw = f->getFirstElementChild();
  ASSERT_NE(linearLaw, nullptr);
  EXPECT_EQ(Plexary::wrapElement(linearLaw)->getTagName(), JORVAK % "LinearRegularizedUnilateralConstraint");
  EXPECT_NE(Plexary::wrapElement(linearLaw)->getFirstElementChildNamed(JORVAK % "stiffnessCoefficient"), nullptr);
  EXPECT_NE(Plexary::wrapElement(linearLaw)->getFirstElementChildNamed(JORVAK % "dampingCoefficient"), nullptr);
}

// A change of law keeps a field of the same name only where it holds a value of the new law's
// kind: a unilateral law's force function is no bilateral one, so the bilateral law starts on
// its own default and says so; a value both kinds know is kept, and says nothing.
TEST_F(LawsTest, AChangeOfLawKeepsOnlyFieldsOfTheNewKind) {
  WidgetFactoryFor<GeneralizedForceLawWidget> force(&link);
  const std::string unilateral =
      "<RegularizedUnilateralConstraint><forceFunction><LinearRegularizedUnilateralConstraint>"
      "<stiffnessCoefficient>1e6</stiffnessCoefficient><dampingCoefficient>100</dampingCoefficient>"
      "</LinearRegularizedUnilateralConstraint></forceFunction></RegularizedUnilateralConstraint>";
  ChoiceWidget choice(&force, QBoxLayout::TopToBottom, 0);
  choice.initializeUsingXML(lawProperty(unilateral));
  EXPECT_EQ(choice.getResetNote(), "");
  choice.getComboBox()->setCurrentIndex(choice.getComboBox()->findText("Regularized bilateral constraint"));
  auto *law = dynamic_cast<LawWidget *>(choice.getWidgetVirtual());
  ASSERT_NE(law, nullptr);
  auto *inner = dynamic_cast<ChoiceWidget *>(law->getFunctionProperty()->getWidgetVirtual());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->getComboBox()->currentText(), "Linear regularized bilateral constraint");
  EXPECT_EQ(writtenBy(choice).find("Unilateral"), std::string::npos) << writtenBy(choice);
  EXPECT_EQ(choice.getResetNote(), "Reset to the default of Regularized bilateral constraint (the value shown before "
                                   "is of another kind): Force function");
  // Back to the unilateral law: its own function, last shown there, is of its kind again.
  choice.getComboBox()->setCurrentIndex(choice.getComboBox()->findText("Regularized unilateral constraint"));
  EXPECT_EQ(writtenBy(choice), expected(unilateral));
  EXPECT_EQ(choice.getResetNote(), "");
}

TEST_F(LawsTest, LawFunctionFactories) {
  RegularizedBilateralConstraintFunctionFactory bilateral;
  RegularizedUnilateralConstraintFunctionFactory unilateral;
  FrictionFunctionFactory planar(&link, 1, nullptr), spatial(&link, 2, nullptr);
  struct Case {
      WidgetFactory *factory;
      std::vector<QString> names;
  };
  const Case cases[] = {
    {&bilateral, {"Linear regularized bilateral constraint", "Unknown function"}},
    {&unilateral, {"Linear regularized unilateral constraint", "Unknown function"}},
    {&planar, {"Linear regularized Coulomb friction", "Linear regularized Stribeck friction", "Symbolic function",
               "Unknown function"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.names[0].toStdString());
    std::vector<QString> names;
    for (int i = 0; i < c.factory->getSize(); ++i) {
      names.push_back(c.factory->getName(i));
      std::unique_ptr<Widget> w(c.factory->createWidget(i));
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(c.factory->getXMLName(i),
                i == c.factory->getFallbackIndex() ? JORVAK % "UnknownFunction" : w->getXMLType());
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(c.factory->getDefaultIndex(), 0);
    EXPECT_EQ(c.factory->getFallbackIndex(), c.factory->getSize() - 1);
    EXPECT_EQ(c.factory->createWidget(c.factory->getSize()), nullptr);
    EXPECT_EQ(c.factory->createWidget(-1), nullptr);
  }
  // The symbolic friction force: "gd" of the friction's dimension and the normal force "laN".
  for (FrictionFunctionFactory *f : {&planar, &spatial}) {
    std::unique_ptr<Widget> w(f->createWidget(2));
    auto *symbolic = dynamic_cast<SymbolicFunctionWidget *>(w.get());
    ASSERT_NE(symbolic, nullptr);
    EXPECT_EQ(symbolic->getName(0)->getText(), "gd");
    EXPECT_EQ(symbolic->getName(1)->getText(), "laN");
    EXPECT_EQ(symbolic->getArg1Size(), f == &planar ? 1 : 2);
  }
}

// Functions inside a law take their place below the law's anchor, which stands below the link.
TEST_F(LawsTest, FunctionsInsideALawStandBelowItsAnchor) {
  RegularizedSpatialFrictionWidget law(&link, nullptr);
  auto *choice = dynamic_cast<ChoiceWidget *>(law.getFunctionProperty()->getWidgetVirtual());
  choice->defineWidget(1);
  auto *stribeck = dynamic_cast<LinearRegularizedStribeckFrictionWidget *>(choice->getWidgetVirtual());
  ASSERT_NE(stribeck, nullptr);
  EXPECT_EQ(stribeck->getFunctionElement()->getEmbedItemParent(), law.getLawElement());
  EXPECT_EQ(law.getLawElement()->getEmbedItemParent(), &link);

  // A Stribeck law's friction function is one of the relative velocity "v".
  for (bool spatial : {false, true}) {
    std::unique_ptr<LawWidget> s(spatial ? static_cast<LawWidget *>(new SpatialStribeckImpactWidget(&link, nullptr))
                                         : new PlanarStribeckImpactWidget(&link, nullptr));
    auto *f = dynamic_cast<ChoiceWidget *>(
      static_cast<LawWithProperty<FrictionImpactLawWidget> *>(s.get())->getProperty()->getWidgetVirtual());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getComboBox()->currentText(), "Constant function");
    f->defineWidget(17);
    auto *symbolic = dynamic_cast<SymbolicFunctionWidget *>(f->getWidgetVirtual());
    ASSERT_NE(symbolic, nullptr);
    EXPECT_EQ(symbolic->getName(0)->getText(), "v");
    EXPECT_EQ(symbolic->getArg1Size(), spatial ? 2 : 0);
  }
}

// ---- tyre models

std::string children(const std::vector<std::string> &names, const std::map<std::string, std::string> &units) {
  std::string xml;
  for (const std::string &n : names) {
    auto u = units.find(n);
    xml += "<" + n + (u == units.end() ? "" : " unit='" + u->second + "'") + ">0</" + n + ">";
  }
  return xml;
}

TEST_F(LawsTest, FreshMagicFormulaSharp) {
  MagicFormulaSharpWidget sharp;
  ASSERT_EQ(sharp.getRows().size(), 64u);
  const std::vector<std::string> names = {
    "cz",   "dz",   "Fz0",  "R0",   "pKy1", "pKy2", "pKy3", "pKy4", "pKy5", "pKy6", "pKy7", "pDx1",
    "pDx2", "pEx1", "pEx2", "pEx3", "pEx4", "pKx1", "pKx2", "pKx3", "Cx",   "Cy",   "rBx1", "rBx2",
    "Cxal", "pDy1", "pDy2", "pDy3", "pEy1", "pEy2", "pEy4", "Cga",  "Ega",  "rBy1", "rBy2", "rBy3",
    "Cyka", "qHz3", "qHz4", "qBz1", "qBz2", "qBz5", "qBz6", "qBz9", "qBz10", "qDz1", "qDz2", "qDz3",
    "qDz4", "qDz8", "qDz9", "qDz10", "qDz11", "qEz1", "qEz2", "qEz5", "Ct", "c1Rel", "c2Rel", "c3Rel"};
  const std::string body = children(names, {{"cz", "N/m"}, {"dz", "N*s/m"}, {"Fz0", "N"}, {"R0", "m"}});
  EXPECT_EQ(writtenBy(sharp), expected("<MagicFormulaSharp>" + body + "</MagicFormulaSharp>"));
  sharp.getRows()[60]->setActive(true);
  EXPECT_EQ(writtenBy(sharp),
            expected("<MagicFormulaSharp>" + body +
                     "<scaleFactorForCamberStiffness unit='-'>1</scaleFactorForCamberStiffness></MagicFormulaSharp>"));
  // Reading back: what is there is taken, a missing parameter keeps its text.
  DOMElement *e = property("<dz unit='N*s/m'>7</dz><scaleFactorForLateralForce>2</scaleFactorForLateralForce>",
                           "MagicFormulaSharp");
  MagicFormulaSharpWidget read;
  EXPECT_EQ(read.initializeUsingXML(e), e);
  EXPECT_TRUE(read.getRows()[62]->isActive());
  EXPECT_FALSE(read.getRows()[60]->isActive());
}

TEST_F(LawsTest, FreshMagicFormula62) {
  MagicFormula62Widget mf;
  ASSERT_EQ(mf.getRows().size(), 23u);
  EXPECT_EQ(writtenBy(mf), expected("<MagicFormula62><inputDataFileName/></MagicFormula62>"));
  mf.getRow("tyreSide")->setActive(true);
  EXPECT_EQ(writtenBy(mf),
            expected("<MagicFormula62><inputDataFileName/><tyreSide>\"left\"</tyreSide></MagicFormula62>"));
}

// Every row of a Magic Formula 62 read and written back in its place; the tyre choice starts
// on Magic Formula Sharp, the second of its list.
TEST_F(LawsTest, MagicFormula62ReadsAndWritesEveryRow) {
  const std::string all =
    "<MagicFormula62><inputDataFileName>\"none.tir\"</inputDataFileName><tyreSide>\"right\"</tyreSide>"
    "<motorcycleKinematics>true</motorcycleKinematics><contactPointTransformation>false</contactPointTransformation>"
    "<turnSlip>true</turnSlip><inflationPressure unit='bar'>2.2</inflationPressure>"
    "<verticalStiffness unit='N/mm'>210</verticalStiffness><verticalDamping unit='N*s/m'>50</verticalDamping>"
    "<relaxationLengthForLongitudinalSlip unit='mm'>1</relaxationLengthForLongitudinalSlip>"
    "<relaxationLengthForSideslip unit='m'>2</relaxationLengthForSideslip>"
    "<referenceTreadWidth unit='cm'>3</referenceTreadWidth>"
    "<scaleFactorForLongitudinalForce unit='-'>1.1</scaleFactorForLongitudinalForce>"
    "<scaleFactorForLateralForce unit='-'>1.2</scaleFactorForLateralForce>"
    "<scaleFactorForOverturningMoment unit='%'>90</scaleFactorForOverturningMoment>"
    "<scaleFactorRollingResistanceMoment unit='-'>a</scaleFactorRollingResistanceMoment>"
    "<scaleFactorForAligningMoment unit='-'>1.3</scaleFactorForAligningMoment>"
    "<scaleFactorForMomentArmOfLongitudinalForce unit='-'>1.4</scaleFactorForMomentArmOfLongitudinalForce>"
    "<scaleFactorForLongitudinalFricitionCoefficient unit='-'>1.5</scaleFactorForLongitudinalFricitionCoefficient>"
    "<scaleFactorForLateralFricitionCoefficient unit='-'>1.6</scaleFactorForLateralFricitionCoefficient>"
    "<scaleFactorForLongitudinalSlipStiffness unit='-'>1.7</scaleFactorForLongitudinalSlipStiffness>"
    "<scaleFactorForCorneringStiffness unit='-'>1.8</scaleFactorForCorneringStiffness>"
    "<scaleFactorForLateralForceCamberStiffness unit='-'>1.9</scaleFactorForLateralForceCamberStiffness>"
    "<scaleFactorForAligningMomentCamberStiffness unit='-'>2</scaleFactorForAligningMomentCamberStiffness>"
    "</MagicFormula62>";
  WidgetFactoryFor<TyreModelWidget> tyres(&link);
  ChoiceWidget choice(&tyres, QBoxLayout::TopToBottom, 0);
  EXPECT_EQ(choice.getIndex(), 1);
  EXPECT_EQ(choice.getComboBox()->currentText(), "Magic Formula Sharp");
  choice.initializeUsingXML(property(all, "tyreModel"));
  EXPECT_EQ(choice.getComboBox()->currentText(), "Magic Formula 62");
  EXPECT_EQ(writtenBy(choice), expected(all));
}

// The keyed values of a tyre property file, read as the kernel reads the file: by the whole
// key before "=", comments and section headers skipped, the value ending at "$".
const char *const tyreFile = "[MODEL]\n"
                             "$ a comment naming LMX = 9\n"
                             "INFLPRES = 220000  $c\n"
                             "VERTICAL_STIFFNESS = 2.1e5  $c\n"
                             "VERTICAL_DAMPING = 50  $c\n"
                             "LMX = 1.1  $c\n"
                             "LMY = 1.2  $c\n"
                             "LS = 0.9  $c\n"
                             "LMUX=0.8\n"
                             "LMUY = 0.95  $c\n"
                             "LKX = 1.05  $c\n"
                             "LKYC = 0.7  $c\n"
                             "LKY = 1.3  $c\n"
                             "LKZC = 0.6  $c\n"
                             "$ LS is given above\n"
                             "PLMX1 = 5\n";
const std::vector<QString> tyreValues = {"220000", "2.1e5", "50", "1.1", "1.2", "0.9",
                                         "0.8",    "0.95",  "1.05", "0.7", "1.3", "0.6"};

std::vector<QString> placeholders(const MagicFormula62Widget &mf) {
  std::vector<QString> p;
  for (const TyreFileKey &k : tyreFileKeys())
    p.push_back(mf.getRow(k.property)
                  ->getFirstWidget<PhysicalVariableWidget>()
                  ->getFirstWidget<ScalarWidget>()
                  ->getLineEdit()
                  ->placeholderText());
  return p;
}

TEST_F(LawsTest, TyreFileKeysAreWholeWords) {
  jorvak_test::writeFile(dir / "tyre.tir", tyreFile);
  std::array<QString, 12> values;
  ASSERT_TRUE(readTyreFileKeys(QString::fromStdString(dir / "tyre.tir"), values));
  EXPECT_EQ(std::vector<QString>(values.begin(), values.end()), tyreValues);
  EXPECT_FALSE(readTyreFileKeys(QString::fromStdString(dir / "missing.tir"), values));
}

// A model read from a file finds a relative property file beside that file; the overrides show
// its values, and an override switched on without a value writes the file's value.
TEST_F(LawsTest, MagicFormula62ImportsTheFileBesideTheModel) {
  jorvak_test::writeFile(dir / "tyre.tir", tyreFile);
  DOMElement *e = document("model.xml", "<MagicFormula62" + xmlns() +
                                          "><inputDataFileName>\"tyre.tir\"</inputDataFileName></MagicFormula62>")
                    ->getDocumentElement();
  for (const char *evaluator : {"python", "xmlflat", "octave"}) {
    SCOPED_TRACE(evaluator);
    useEvaluator(evaluator);
    MagicFormula62Widget each;
    each.initializeUsingXML(e);
    EXPECT_EQ(placeholders(each), tyreValues);
  }
  MagicFormula62Widget mf;
  EXPECT_EQ(mf.initializeUsingXML(e), e);
  EXPECT_EQ(placeholders(mf), tyreValues);
  mf.getRow("inflationPressure")->setActive(true);
  EXPECT_EQ(writtenBy(mf), expected("<MagicFormula62><inputDataFileName>\"tyre.tir\"</inputDataFileName>"
                                    "<inflationPressure unit='Pa'>220000</inflationPressure></MagicFormula62>"));
}

// A name typed key by key, one that names no file, or one that is no string keeps the defaults
// of the last import.
TEST_F(LawsTest, MagicFormula62BadNamesKeepTheDefaults) {
  jorvak_test::writeFile(dir / "tyre.tir", tyreFile);
  MagicFormula62Widget mf;
  const std::vector<QString> fresh = placeholders(mf);
  QLineEdit *edit = mf.getFileWidget()->findChild<QLineEdit *>();
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "\"missing.tir\"");
  EXPECT_EQ(placeholders(mf), fresh);
  // Typed key by key, the name imports once it is whole: a fresh widget's names start in the
  // project's directory.
  const std::string project = dir / "Project.jvkx";
  window.setProjectFilePath(QString::fromStdString(project));
  edit->clear();
  QTest::keyClicks(edit, "\"tyre.ti");
  EXPECT_EQ(placeholders(mf), fresh);
  QTest::keyClicks(edit, "r\"");
  EXPECT_EQ(placeholders(mf), tyreValues);
  for (const char *bad : {"\"tyre", "tyre.tir", "1+", "", "3", "\"\"", "\"missing.tir\""}) {
    SCOPED_TRACE(bad);
    mf.getFileWidget()->setFile(bad);
    EXPECT_EQ(placeholders(mf), tyreValues);
  }
}

}

namespace {

// What every registered law and tyre model (but the placeholders) writes when new is valid
// against the build's schema.
TEST_F(LawsTest, FreshLawsAreValid) {
  auto check = [this](const auto &list) {
    for (const ObjectFactory::Funcs *f : list) {
      if (f->getXMLType().second.rfind("Unknown", 0) == 0)
        continue;
      SCOPED_TRACE(f->getType().toStdString());
      std::unique_ptr<ObjectFactoryBase> o(f->allocate(&link, nullptr));
      auto *w = dynamic_cast<Widget *>(o.get());
      ASSERT_NE(w, nullptr);
      DOMElement *e = w->writeXMLFile(property(""));
      const std::string file = dir / "valid.xml";
      jorvak_test::writeFile(file, serialize(e));
      auto lint = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", JORVAKGUI_JORVAK_SCHEMA, file});
      EXPECT_EQ(lint.status, 0) << lint.output;
    }
  };
  ObjectFactory *factory = ObjectFactory::getInstance();
  check(factory->getAllTypesForContainer<GeneralizedForceLawWidget>());
  check(factory->getAllTypesForContainer<GeneralizedImpactLawWidget>());
  check(factory->getAllTypesForContainer<FrictionForceLawWidget>());
  check(factory->getAllTypesForContainer<FrictionImpactLawWidget>());
  check(factory->getAllTypesForContainer<TyreModelWidget>());
}

// Every law and tyre model of a model replaced by what the widgets make of it: the choice of
// its family reads the law property and writes its content anew.
void passLawsThroughWidgets(DOMElement *e, Element *link) {
  const std::string name = Plexary::X() % e->getLocalName();
  std::unique_ptr<WidgetFactory> factory;
  if (name == "normalForceLaw" || name == "forceLaw" || name == "momentLaw" || name == "generalizedForceLaw")
    factory = std::make_unique<WidgetFactoryFor<GeneralizedForceLawWidget>>(link);
  else if (name == "normalImpactLaw" || name == "generalizedImpactLaw")
    factory = std::make_unique<WidgetFactoryFor<GeneralizedImpactLawWidget>>(link);
  else if (name == "tangentialForceLaw" || name == "generalizedFrictionForceLaw")
    factory = std::make_unique<WidgetFactoryFor<FrictionForceLawWidget>>(link);
  else if (name == "tangentialImpactLaw" || name == "generalizedFrictionImpactLaw")
    factory = std::make_unique<WidgetFactoryFor<FrictionImpactLawWidget>>(link);
  else if (name == "tyreModel")
    factory = std::make_unique<WidgetFactoryFor<TyreModelWidget>>(link);
  if (!factory) {
    for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
      passLawsThroughWidgets(c, link);
    return;
  }
  ChoiceWidget choice(factory.get(), QBoxLayout::TopToBottom, 0);
  ASSERT_NE(choice.initializeUsingXML(e), nullptr) << name;
  EXPECT_EQ(dynamic_cast<UnknownWidget<TyreModelWidget> *>(choice.getWidgetVirtual()), nullptr);
  while (e->getFirstChild())
    e->removeChild(e->getFirstChild())->release();
  choice.writeXMLFile(e);
}

TEST_F(LawsTest, ModelsRunEqualWithTheirLawsThroughTheWidgets) {
  for (const std::string model : {"bouncing_ball", "rolling_wheel"}) {
    SCOPED_TRACE(model);
    const std::string source = std::string(JORVAK_EXAMPLE_MODELS) + "/" + model + ".jorvak.xml";
    const std::string here = dir / model;
    std::filesystem::create_directories(here);
    if (model == "rolling_wheel")
      std::filesystem::copy_file(std::string(JORVAK_EXAMPLE_MODELS) + "/rolling_wheel.prop", here + "/rolling_wheel.prop");
    xercesc::DOMDocument *doc = document(model + "/edited.jorvak.xml", jorvak_test::readFile(source));
    passLawsThroughWidgets(doc->getDocumentElement(), &link);
    const std::string edited = here + "/edited.jorvak.xml";
    jorvak_test::writeFile(edited, serialize(doc));
    ASSERT_EQ(runModel(JORVAKGUI_FLATXML, source, here + "/a"), "");
    ASSERT_EQ(runModel(JORVAKGUI_FLATXML, edited, here + "/b"), "");
    int compared = 0;
    for (const auto &f : std::filesystem::directory_iterator(here + "/a"))
      if (f.path().extension() == ".jvkh5") {
        EXPECT_EQ(differingDatasets(f.path().string(), here + "/b/" + f.path().filename().string()), "");
        ++compared;
      }
    EXPECT_EQ(compared, 1);
  }
}

}
