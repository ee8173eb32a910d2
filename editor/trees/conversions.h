#ifndef JORVAKGUI_TREES_CONVERSIONS_H
#define JORVAKGUI_TREES_CONVERSIONS_H

// Small conversions of the editor that need no model: rotation matrices and Cardan angles on
// plain nested vectors (rows of doubles), the removal of blanks from a value text, and two
// helpers of the echo view (mixing colours, hiding the spans of a message class).

#include "editor/core/export.h"
#include <string>
#include <vector>
#include <QColor>
#include <QString>

namespace JorvakGUI {

using Matrix = std::vector<std::vector<double>>;

//! The elementary rotations from K to I about x, y, z (angle in radians) ...
JORVAKGUI_EXPORT Matrix BasicRotAIKx(double angle);
JORVAKGUI_EXPORT Matrix BasicRotAIKy(double angle);
JORVAKGUI_EXPORT Matrix BasicRotAIKz(double angle);
//! ... and their transposes.
JORVAKGUI_EXPORT Matrix BasicRotAKIx(double angle);
JORVAKGUI_EXPORT Matrix BasicRotAKIy(double angle);
JORVAKGUI_EXPORT Matrix BasicRotAKIz(double angle);
//! A·B; the caller passes conformable matrices (B has as many rows as A's first row has
//! entries). An empty A gives an empty result.
JORVAKGUI_EXPORT Matrix mult(const Matrix &A, const Matrix &B);
//! A = Rx(alpha)·Ry(beta)·Rz(gamma) of the column (alpha; beta; gamma).
JORVAKGUI_EXPORT Matrix Cardan2AIK(const Matrix &angles);
//! The column (alpha; beta; gamma) of a rotation matrix, beta in [-pi/2, pi/2]; at beta =
//! +-pi/2 alpha is 0. An entry A13 that rounding put beyond +-1 is taken as +-1.
JORVAKGUI_EXPORT Matrix AIK2Cardan(const Matrix &AIK);

//! The text without blanks (U+0020); tabs and line breaks stay.
JORVAKGUI_EXPORT QString removeWhiteSpace(const QString &text);
JORVAKGUI_EXPORT std::string removeWhiteSpace(const std::string &text);

//! c1·x + c2·(1 − x) per component, truncated; alpha 255.
JORVAKGUI_EXPORT QColor mixColors(const QColor &c1, const QColor &c2, double x);

//! Removes every stretch from `opening` up to and including the next "</span>". An opening
//! without a closing tag after it (a message still being written) is removed to the end.
JORVAKGUI_EXPORT void removeSpanElements(const QString &opening, QString &html);

}

#endif
