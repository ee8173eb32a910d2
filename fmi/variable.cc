/*
 * Gives variables their refusals by default, their value texts, and access to single elements of
 * extern signals. A call picks its overload by the argument's type, and what a class does not
 * override ends in the throwing base methods. Extern signal variables hold no value: reads
 * evaluate the signal anew. detachedFromSystem therefore has to run while the signal objects still
 * exist, because it reads the value one last time.
 */
#include "fmi/variable.h"

#include <boost/lexical_cast.hpp>

#include "matrix/to_string.h"
#include "modules/control/signal.h"
#include "modules/control/signal_function.h"

using namespace std;

namespace JorvakFMI {

// Overloads are chosen without conversion between datatypes: on a VariableStore<double>,
// setValue(1) lands in the int version and throws rather than storing 1.0.
void Variable::setValue(const double &) { throw runtime_error("Setting this variable is not allowed or is not of type real."); }
void Variable::setValue(const int &) { throw runtime_error("Setting this variable is not allowed or is not of type integer."); }
void Variable::setValue(const bool &) { throw runtime_error("Setting this variable is not allowed or is not of type boolean."); }
void Variable::setValue(const string &) { throw runtime_error("Setting this variable is not allowed or is not of type string."); }
const double &Variable::getValue(const double &) { throw runtime_error("This variable is not of type real."); }
const int &Variable::getValue(const int &) { throw runtime_error("This variable is not of type integer."); }
const bool &Variable::getValue(const bool &) { throw runtime_error("This variable is not of type boolean."); }
const string &Variable::getValue(const string &) { throw runtime_error("This variable is not of type string."); }

string valueText(const double &v) { return boost::lexical_cast<string>(v); }
string valueText(const int &v) { return boost::lexical_cast<string>(v); }
string valueText(const bool &v) { return v ? "1" : "0"; }

ExternSignalSourceInput::ExternSignalSourceInput(const string &name, JorvakControl::ExternSignalSource *signal_, int index_)
  : Variable(name, "ExternSignalSource", Input, 'r'), signal(signal_), index(index_) {}

// Shorter than valueText: 0.1 gives "0.1" here, not "0.10000000000000001".
string ExternSignalSourceInput::getValueAsString() { return talvix::toString(getValue(double())); }

void ExternSignalSourceInput::setValue(const double &v) {
  // The signal is set as a whole, so the current vector is read first to keep the other elements:
  // {1, 2, 3} with index 2 and v = 5 becomes {1, 2, 5}.
  talvix::VecV s = signal->evalSignal();
  s(index) = v;
  signal->setSignal(s);
}

const double &ExternSignalSourceInput::getValue(const double &) { return signal->evalSignal()(index); }

ExternSignalSinkOutput::ExternSignalSinkOutput(const string &name, JorvakControl::ExternSignalSink *signal_, int index_)
  : Variable(name, "ExternSignalSink", Output, 'r'), signal(signal_), index(index_) {}

string ExternSignalSinkOutput::getValueAsString() { return talvix::toString(getValue(double())); }

const double &ExternSignalSinkOutput::getValue(const double &) { return signal->evalSignal()(index); }

double getValueAsDouble(Variable &v) {
  switch (v.getDatatypeChar()) {
    case 'r': return v.getValue(double());
    case 'i': return v.getValue(int());
    case 'b': return v.getValue(bool()) ? 1.0 : 0.0;
    default: throw runtime_error("Internal error: Unknwon type.");
  }
}

// The copy has an empty description, since VariableStore passes none on. A null pointer fails both
// casts and comes back as null.
shared_ptr<Variable> detachedFromSystem(const shared_ptr<Variable> &v) {
  if (dynamic_cast<ExternSignalSourceInput *>(v.get()) || dynamic_cast<ExternSignalSinkOutput *>(v.get()))
    return make_shared<VariableStore<double>>(v->getName(), v->getType(), v->getValue(double()));
  return v;
}

// These match the extern template declarations in the header, which stop other sources from
// instantiating the members themselves.
template class VariableStore<double>;
template class VariableStore<int>;
template class VariableStore<bool>;
template class VariableStore<string>;
template class PredefinedParameter<double>;
template class PredefinedParameter<int>;
template class PredefinedParameter<string>;

}
