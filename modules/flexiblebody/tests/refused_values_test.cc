// Values that no beam, ring or floating-frame body can have, each written into a shipped example
// and refused by the runner at its element's line with the admissible range: exit status 1, never
// a signal (a beam of length 0 or -1 once crashed the runner). Then values the bodies give a
// meaning to, which must run.

#include <cstdio>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"

namespace {

const jorvak_test::ModelVariant variants[] = {
    // The bending-torsion-axial beam.
    {"beam of length zero", "bta_beam", "<flex:length>1<", "<flex:length>0<", "length must be > 0, not 0",
     "bta_beam.jorvak.xml:20"},
    {"beam of negative length", "bta_beam", "<flex:length>1<", "<flex:length>-1<", "length must be > 0, not -1",
     "bta_beam.jorvak.xml:20"},
    {"beam without shear stiffness", "bta_beam", "<flex:shearModulus>8.1e10<", "<flex:shearModulus>0<",
     "shearModulus must be > 0, not 0", "bta_beam.jorvak.xml:22"},
    {"beam of no number as mass-proportional damping", "bta_beam", "<flex:massProportionalDamping>0<",
     "<flex:massProportionalDamping>nan<", "massProportionalDamping must be finite, not nan", "bta_beam.jorvak.xml:18"},
    {"beam of zero density", "bta_beam", "<flex:density>7850<", "<flex:density>0<", "density must be > 0, not 0",
     "bta_beam.jorvak.xml:23"},
    {"beam of negative cross-section", "bta_beam", "<flex:crossSectionArea>1e-4<", "<flex:crossSectionArea>-1e-4<",
     "crossSectionArea must be > 0, not -0.0001", "bta_beam.jorvak.xml:24"},
    {"beam of a zero polar moment", "bta_beam", "8.333333333333333e-10;1.6666666666666667e-09]",
     "8.333333333333333e-10;0]", "momentOfInertia entry 3 must be > 0, not 0", "bta_beam.jorvak.xml:26"},
    {"frame before the beam's start", "bta_beam", "<flex:parameter>1<", "<flex:parameter>-1<",
     "parameter must lie in [0, 1], not -1", "bta_beam.jorvak.xml:30"},
    {"frame past the beam's end", "bta_beam", "<flex:parameter>1<", "<flex:parameter>5<",
     "parameter must lie in [0, 1], not 5", "bta_beam.jorvak.xml:30"},
    {"beam of negative torsional damping", "bta_beam", "<flex:torsionalDamping>0<", "<flex:torsionalDamping>-1<",
     "torsionalDamping must be ≥ 0, not -1", "bta_beam.jorvak.xml:27"},
    // The ring of the redundant-coordinate beam.
    {"ring of negative length", "flexible_ring", "<length>3.1415926535897931<", "<length>-3.1415926535897931<",
     "length must be > 0, not -3.14159265358979", "flexible_ring.jorvak.xml:19"},
    {"ring of length zero", "flexible_ring", "<length>3.1415926535897931<", "<length>0<", "length must be > 0, not 0",
     "flexible_ring.jorvak.xml:19"},
    {"ring without elements", "flexible_ring", "<numberOfElements>8<", "<numberOfElements>0<",
     "numberOfElements must be ≥ 1, not 0", "flexible_ring.jorvak.xml:18"},
    {"ring of negative density", "flexible_ring", "<density>1000<", "<density>-1000<", "density must be > 0, not -1000",
     "flexible_ring.jorvak.xml:22"},
    {"ring of zero cross-section", "flexible_ring", "<crossSectionArea>1e-4<", "<crossSectionArea>0<",
     "crossSectionArea must be > 0, not 0", "flexible_ring.jorvak.xml:23"},
    {"ring of a negative bending moment", "flexible_ring", "[8e-10;8e-10;1.6e-9]", "[-8e-10;8e-10;1.6e-9]",
     "momentOfInertia entry 1 must be > 0, not -8e-10", "flexible_ring.jorvak.xml:24"},
    {"ring of negative prolongational damping", "flexible_ring", "<prolongational>0<", "<prolongational>-1<",
     "prolongational must be ≥ 0, not -1", "flexible_ring.jorvak.xml:26"},
    {"ring of negative torsional damping", "flexible_ring", "<torsional>0<", "<torsional>-0.5<",
     "torsional must be ≥ 0, not -0.5", "flexible_ring.jorvak.xml:27"},
    // The floating-frame body's mass integrals.
    {"floating body without mass", "ffr_corners_drop", "<flex:mass>2<", "<flex:mass>0<", "mass must be > 0, not 0",
     "ffr_corners_drop.jorvak.xml:48"},
    {"floating body of a negative z-square integral", "ffr_corners_drop", "0,0,0.005]", "0,0,-0.005]",
     "positionPositionIntegral: ∫z²dm (diagonal entry 3) must be ≥ 0, not -0.005", "ffr_corners_drop.jorvak.xml:51"},
    {"floating body of a product integral past Cauchy-Schwarz", "ffr_corners_drop", "[0.08,0,0;0,0.02,0;",
     "[0.08,0.05,0;0.05,0.02,0;", "positionPositionIntegral has ∫xydm = 0.05", "ffr_corners_drop.jorvak.xml:51"},
    {"floating body whose centre lies beyond its mass", "ffr_turntable", "<flex:positionIntegral>[1;0;0]<",
     "<flex:positionIntegral>[1.5;0;0]<", "positionIntegral has ∫xdm = 1.5", "ffr_turntable.jorvak.xml:40"},
    // A drawing's vertex count other than the drawn nodes' would fail at the first plotted row.
    {"floating body drawn with more vertices than nodes", "ffr_turntable", "<gl:numberOfVertexPositions>2<",
     "<gl:numberOfVertexPositions>5<", "numberOfVertexPositions 5 does not match the 2 drawn nodes",
     "ffr_turntable.jorvak.xml:56"},
    {"floating body drawn with fewer vertices than nodes", "ffr_turntable",
     "<gl:numberOfVertexPositions>2</gl:numberOfVertexPositions>\n            <gl:indices>[1;2]<",
     "<gl:numberOfVertexPositions>1</gl:numberOfVertexPositions>\n            <gl:indices>[1;1]<", "numberOfVertexPositions 1 does not match the 2 drawn nodes",
     "ffr_turntable.jorvak.xml:56"},
};

class RefusedFlexibleBodyValues : public jorvak_test::ModelVariantTest {
 protected:
  RefusedFlexibleBodyValues() : ModelVariantTest(RUNNER_PROGRAM) {}
};

} // namespace

TEST_P(RefusedFlexibleBodyValues, AtTheirElementWithStatusOne) { expectVariantRefused(RUNNER_MODEL_DIR); }

INSTANTIATE_TEST_SUITE_P(Examples, RefusedFlexibleBodyValues, ::testing::ValuesIn(variants),
                         jorvak_test::modelVariantName);

namespace {

// A shipped example with one text replaced that must run to its end. When `sameAs` is set the
// run must also give the unmodified example's series of the element path `series` bit for bit
// (a value that means "none" must act as none).
struct AcceptedVariant {
  const char *what;
  const char *model;
  std::string from, to;
  const char *system; // the plot file's stem
  const char *series; // an element's data set in the plot file, compared when not empty
};

void PrintTo(const AcceptedVariant &v, std::ostream *os) { *os << v.what; }

const AcceptedVariant acceptedVariants[] = {
    // E and G are independent data of the beams: E/G = 21 (a composite or wood) is no isotropic
    // material and still a beam.
    {"beam of a composite with E over G of 21", "bta_beam", "<flex:shearModulus>8.1e10<", "<flex:shearModulus>1e10<",
     "BtaBeam", ""},
    {"ring of a composite with E over G of 21", "flexible_ring", "<youngsModulus>5e6<", "<youngsModulus>4.2e7<",
     "FlexibleRing", ""},
    // 0 or a negative coefficient means no damping.
    {"beam of negative mass-proportional damping", "bta_beam", "<flex:massProportionalDamping>0<",
     "<flex:massProportionalDamping>-50<", "BtaBeam", "objects/Beam/data"},
    {"floating body of negative proportional damping", "ffr_corners_drop", "0,0,0.005]</flex:positionPositionIntegral>",
     "0,0,0.005]</flex:positionPositionIntegral><flex:proportionalDamping>[0;-1]</flex:proportionalDamping>",
     "CornersDrop", "objects/Box/data"},
};

class AcceptedFlexibleBodyValues : public jorvak_test::ModelRunTest,
                                   public ::testing::WithParamInterface<AcceptedVariant> {
 protected:
  AcceptedFlexibleBodyValues() : ModelRunTest(RUNNER_PROGRAM) {}
};

} // namespace

TEST_P(AcceptedFlexibleBodyValues, RunToTheirEnd) {
  const AcceptedVariant &v = GetParam();
  const std::string file = std::string(v.model) + ".jorvak.xml";
  std::string text = jorvak_test::readFile(std::string(RUNNER_MODEL_DIR) + "/" + file);
  const std::string series = v.series;
  if (!series.empty()) {
    jorvak_test::writeFile(file, text);
    runModel(file);
    ASSERT_EQ(std::rename((std::string(v.system) + ".jvkh5").c_str(), "unmodified.jvkh5"), 0);
  }
  const auto at = text.find(v.from);
  ASSERT_NE(at, std::string::npos) << v.from;
  text.replace(at, v.from.size(), v.to);
  jorvak_test::writeFile(file, text);
  const auto r = runRunner(file);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("Poisson"), std::string::npos) << r.output;
  if (!series.empty())
    check("a = h5py.File('unmodified.jvkh5', 'r')['" + series + "'][:]\n"
          "b = h5py.File('" + v.system + ".jvkh5', 'r')['" + series + "'][:]\n"
          "assert a.shape == b.shape and np.array_equal(a, b), np.max(np.abs(a - b))\n");
}

INSTANTIATE_TEST_SUITE_P(Examples, AcceptedFlexibleBodyValues, ::testing::ValuesIn(acceptedVariants),
                         [](const ::testing::TestParamInfo<AcceptedVariant> &info) {
                           return jorvak_test::testNameOf(info.param.what);
                         });
