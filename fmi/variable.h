#ifndef FMI_VARIABLE_H
#define FMI_VARIABLE_H

// The FMI variables of a model instance, addressed by value reference (the position in the
// instance's list). A variable supports get and set of its own datatype only; every other
// access throws std::runtime_error with a message naming the datatype of the call.
// - VariableStore<T>: keeps its value (call variables before initialisation, model
//   parameters, and snapshots of inputs and outputs once the system is released).
// - PredefinedParameter<T>: bound to a setting of the instance, read and written in place.
// - ExternSignalSourceInput / ExternSignalSinkOutput: one element of an extern signal of
//   the control module; the signal object must outlive the variable.
// Variables are always owned through shared pointers made for their concrete class (the base
// has no virtual destructor).

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fmi/export.h"

namespace JorvakControl {
class ExternSignalSource;
class ExternSignalSink;
}

namespace JorvakFMI {

enum Type { Parameter = 0, Input = 1, Output = 2 };

using EnumerationList = std::vector<std::pair<std::string, std::string>>;

class JORVAKFMI_EXPORT Variable {
  public:
    Variable(std::string name_, std::string desc_, Type type_, char datatypeChar_,
             std::shared_ptr<EnumerationList> enumList_ = nullptr)
      : name(std::move(name_)), desc(std::move(desc_)), type(type_), datatypeChar(datatypeChar_), enumList(std::move(enumList_)) {}

    const std::string &getName() const { return name; }
    const std::string &getDescription() const { return desc; }
    Type getType() const { return type; }
    char getDatatypeChar() const { return datatypeChar; }
    const std::shared_ptr<EnumerationList> &getEnumerationList() const { return enumList; }

    virtual std::string getValueAsString() = 0;
    // The argument of getValue selects the datatype only; it is never read.
    virtual void setValue(const double &v);
    virtual void setValue(const int &v);
    virtual void setValue(const bool &v);
    virtual void setValue(const std::string &v);
    virtual const double &getValue(const double &);
    virtual const int &getValue(const int &);
    virtual const bool &getValue(const bool &);
    virtual const std::string &getValue(const std::string &);

  protected:
    ~Variable() = default;

  private:
    std::string name;
    std::string desc;
    Type type;
    char datatypeChar;
    std::shared_ptr<EnumerationList> enumList;
};

template<class T> struct DatatypeChar;
template<> struct DatatypeChar<double> { static constexpr char value = 'r'; };
template<> struct DatatypeChar<int> { static constexpr char value = 'i'; };
template<> struct DatatypeChar<bool> { static constexpr char value = 'b'; };
template<> struct DatatypeChar<std::string> { static constexpr char value = 's'; };

// Text of a value as the model description writes start values: 17 significant digits for
// doubles ("nan", "-inf", ...), decimal digits for integers, "1"/"0" for booleans.
JORVAKFMI_EXPORT std::string valueText(const double &v);
JORVAKFMI_EXPORT std::string valueText(const int &v);
JORVAKFMI_EXPORT std::string valueText(const bool &v);
inline std::string valueText(const std::string &v) { return v; }

template<class T>
class JORVAKFMI_EXPORT VariableStore final : public Variable {
  public:
    VariableStore(const std::string &name, Type type, const T &v)
      : Variable(name, "", type, DatatypeChar<T>::value), value(v) {}
    std::string getValueAsString() override { return valueText(value); }
    void setValue(const T &v) override { value = v; }
    const T &getValue(const T &) override { return value; }
    using Variable::setValue;
    using Variable::getValue;

  private:
    T value;
};

template<class T>
class JORVAKFMI_EXPORT PredefinedParameter final : public Variable {
  public:
    PredefinedParameter(const std::string &name, const std::string &desc, T &v,
                        std::shared_ptr<EnumerationList> enumList = nullptr)
      : Variable(name, desc, Parameter, DatatypeChar<T>::value, std::move(enumList)), value(&v) {}
    std::string getValueAsString() override { return valueText(*value); }
    void setValue(const T &v) override { *value = v; }
    const T &getValue(const T &) override { return *value; }
    using Variable::setValue;
    using Variable::getValue;

  private:
    T *value;
};

class JORVAKFMI_EXPORT ExternSignalSourceInput final : public Variable {
  public:
    ExternSignalSourceInput(const std::string &name, JorvakControl::ExternSignalSource *signal_, int index_);
    std::string getValueAsString() override;
    void setValue(const double &v) override;
    const double &getValue(const double &) override;
    using Variable::setValue;
    using Variable::getValue;

  private:
    JorvakControl::ExternSignalSource *signal;
    int index;
};

class JORVAKFMI_EXPORT ExternSignalSinkOutput final : public Variable {
  public:
    ExternSignalSinkOutput(const std::string &name, JorvakControl::ExternSignalSink *signal_, int index_);
    std::string getValueAsString() override;
    const double &getValue(const double &) override;
    using Variable::getValue;

  private:
    JorvakControl::ExternSignalSink *signal;
    int index;
};

// A numeric or boolean variable read as a double; any other datatype throws
// "Internal error: Unknwon type.".
JORVAKFMI_EXPORT double getValueAsDouble(Variable &v);

// A VariableStore of the same name, kind and current value in place of a variable bound to
// the signals of a system about to be released (inputs and outputs); other variables are
// returned as they are.
JORVAKFMI_EXPORT std::shared_ptr<Variable> detachedFromSystem(const std::shared_ptr<Variable> &v);

extern template class VariableStore<double>;
extern template class VariableStore<int>;
extern template class VariableStore<bool>;
extern template class VariableStore<std::string>;
extern template class PredefinedParameter<double>;
extern template class PredefinedParameter<int>;
extern template class PredefinedParameter<std::string>;

}

#endif
