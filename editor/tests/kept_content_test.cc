// OK without a change keeps what its dialog does not show: each case of content a dialog once
// dropped or changed, read as the window reads it and written back DOM-equal.
#include "editor/tests/element_dialogs_fixture.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/element.h"
#include "editor/core/group.h"
#include "editor/dialogs/elements/element_property_dialog.h"
#include "xmlhelper/dom.h"
#include <functional>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using namespace xercesc;

namespace jorvakgui_test {

namespace {

// A system holding one body (with `body` inside) and `links`, `contours` and `observers`.
std::string system(const std::string &body, const std::string &links = "", const std::string &contours = "",
                   const std::string &visualisation = "") {
  return "<x:JorvakProject" + xmlns() + " xmlns:jv='" + Plexary::jorvakURI + "' xmlns:gl='" + Plexary::glimraURI +
         "' xmlns:f='" + Plexary::jorvakFclURI + "'><pv:evaluator>octave</pv:evaluator><DynamicSystemSolver name='S'>"
         "<frames/><contours>" + contours + "</contours><groups/><objects><RigidBody name='B'>" + body +
         "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor>" + visualisation +
         "</RigidBody></objects><links>" + links +
         "</links><constraints/><observers/><environments><JorvakEnvironment><accelerationOfGravity>[0;0;-9.81]"
         "</accelerationOfGravity></JorvakEnvironment></environments></DynamicSystemSolver><DOPRI5Integrator>"
         "<startTime>0</startTime><endTime>1</endTime><plotStepSize>1e-2</plotStepSize></DOPRI5Integrator>"
         "</x:JorvakProject>";
}

std::string rows(int n) {
  std::string r;
  for (int i = 0; i < n; ++i)
    r += "<pv:row><pv:ele>" + std::to_string(i) + "</pv:ele><pv:ele>1</pv:ele><pv:ele>2</pv:ele></pv:row>";
  return r;
}

}

TEST_F(ElementDialogTest, AnUnchangedOkKeepsWhatTheDialogDoesNotShow) {
  const struct {
    const char *what;
    std::string model;
    std::function<Element *(DynamicSystemSolver *)> element;
  } cases[] = {
    {"a shape's child the editor does not model",
     system("", "", "", "<glimraRigidBody><gl:Cuboid name='c'><gl:transparency>0.5</gl:transparency>"
                        "<gl:unmodelled a='1'>x</gl:unmodelled><gl:length>[1;1;1]</gl:length><gl:more/></gl:Cuboid>"
                        "</glimraRigidBody>"),
     [](DynamicSystemSolver *s) { return s->getObject(0); }},
    {"an Fcl contour's enableGlimra in the kernel's namespace",
     system("", "", "<f:FclSphere name='C'><f:radius>1</f:radius><jv:enableGlimra><jv:diffuseColor>[0.5;1;1]"
                    "</jv:diffuseColor></jv:enableGlimra></f:FclSphere>"),
     [](DynamicSystemSolver *s) { return s->getContour(0); }},
    {"a matrix of more than 100 rows",
     system("", "", "<f:FclMesh name='M'><f:vertices><pv:xmlMatrix>" + rows(150) + "</pv:xmlMatrix></f:vertices>"
                    "<f:triangles><pv:xmlMatrix>" + rows(120) + "</pv:xmlMatrix></f:triangles></f:FclMesh>"),
     [](DynamicSystemSolver *s) { return s->getContour(0); }},
    {"a vector constant function",
     system("", "<KineticExcitation name='K'><connect ref2='../Object[B]/Frame[C]'/><forceDirection>"
                "[1,0;0,1;0,0]</forceDirection><forceFunction><ConstantFunction><a0>[1;2]</a0></ConstantFunction>"
                "</forceFunction></KineticExcitation>"),
     [](DynamicSystemSolver *s) { return s->getLink(0); }},
    {"a vector constant function of a signal",
     system("", "<ctl:FunctionSensor xmlns:ctl='" + std::string(Plexary::jorvakControlURI) +
                "' name='u'><ctl:function><ConstantFunction><a0><pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele>"
                "</pv:xmlVector></a0></ConstantFunction></ctl:function></ctl:FunctionSensor>"),
     [](DynamicSystemSolver *s) { return s->getLink(0); }},
    {"a vector constant function of a direction",
     system("", "<KineticExcitation name='K'><connect ref2='../Object[B]/Frame[C]'/><forceDirection>"
                "[1,0;0,1;0,0]</forceDirection><forceFunction><ConstantFunction><a0><pv:xmlVector><pv:ele>1</pv:ele>"
                "<pv:ele>2</pv:ele></pv:xmlVector></a0></ConstantFunction></forceFunction></KineticExcitation>"),
     [](DynamicSystemSolver *s) { return s->getLink(0); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    load(c.model);
    Element *e = c.element(project->getDynamicSystemSolver());
    ASSERT_NE(e, nullptr);
    const std::string before = normal(e->getXMLElement());
    open(e);
    apply();
    EXPECT_EQ(normal(e->getXMLElement()), before);
    // "Resize" sizes every row from the others: what already fits stays as it is.
    open(e).updateWidget();
    apply();
    EXPECT_EQ(normal(e->getXMLElement()), before) << "after Resize";
  }
}

}
