#ifndef PREPROCESSOR_EVAL_H
#define PREPROCESSOR_EVAL_H

// The abstract expression evaluator of the XML tool chain. Each expression language is a
// plug-in (libplexary-eval-<name>.so or, loaded with global symbol visibility,
// libplexary-eval-global-<name>.so) whose static initialiser registers its class. A value is
// an opaque shared handle that only the evaluator which made it interprets.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sstream>

#include <boost/filesystem/path.hpp>
#include <xercesc/util/XercesDefs.hpp>

#include "matrix/atom.h"
#include "preprocessor/export.h"
#include "xmlhelper/dom.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
class DOMElement;
class DOMAttr;
XERCES_CPP_NAMESPACE_END

namespace Plexary {

//! Text in the expression syntax of an evaluator.
class PLEXARY_EXPORT CodeString : public std::string {
  public:
    CodeString() = default;
    CodeString(const std::string &s) : std::string(s) {}
    CodeString(const char *s) : std::string(s) {}
};

//! An evaluator value: a type-erased shared handle; empty means no value.
using Value = std::shared_ptr<void>;

//! An evaluation that an interrupt ended (SIGINT, SIGTERM, the editor's Stop), thrown by the
//! evaluators of an interpreter: never taken for a value that cannot be evaluated, so that
//! the interrupt ends the preprocessing.
class PLEXARY_EXPORT EvaluationInterrupted : public DOMEvalException {
  public:
    explicit EvaluationInterrupted(const DOMEvalException &ex) : DOMEvalException(ex) {}
    EvaluationInterrupted(const EvaluationInterrupted &) = default;
    ~EvaluationInterrupted() noexcept override;
};

//! x is the integer n: exactly, or within |n| * 1e-17 for |n| >= 1; n gets the rounded value
//! unless x is infinite or NaN.
PLEXARY_EXPORT bool tryDouble2Int(double x, int &n);

//! Restores the working directory of its construction when it goes. The directory is this
//! thread's own (xmlhelper/thread_working_folder.h): a change of it inside the scope reaches
//! no other thread of the process.
class PLEXARY_EXPORT PreserveCurrentDir {
  public:
    PreserveCurrentDir();
    ~PreserveCurrentDir();
    PreserveCurrentDir(const PreserveCurrentDir &) = delete;
    PreserveCurrentDir &operator=(const PreserveCurrentDir &) = delete;

  private:
    boost::filesystem::path dir;
};

class Eval;

//! Scope guard of an evaluator's parameters: with newLevel, what is added or replaced while
//! it lives is undone when it goes. Keeps the evaluator alive.
class PLEXARY_EXPORT NewParamLevel {
  public:
    NewParamLevel(std::shared_ptr<Eval> eval_, bool newLevel_ = true);
    ~NewParamLevel();
    NewParamLevel(const NewParamLevel &) = delete;
    NewParamLevel &operator=(const NewParamLevel &) = delete;

  private:
    std::shared_ptr<Eval> eval;
    bool newLevel;
};

class PLEXARY_EXPORT Eval : public std::enable_shared_from_this<Eval>, virtual public talvix::Atom {
  public:
    enum ValueType { ScalarType, VectorType, MatrixType, StringType, FunctionType };
    using Dependencies = std::vector<boost::filesystem::path>;
    using Factory = std::function<std::shared_ptr<Eval>(Dependencies *)>;
    //! Source file -> (destination directory in a self-contained copy, is a library).
    using RequiredFiles = std::map<boost::filesystem::path, std::pair<boost::filesystem::path, bool>>;

    // Process-wide data are references to storage of this library, bound when it is loaded:
    // a program that uses them gets a copy of the reference, not of the object, so that
    // plug-ins loaded with RTLD_DEEPBIND see the same object.
    //! The installation prefix (the directory above the lib directory of this library).
    static const boost::filesystem::path &installPath;
    //! Unit name -> conversion expression (the parameter `value` is the number in that unit).
    static std::map<std::string, std::string> &units;

    // ---- registry
    static std::map<std::string, Factory> &getEvaluators();
    //! Registers E (which has a static member `name`) under its name.
    template<class E> static void registerEvaluator() { getEvaluators()[E::name] = &newEvaluator<E>; }
    template<class E> static std::shared_ptr<Eval> newEvaluator(Dependencies *dependencies) {
      return std::make_shared<E>(dependencies);
    }
    //! The evaluator of that name, loading its plug-in when it is not yet registered. The
    //! name must consist of letters, digits and '_' only (it becomes part of a file name).
    static std::shared_ptr<Eval> createEvaluator(const std::string &name, Dependencies *dependencies = nullptr);
    //! Sets the directory whose plug-ins createEvaluator loads: the lib directory of installPath,
    //! unless a caller names another one (an empty path goes back to it). A model instance
    //! inside an FMU names its own extraction's: this library may be loaded from another FMU's.
    //! For the calling thread only. Returns the directory named before (empty: none).
    static boost::filesystem::path setPluginDirectory(const boost::filesystem::path &dir);

    //! Reads the unit table from a measurement file (measures holding named units) and
    //! replaces `units` with it, or throws and leaves `units` as it was. The first evaluator
    //! made reads the installed table.
    static void buildUnits(const boost::filesystem::path &file, Dependencies *dependencies = nullptr);

    explicit Eval(Dependencies *dependencies_);
    ~Eval() override;
    Eval(const Eval &) = delete;
    Eval &operator=(const Eval &) = delete;

    // ---- operations of each language
    virtual std::string getName() const = 0;
    virtual void addImport(const std::string &code, const xercesc::DOMElement *e) = 0;
    virtual std::string getStringRepresentation(const Value &x) const;
    virtual bool valueIsOfType(const Value &value, ValueType type) const = 0;
    virtual const RequiredFiles &requiredFiles() const = 0;
    virtual void convertIndex(Value &v, bool evalTo1Base) = 0;
    virtual Value callFunction(const std::string &name, const std::vector<Value> &args) const = 0;
    virtual Value createFunctionIndep(int dim) const = 0;
    virtual Value createFunctionDep(const std::vector<Value> &v) const = 0;
    virtual Value createFunctionDep(const std::vector<std::vector<Value>> &v) const = 0;
    virtual Value createFunction(const std::vector<Value> &indeps, const Value &dep) const = 0;
    virtual Value fullStringToValue(const std::string &str, const xercesc::DOMElement *e = nullptr,
                                    bool skipRet = false) const = 0;
    virtual double cast_double(const Value &value) const = 0;
    virtual std::vector<double> cast_vector_double(const Value &value) const = 0;
    virtual std::vector<std::vector<double>> cast_vector_vector_double(const Value &value) const = 0;
    virtual std::string cast_string(const Value &value) const = 0;
    virtual Value create_double(const double &v) const = 0;
    virtual Value create_vector_double(const std::vector<double> &v) const = 0;
    virtual Value create_vector_vector_double(const std::vector<std::vector<double>> &v) const = 0;
    virtual Value create_string(const std::string &v) const = 0;
    virtual std::string serializeFunction(const Value &x) const = 0;

    // ---- evaluation on another thread
    // A program that keeps its own thread free while an evaluation runs (a window that stays
    // responsive) lends the interpreter to one other thread at a time. On its thread it keeps
    // the token of lendInterpreter() while the other thread evaluates, and makes no call of any
    // evaluator (nor drops a Value) until the token is gone; the other thread makes its calls
    // inside runLent(). Octave needs the other thread's stack as deep as the main thread's.
    //! The interpreter made free for another thread until the token goes (Python: its lock is
    //! released). Null when there is nothing to hand over.
    virtual std::shared_ptr<void> lendInterpreter();
    //! On the borrowing thread: runs `work` with the interpreter (rethrows what it throws).
    virtual void runLent(const std::function<void()> &work);
    //! From the lending thread while runLent runs elsewhere: the evaluation ends with the
    //! interpreter's interrupt error at its next check, as on SIGINT. Nothing when none runs.
    virtual void interruptLent();

    // ---- typed conversions
    template<class T> T cast(const Value &value) const;
    template<class T> Value create(const T &v) const;
    int cast_int(const Value &value) const;
    CodeString cast_CodeString(const Value &value) const;

    // ---- evaluation
    Value eval(const std::string &str, const xercesc::DOMElement *e = nullptr, bool skipRet = false) const {
      return fullStringToValue(str, e, skipRet);
    }
    //! Evaluates a value element (text, element forms, rotations, file, symbolic function).
    Value eval(const xercesc::DOMElement *e);
    //! Evaluates an attribute by its schema type.
    Value eval(const xercesc::DOMAttr *a);
    //! Evaluates the children of a parameter element one by one and adds them.
    void addParamSet(const xercesc::DOMElement *e);
    //! The text with each {expression} part replaced by its value's text.
    std::string partialStringToString(const std::string &str, const xercesc::DOMElement *e) const;
    Value stringToValue(const std::string &str, const xercesc::DOMElement *e, bool fullEval = true) const;
    //! The value converted by the element's unit or convertUnit attribute.
    Value handleUnit(const xercesc::DOMElement *e, const Value &ret);

    // ---- parameters
    void addParam(const std::string &paramName, const Value &value);
    void pushContext();
    void popContext();
    //! Enters the files noted by evaluated code, relative to the element's file.
    void addStaticDependencies(const xercesc::DOMElement *e) const;

    //! Caches a value on an element: eval of the element returns it.
    static void setValue(xercesc::DOMElement *e, const Value &v);
    //! The value cached on an element, or null.
    static const Value *getCachedValue(const xercesc::DOMElement *e);
    //! "Evaluator output: " and the text (trailing blanks and line feeds removed) on the
    //! global stream of that type; nothing for an empty text.
    static void printEvaluatorMsg(const std::ostringstream &str, MsgType msgType);

  protected:
    //! The value converted by a unit's conversion expression (not "value"), at element e: the
    //! expression evaluated with the parameter `value` bound to the value as written.
    virtual Value convertUnitValue(const std::string &conversion, const xercesc::DOMElement *e, const Value &ret);

    Dependencies *dependencies;
    std::unordered_map<std::string, Value> currentParam;
    std::deque<std::unordered_map<std::string, Value>> paramStack;
    Value currentImport;
    std::deque<Value> importStack;

  private:
    Value evalTextValue(const xercesc::DOMElement *e, bool function, const std::vector<Value> &indeps);
    //! The holder and the value of a value of the wrong type, for the type messages.
    std::string wrongValueText(const xercesc::DOMElement *e, const Value &v) const;
    Value evalElementForm(const xercesc::DOMElement *e, bool function, const std::vector<Value> &indeps);
    //! The number of an entry of the element form: a scalar, or a vector or matrix of one entry.
    double entryNumber(const Value &v) const;
    void recordFile(const std::string &file, const xercesc::DOMElement *e) const;
};

template<> inline double Eval::cast<double>(const Value &v) const { return cast_double(v); }
template<> inline int Eval::cast<int>(const Value &v) const { return cast_int(v); }
template<> inline std::string Eval::cast<std::string>(const Value &v) const { return cast_string(v); }
template<> inline CodeString Eval::cast<CodeString>(const Value &v) const { return cast_CodeString(v); }
template<> inline std::vector<double> Eval::cast<std::vector<double>>(const Value &v) const { return cast_vector_double(v); }
template<> inline std::vector<std::vector<double>> Eval::cast<std::vector<std::vector<double>>>(const Value &v) const {
  return cast_vector_vector_double(v);
}
template<> inline Value Eval::create<double>(const double &v) const { return create_double(v); }
template<> inline Value Eval::create<std::string>(const std::string &v) const { return create_string(v); }
template<> inline Value Eval::create<std::vector<double>>(const std::vector<double> &v) const { return create_vector_double(v); }
template<> inline Value Eval::create<std::vector<std::vector<double>>>(const std::vector<std::vector<double>> &v) const {
  return create_vector_vector_double(v);
}

//! The message of an evaluation at n that ran out of memory: "the value of '<name>' is too
//! large to evaluate: out of memory" (the name of n's element or attribute).
PLEXARY_EXPORT std::string outOfMemoryText(const xercesc::DOMNode *n);

//! Runs f; a DOMEvalException passes, any other standard exception becomes one located at n
//! (a lack of memory said in words, not as std::bad_alloc).
template<class F> auto locatedAt(const xercesc::DOMNode *n, F &&f) -> decltype(f()) {
  try {
    return f();
  } catch (const DOMEvalException &) {
    throw;
  } catch (const std::bad_alloc &) {
    throw DOMEvalException(outOfMemoryText(n), n);
  } catch (const std::exception &ex) {
    throw DOMEvalException(ex.what(), n);
  }
}

//! True when the schema type of an element or attribute is, or derives from, the type of
//! that local name in the preprocessor's namespace; false for a node without type.
PLEXARY_EXPORT bool isOfPlexaryType(const xercesc::DOMNode *node, const std::string &typeName);

}

//! Files that code evaluated right now declared it reads (filled by the languages' built-ins).
extern "C" PLEXARY_EXPORT std::vector<boost::filesystem::path> &plexaryStaticDependencies;
//! The original file of the element being evaluated right now, or empty.
extern "C" PLEXARY_EXPORT boost::filesystem::path &originalFilename;

#endif
