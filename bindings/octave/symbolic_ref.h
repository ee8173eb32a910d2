#ifndef BINDINGS_OCTAVE_SYMBOLIC_REF_H
#define BINDINGS_OCTAVE_SYMBOLIC_REF_H

// The binding layer of the symbolic Octave module: one Octave value type, "swig_ref", refers
// to an object of one of the five exposed classes of the matrix library. Copies of a
// reference share the object (handle semantics). Octave's operators on references are
// dispatched by name to global functions "op_<left>_<op>_<right>"; indexing and member calls
// reach a small table of members per class.

#include <octave/oct.h>
#include <octave/ov-base.h>

#include <list>
#include <memory>
#include <string>
#include <variant>

#include "matrix/matrices.h"
#include "matrix/symbolic_expression.h"

namespace talvix_octave {

using SE = talvix::SymbolicExpression;
using IV = talvix::IndependentVariable;
using VectorIndep = talvix::Vector<talvix::Var, IV>;
using VectorSym = talvix::Vector<talvix::Var, SE>;
using MatrixSym = talvix::Matrix<talvix::General, talvix::Var, talvix::Var, SE>;

//! The exposed classes, in the order of the alternatives of SymRef::Object.
enum class Class { IndependentVariable, SymbolicExpression, VectorIndep, VectorSym, MatrixSym };
const char *className(Class c);

class SymRef : public octave_base_value {
  public:
    using Object = std::variant<std::shared_ptr<IV>, std::shared_ptr<SE>, std::shared_ptr<VectorIndep>,
                                std::shared_ptr<VectorSym>, std::shared_ptr<MatrixSym>>;

    SymRef() = default; // the prototype Octave's type registry keeps
    explicit SymRef(Object object_) : object(std::move(object_)) {}
    SymRef(const SymRef &) = default;

    Class cls() const { return static_cast<Class>(object.index()); }
    //! The address of the wrapped object (of its SymbolicExpression part for a variable).
    void *address() const;
    template<class T> T *get() const {
      auto p = std::get_if<std::shared_ptr<T>>(&object);
      return p ? p->get() : nullptr;
    }

    octave_base_value *clone() const override { return new SymRef(*this); }
    octave_base_value *empty_clone() const override { return new SymRef(); }
    bool is_defined() const override { return !std::visit([](auto &p) { return !p; }, object); }
    bool is_constant() const override { return true; }
    // An object to the interpreter: obj.member(args) reaches subsref as one index chain.
    bool isobject() const override { return true; }
    dim_vector dims() const override { return dim_vector(1, 1); }

    octave_value subsref(const std::string &type, const std::list<octave_value_list> &idx) override;
    octave_value_list subsref(const std::string &type, const std::list<octave_value_list> &idx, int nargout) override;
    octave_value subsasgn(const std::string &type, const std::list<octave_value_list> &idx,
                          const octave_value &rhs) override;

    bool print_as_scalar() const override { return true; }
    void print(std::ostream &os, bool pr_as_read_syntax = false) override;
    void print_raw(std::ostream &os, bool pr_as_read_syntax = false) const override;

  private:
    Object object;

    DECLARE_OV_TYPEID_FUNCTIONS_AND_DATA
};

//! The reference behind an Octave value, or null when it is none.
const SymRef *symRef(const octave_value &v);

//! New references to new objects.
octave_value wrap(const IV &x);
octave_value wrap(const SE &x);
octave_value wrap(const VectorIndep &x);
octave_value wrap(const VectorSym &x);
octave_value wrap(const MatrixSym &x);

//! The name that operator dispatch uses for an operand: the class of a reference, else the
//! Octave type name ("scalar", "matrix", ...).
std::string operandName(const octave_value &v);

//! A member of an exposed class: called with the object's reference first.
using Member = octave_value_list (*)(const SymRef &self, const octave_value_list &args);
//! Adds a member to a class; IndependentVariable finds SymbolicExpression's members too.
void addMember(Class c, const std::string &name, Member m);

//! Registers the reference type and installs the operator dispatch for every pair of it and
//! the types Octave knows now. Once per process.
void registerReferenceType(octave::interpreter &interp);

//! An integral real scalar in the range of an int, or an Octave error naming the argument.
int intArgument(const octave_value &v, const std::string &function, int position);

}

#endif
