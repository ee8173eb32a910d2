// The QApplication and Coin of the scene-graph utility tests: no main window, Qt's offscreen
// platform (these tests draw nothing), the viewer's own node types registered.
#include <Inventor/SoDB.h>
#include <Inventor/SoInteraction.h>
#include <Inventor/nodekits/SoNodeKit.h>
#include "viewer/scene/custom_nodes.h"
#include "viewer/scene/indexed_tesselation_face.h"
#include "viewer/scene/so_vrml_background2.h"
#include "viewer/tests/qt_environment.h"

namespace {

class CoinEnvironment : public testing::Environment {
  public:
    void SetUp() override {
      setenv("COIN_NO_SOTYPE_DYNLOAD", "1", 1);
      SoDB::init();
      SoNodeKit::init();
      SoInteraction::init();
      GlimraGUI::SoTransposeEngine::initClass();
      GlimraGUI::IndexedTesselationFace::initClass();
      SoVRMLBackground2::initClass();
    }
};

const bool registered = (testing::AddGlobalTestEnvironment(new glimra_test::QtEnvironment(true)),
                         testing::AddGlobalTestEnvironment(new CoinEnvironment), true);

}
