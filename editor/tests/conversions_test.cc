// Rotations against numpy, the singular Cardan branch, blank removal, colour mixing and the
// removal of message spans (also of one still being written).
#include "editor/trees/conversions.h"
#include <cmath>
#include <cstdio>
#include <sstream>
#include <gtest/gtest.h>

using namespace JorvakGUI;

namespace {

// numpy's Rx(a)·Ry(b)·Rz(c), row by row.
Matrix numpyCardan(double a, double b, double c) {
  // std::to_string writes six decimals, so an angle reaches Python unchanged if it needs no more
  // than that: 0.1 goes over as 0.100000 and can be compared at 1e-15. The shell gets the program
  // in double quotes, so inside it strings are put in single quotes.
  const std::string cmd = std::string(JORVAKGUI_PYTHON) +
                          " -c \"import numpy as n; a,b,c=" + std::to_string(a) + "," + std::to_string(b) + "," +
                          std::to_string(c) +
                          "\nx=n.array([[1,0,0],[0,n.cos(a),-n.sin(a)],[0,n.sin(a),n.cos(a)]])"
                          "\ny=n.array([[n.cos(b),0,n.sin(b)],[0,1,0],[-n.sin(b),0,n.cos(b)]])"
                          "\nz=n.array([[n.cos(c),-n.sin(c),0],[n.sin(c),n.cos(c),0],[0,0,1]])"
                          "\nprint(' '.join(repr(float(v)) for v in (x@y@z).flatten()))\"";
  FILE *p = popen(cmd.c_str(), "r");
  char buffer[1024] = {};
  const std::size_t n = p ? fread(buffer, 1, sizeof buffer - 1, p) : 0;
  if (p)
    pclose(p);
  // If Python could not be started, n is 0, no number can be read and the matrix stays zero. The
  // comparison then fails by its values instead of crashing on a short matrix.
  std::istringstream in(std::string(buffer, n));
  Matrix A(3, std::vector<double>(3));
  for (auto &row : A)
    for (double &v : row)
      in >> v;
  return A;
}

TEST(ConversionsTest, CardanAnglesGiveNumpysRotationAndBack) {
  const Matrix A = Cardan2AIK({{0.1}, {0.2}, {0.3}});
  const Matrix N = numpyCardan(0.1, 0.2, 0.3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(A[i][j], N[i][j], 1e-15) << i << "," << j;
  const Matrix back = AIK2Cardan(A);
  EXPECT_NEAR(back[0][0], 0.1, 1e-15);
  EXPECT_NEAR(back[1][0], 0.2, 1e-15);
  EXPECT_NEAR(back[2][0], 0.3, 1e-15);
  const Matrix zero = AIK2Cardan(Cardan2AIK({{0}, {0}, {0}}));
  for (const auto &row : zero)
    EXPECT_EQ(row[0], 0.0);
}

TEST(ConversionsTest, AtANinetyDegreeTiltAlphaIsZero) {
  // At a tilt of pi/2 the matrix depends on the sum of the outer angles alone. The conversion
  // gives the whole sum to the third angle: 0.4 + 0.3 comes back as 0 and 0.7.
  const Matrix a = AIK2Cardan(Cardan2AIK({{0.4}, {M_PI / 2}, {0.3}}));
  EXPECT_NEAR(a[0][0], 0, 1e-12);
  // Near a sine of 1 a small error e in the entry moves the angle by about sqrt(2e): 1e-16 becomes
  // 1.4e-8. That is why this tolerance is so much wider than its neighbours.
  EXPECT_NEAR(a[1][0], M_PI / 2, 1e-7);
  EXPECT_NEAR(a[2][0], 0.7, 1e-12);
}

TEST(ConversionsTest, AnEntryRoundedPastOneGivesNinetyDegreesNotNaN) {
  Matrix A = Cardan2AIK({{0}, {M_PI / 2}, {0}});
  // Doubles just above 1 lie 2.2e-16 apart, so 1 + 4e-16 is stored as a number truly greater than
  // 1, for which std::asin would give NaN. A NaN would fail the exact comparison below.
  A[0][2] = 1 + 4e-16;
  const Matrix a = AIK2Cardan(A);
  EXPECT_EQ(a[1][0], M_PI / 2);
  A[0][2] = -1 - 4e-16;
  EXPECT_EQ(AIK2Cardan(A)[1][0], -M_PI / 2);
}

TEST(ConversionsTest, ElementaryRotationsAndProducts) {
  const Matrix z = BasicRotAIKz(M_PI / 2);
  EXPECT_NEAR(z[1][0], 1, 1e-15);
  EXPECT_EQ(BasicRotAIKx(0.3), BasicRotAKIx(-0.3));
  const Matrix p = mult({{1, 2, 3}, {4, 5, 6}}, {{1}, {1}, {1}});
  EXPECT_EQ(p, Matrix({{6}, {15}}));
  EXPECT_TRUE(mult({}, {{1}}).empty());
  // A left row without columns still gives a row as wide as the right factor; its sums have no
  // terms and are 0.
  EXPECT_EQ(mult({{}}, {{1, 2}}), Matrix({{0, 0}}));
}

TEST(ConversionsTest, OnlyBlanksAreRemoved) {
  EXPECT_EQ(removeWhiteSpace(QString("1 +\t2")), QString("1+\t2"));
  EXPECT_EQ(removeWhiteSpace(std::string(" a\nb c ")), "a\nbc");
}

TEST(ConversionsTest, ColoursMixByTruncation) {
  EXPECT_EQ(mixColors(Qt::black, Qt::white, 0.5), QColor(127, 127, 127));
  // The weight belongs to the first colour: green and blue are 0.3 * 0 + 0.7 * 255 = 178.5, cut to
  // 178, which is b2.
  EXPECT_EQ(mixColors(Qt::red, Qt::white, 0.3).name(), "#ffb2b2");
  EXPECT_EQ(mixColors(QColor(10, 20, 30, 7), Qt::white, 1).alpha(), 255);
  EXPECT_EQ(mixColors(Qt::red, Qt::blue, 0), QColor(Qt::blue));
}

TEST(ConversionsTest, SpansOfAClassAreRemoved) {
  const QString open = "<span class=\"JORVAKGUI_WARN\">";
  const std::pair<QString, QString> cases[] = {
    {"a" + open + "w1</span>b<span class=\"x\">k</span>" + open + "w2</span>c" + open + "w3</span>",
     "ab<span class=\"x\">k</span>c"},
    {"kept", "kept"},
    // Still being written: what has come of the message goes, the text before stays.
    {"done" + open + "partial", "done"},
    {open + "a</span>" + open + "b", ""},
  };
  for (const auto &[text, shown] : cases) {
    QString html = text;
    removeSpanElements(open, html);
    EXPECT_EQ(html, shown) << text.toStdString();
  }
}

}
