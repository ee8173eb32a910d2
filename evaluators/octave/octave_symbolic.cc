// Symbolic functions written in Octave: independent variables and dependent values are
// objects of the symbolic Octave module (references of class "swig_ref"), a function value is
// a cell array of its arguments and its value, written out in the matrix library's text form.

#include "evaluators/octave/octave_eval.h"

#include <octave/Cell.h>

#include <sstream>
#include <stdexcept>

#include "matrix/matrices.h"
#include "matrix/matrix_writer.h"
#include "matrix/symbolic_expression.h"

using namespace std;

namespace Plexary {

namespace {

using VectorIndep = talvix::Vector<talvix::Var, talvix::IndependentVariable>;
using VectorSym = talvix::Vector<talvix::Var, talvix::SymbolicExpression>;
using MatrixSym = talvix::Matrix<talvix::General, talvix::Var, talvix::Var, talvix::SymbolicExpression>;

// Wrapped objects of each module type share this one class name, so the test only tells references
// from plain Octave values; getSwigType names the type behind a reference.
bool isReference(const octave_value &v) { return v.class_name() == "swig_ref"; }

// The cast is unchecked: T has to fit the name getSwigType gives for v, or the memory is read as
// the wrong type. The result aliases the wrapped object, so a write through it changes what v
// refers to.
template<class T> T &referred(const octave_value &v) { return *static_cast<T *>(OctEval::getSwigPtr(v)); }

// A scalar value or a scalar symbolic reference as an expression.
talvix::SymbolicExpression scalarExpression(const OctEval &eval, const Value &value) {
  // Numbers come first because getSwigType returns an empty string for them, which would end in
  // the error below.
  if (eval.valueIsOfType(value, Eval::ScalarType))
    return talvix::SymbolicExpression(eval.cast_double(value));
  const string type = OctEval::getSwigType(octValue(value));
  // The pointer arrives as void, so no base class adjustment takes place: an IndependentVariable
  // is read in place as a SymbolicExpression, which needs both to begin at the same address.
  if (type == "SymbolicExpression" || type == "IndependentVariable")
    return referred<talvix::SymbolicExpression>(octValue(value));
  throw runtime_error("Value is not scalar symbolic or independent variable (but is " + type + ").");
}

}

// The module's function swig_this returns the address as a 64-bit unsigned integer, which is
// turned back into a pointer here. The pointer carries no type; callers choose it through
// referred.
void *OctEval::getSwigPtr(const octave_value &v) {
  if (!isReference(v))
    throw runtime_error("This value is not a reference to a SWIG wrapped object.");
  static const octave_value &swigThis = cachedFunction("swig_this");
  octave_value_list out = fevalThrow(swigThis, octArgs({v}), 1, "Cannot get pointer to the SWIG wrapped object.");
  return reinterpret_cast<void *>(out(0).uint64_scalar_value().value());
}

// Unlike getSwigPtr, a plain value gives an empty string instead of an exception, so callers can
// compare type names without testing for a reference first.
string OctEval::getSwigType(const octave_value &v) {
  if (!isReference(v))
    return {};
  static const octave_value &swigType = cachedFunction("swig_type");
  return fevalThrow(swigType, octArgs({v}), 1, "Unable to get swig type.")(0).string_value();
}

// The module's constructors are found by name, for example "new_VectorSym" for "VectorSym".
// Looking the name up before the call lets a module that is not loaded be reported as such.
octave_value OctEval::createSwigByTypeName(const string &typeName) {
  const string function = "new_" + typeName;
  octave_value f = octInit.interpreter->get_symbol_table().find_function(function);
  if (!f.is_defined())
    throw runtime_error("Failed to create " + typeName + ": '" + function +
                        "' undefined (the symbolic Octave module is not loaded).");
  return fevalThrow(f, octave_value_list(), 1, "Failed to create " + typeName)(0);
}

// Dimension 0 stands for a scalar variable, while 1 gives a vector with one element; the two are
// different types to serializeFunction.
Value OctEval::createFunctionIndep(int dim) const {
  if (dim == 0)
    return makeValue(createSwigByTypeName("IndependentVariable"));
  octave_value ref = createSwigByTypeName("VectorIndep");
  // v refers to the object behind ref, so resizing and filling it here is what the returned value
  // shows.
  auto &v = referred<VectorIndep>(ref);
  v.resize(dim);
  for (int i = 0; i < dim; ++i)
    v(i) = talvix::IndependentVariable();
  return makeValue(ref);
}

// Numbers and scalar references may be mixed, since scalarExpression turns each into an
// expression. An element of another kind throws, and the partly filled vector is dropped.
Value OctEval::createFunctionDep(const vector<Value> &values) const {
  octave_value ref = createSwigByTypeName("VectorSym");
  auto &v = referred<VectorSym>(ref);
  v.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i)
    v(i) = scalarExpression(*this, values[i]);
  return makeValue(ref);
}

Value OctEval::createFunctionDep(const vector<vector<Value>> &rows) const {
  octave_value ref = createSwigByTypeName("MatrixSym");
  auto &m = referred<MatrixSym>(ref);
  // The first row sets the width, and no rows give a 0 x 0 matrix. The check runs before anything
  // is filled, so rows[i][j] below stays in range: rows of 2 and 3 elements throw.
  const size_t columns = rows.empty() ? 0 : rows[0].size();
  for (auto &row : rows)
    if (row.size() != columns)
      throw runtime_error("The rows of a symbolic matrix must have the same length.");
  m.resize(rows.size(), columns);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < columns; ++j)
      m(i, j) = scalarExpression(*this, rows[i][j]);
  return makeValue(ref);
}

// The arguments come first and the value last: two arguments give a 3 x 1 cell with the value at
// index 2. Types are not checked here but when serializeFunction reads the cell.
Value OctEval::createFunction(const vector<Value> &indeps, const Value &dep) const {
  Cell cell(indeps.size() + 1, 1);
  for (size_t i = 0; i < indeps.size(); ++i)
    cell(i) = octValue(indeps[i]);
  cell(indeps.size()) = octValue(dep);
  return makeValue(octave_value(cell));
}

string OctEval::serializeFunction(const Value &x) const {
  const Cell cell = octValue(x).cell_value();
  // The last row holds the value, so a cell of 3 rows has n = 2 arguments at 0 and 1, and the
  // value at 2.
  const octave_idx_type n = cell.rows() - 1;
  ostringstream text;
  text << "f(";
  for (octave_idx_type i = 0; i < n; ++i) {
    const string type = getSwigType(cell(i));
    // A plain number has an empty type name and is refused here too: only variables can be
    // arguments.
    if (type != "IndependentVariable" && type != "VectorIndep")
      throw runtime_error("Unknown type for independent variable in function: " + type);
    text << (i == 0 ? "" : ",");
    if (type == "IndependentVariable")
      text << referred<talvix::SymbolicExpression>(cell(i));
    else
      text << referred<VectorIndep>(cell(i));
  }
  text << ")=";
  const Value dep = makeValue(cell(n));
  const string type = getSwigType(cell(n));
  // Numeric values are recognised before the type name is used, as that is empty for them. They
  // are converted to symbolic scalars, vectors or matrices first, so that a constant is written by
  // the same operators as a symbolic result.
  if (valueIsOfType(dep, ScalarType))
    text << talvix::SymbolicExpression(cast_double(dep));
  else if (valueIsOfType(dep, VectorType)) {
    vector<double> v = cast_vector_double(dep);
    VectorSym s(v.size());
    for (size_t i = 0; i < v.size(); ++i)
      s(i) = talvix::SymbolicExpression(v[i]);
    text << s;
  } else if (valueIsOfType(dep, MatrixType)) {
    vector<vector<double>> rows = cast_vector_vector_double(dep);
    MatrixSym s(rows.size(), rows.empty() ? 0 : rows[0].size());
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t j = 0; j < rows[i].size(); ++j)
        s(i, j) = talvix::SymbolicExpression(rows[i][j]);
    text << s;
  } else if (type == "SymbolicExpression" || type == "IndependentVariable")
    text << referred<talvix::SymbolicExpression>(cell(n));
  else if (type == "VectorSym")
    text << referred<VectorSym>(cell(n));
  else if (type == "VectorIndep") {
    // Written as a vector of expressions: the value is what the variables stand for.
    const auto &indeps = referred<VectorIndep>(cell(n));
    // The element types differ, so the variables are copied one by one into a vector of
    // expressions.
    VectorSym s(indeps.size());
    for (int i = 0; i < indeps.size(); ++i)
      s(i) = indeps(i);
    text << s;
  } else if (type == "MatrixSym")
    text << referred<MatrixSym>(cell(n));
  else
    throw runtime_error("Unknown type for dependent variable in function: " + type);
  return text.str();
}

}
