/*
 * Computes rotation matrices and their Cardan angles, and edits small texts and colours, without
 * any shared state. The AKI functions hold the matrix entries, the AIK ones derive from them, and
 * the two Cardan functions convert between the matrix product and its angles.
 */
#include "editor/trees/conversions.h"
#include <algorithm>
#include <cmath>

namespace JorvakGUI {

Matrix BasicRotAKIx(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {{1, 0, 0}, {0, c, s}, {0, -s, c}};
}

Matrix BasicRotAKIy(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}

Matrix BasicRotAKIz(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}

// Cosine is even and sine odd, so the negative angle gives the transpose, which is also the
// inverse.
Matrix BasicRotAIKx(double angle) { return BasicRotAKIx(-angle); }
Matrix BasicRotAIKy(double angle) { return BasicRotAKIy(-angle); }
Matrix BasicRotAIKz(double angle) { return BasicRotAKIz(-angle); }

Matrix mult(const Matrix &A, const Matrix &B) {
  if (A.empty())
    return {};
  const std::size_t inner = A[0].size();
  // With no inner dimension B may be empty, so B[0] is read only after a check.
  const std::size_t columns = inner ? B[0].size() : (B.empty() ? 0 : B[0].size());
  Matrix C(A.size(), std::vector<double>(columns, 0.0));
  for (std::size_t i = 0; i < A.size(); ++i)
    for (std::size_t j = 0; j < columns; ++j)
      for (std::size_t k = 0; k < inner; ++k)
        C[i][j] += A[i][k] * B[k][j];
  return C;
}

Matrix Cardan2AIK(const Matrix &angles) {
  return mult(BasicRotAIKx(angles[0][0]), mult(BasicRotAIKy(angles[1][0]), BasicRotAIKz(angles[2][0])));
}

// The entries follow from Rx·Ry·Rz: A[0][2] is sin(beta), and the other entries used in the first
// branch carry a factor cos(beta), which cancels in atan2.
Matrix AIK2Cardan(const Matrix &A) {
  // asin of an entry that rounding pushed past 1 would be NaN.
  const double beta = std::asin(std::clamp(A[0][2], -1.0, 1.0));
  double alpha, gamma;
  if (std::fabs(std::cos(beta)) > 1e-10) {
    alpha = std::atan2(-A[1][2], A[2][2]);
    gamma = std::atan2(-A[0][1], A[0][0]);
  } else {
    // At cos(beta) = 0 only the sum or difference of alpha and gamma is defined, so gamma takes it
    // all: alpha 0.3 and gamma 0.4 at beta = pi/2 come back as 0 and 0.7.
    alpha = 0;
    gamma = std::atan2(A[1][0], A[1][1]);
  }
  return {{alpha}, {beta}, {gamma}};
}

QString removeWhiteSpace(const QString &text) {
  QString s = text;
  s.remove(QChar(' '));
  return s;
}

std::string removeWhiteSpace(const std::string &text) {
  std::string s = text;
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

QColor mixColors(const QColor &c1, const QColor &c2, double x) {
  auto mix = [x](int a, int b) { return static_cast<int>(b * (1 - x) + a * x); };
  return QColor(mix(c1.red(), c2.red()), mix(c1.green(), c2.green()), mix(c1.blue(), c2.blue()), 255);
}

void removeSpanElements(const QString &opening, QString &html) {
  static const QString closing = "</span>";
  // An empty text is found at every position, so it would remove content that belongs to no span.
  if (opening.isEmpty())
    return;
  int start = html.indexOf(opening);
  if (start < 0)
    return;
  // One pass: what lies between the removed spans is copied once.
  QString kept;
  kept.reserve(html.size());
  int from = 0;
  // For the opening "<s>", "a<s>b</span>c" keeps "a", continues at 12 behind the closing tag and
  // ends as "ac".
  for (; start >= 0; start = html.indexOf(opening, from)) {
    kept.append(html.midRef(from, start - from));
    const int end = html.indexOf(closing, start);
    if (end < 0) {
      // The message is still being written: hide what has arrived of it.
      from = html.size();
      break;
    }
    from = end + closing.size();
  }
  kept.append(html.midRef(from));
  html = std::move(kept);
}

}
