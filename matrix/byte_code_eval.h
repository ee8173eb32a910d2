#ifndef TALVIX_BYTE_CODE_EVAL_H
#define TALVIX_BYTE_CODE_EVAL_H

// talvix::Eval<T>: compiles a container of symbolic expressions (a SymbolicExpression, a
// vector, row vector or matrix of them) once into a flat program of byte-code steps and
// evaluates it as often as needed:
//
//   Eval<Vector<Var, SymbolicExpression>> f(y);   // compile (allocates)
//   x.value() = 2.5; ...                          // write the variables' value slots
//   const VecV &r = f.evaluate();                 // run the steps (allocates nothing)
//
// The program holds one step per distinct node (symbols first, shared sub-expressions
// once) and one copy step per element, which writes into the evaluator's own result
// storage. The evaluator keeps the symbols it reads alive. It is not reentrant: one thread
// at a time may set the variables and evaluate (the value slots are shared by every
// evaluator compiled over the same variables).
//
// A run does not call the steps one by one but follows a plan made from them once
// (planEvaluation): the four arithmetic operators, the negation, sine and cosine are computed
// in place; operands are read where their values are (a symbol's value slot, a constant's
// step); a negation is folded into the sum, difference, product or quotient that reads it
// (x + (-y) as x - y, (-x)·y as -(x·y)); a sum or difference of two products that nothing
// else reads is one instruction; pow with the integer exponent 0, 1, 2 or -1 becomes
// 1, x, x·x or 1/x; sin(x) and cos(x) of one argument are one sincos call; a step whose value
// nobody reads is left out; every other operation and external function is called through
// its function object, with the values it reads stored in the steps it points to. Results
// are bit for bit those of the steps, except that x·x and 1/x are correctly rounded where
// pow may be off by its last bit. The steps themselves stay as compiled (byteCode()).
//
// A run keeps intermediate values and constants side by side in an array of its own (the
// steps' values are spread over a cache line each) and writes the results from there. The
// instructions of one run that write only into that array write consecutive values, so the
// run walks one output pointer.
//
// evaluateIfChanged runs the program only when a variable it reads holds another value (bit
// for bit) than at its last run, and otherwise returns that run's results: several containers
// compiled together (a value and its derivatives) and asked for one after another at one
// point then cost one run. The compiled operations are pure functions of the variables.
//
// Steps point into each other and into the result storage, so the step vector is reserved
// in full before the first step and never reallocates. Moving an evaluator keeps its step
// buffer and points the copy steps at the moved result storage; copying is not offered.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "matrix/export.h"
#include "matrix/matrices.h"
#include "matrix/symbolic_expression.h"
#include "matrix/talvix_assert.h"

namespace talvix {

namespace detail {

// One instruction of an evaluator's run: result = f(a, b).
struct EvalInstruction {
  // MultPlusMult, MultMinusMult: a·b + c·d and a·b - c·d, each product rounded on its own
  // (the two products and the sum that they replace, in one instruction; bit for bit only
  // without contraction into fused multiply-adds, as everything here is built).
  enum Code : unsigned char {
    Call, Plus, Minus, Mult, Div, Neg, NegMult, NegDiv, Sin, Cos, SinCos, Copy, MultPlusMult, MultMinusMult
  };
  Code code;
  double *result;
  const double *a, *b;
  double *result2;        // SinCos: where the cosine goes (the sine goes to result)
  AST::ByteCode *step;    // Call: the step whose function object runs
  const double *c, *d;    // MultPlusMult, MultMinusMult: the second product
};

// Instructions [begin, end) of one kind, run as one loop. When firstResult is not negative,
// they write the plan's values from that index on, one after another in instruction order
// (two for a sine-cosine instruction), and their result addresses are not read.
struct EvalRun {
  EvalInstruction::Code code;
  unsigned begin, end;
  int firstResult;
};

// What a run of compiled steps does: the symbol values that function objects read from
// their steps, the instructions (every one after those whose results it reads) in runs of
// one kind, and where the value of each root is then.
struct EvalPlan {
  std::vector<double> values;  // the intermediate values and constants the instructions use
  std::vector<std::pair<double *, const double *>> symbolLoads;  // (step value, symbol slot)
  std::vector<EvalInstruction> instructions;
  std::vector<EvalRun> runs;
  std::vector<const double *> rootValues;  // where a run leaves the value of each root
  std::vector<const double *> rootSteps;   // where the steps run one by one leave it
};

// The plan of the steps of `program` (compiled with `positions`) whose roots are at the given
// positions. May set the value of a step that becomes a constant.
TALVIX_EXPORT EvalPlan planEvaluation(std::vector<AST::ByteCode> &program, const AST::ByteCodeMap &positions,
                                      const std::vector<std::ptrdiff_t> &roots);

// The numeric counterpart of an expression container: the same shape and storage over
// double.
template <class T> struct NumericOf;
template <> struct NumericOf<SymbolicExpression> { typedef double type; };
template <class S> struct NumericOf<Vector<S, SymbolicExpression>> { typedef Vector<S, double> type; };
template <class S> struct NumericOf<RowVector<S, SymbolicExpression>> { typedef RowVector<S, double> type; };
template <class S> struct NumericOf<SquareMatrix<S, SymbolicExpression>> { typedef SquareMatrix<S, double> type; };
template <class Shape, class R, class C> struct NumericOf<Matrix<Shape, R, C, SymbolicExpression>> {
  typedef Matrix<Shape, R, C, double> type;
};

template <class S> struct IsFixedStorage : std::false_type {};
template <int N> struct IsFixedStorage<Fixed<N>> : std::true_type {};

template <class C> struct IsLinear : std::false_type {};  // vectors and row vectors
template <class S, class AT> struct IsLinear<Vector<S, AT>> : std::true_type {};
template <class S, class AT> struct IsLinear<RowVector<S, AT>> : std::true_type {};

template <class C> struct IsRefRowVector : std::false_type {};
template <class AT> struct IsRefRowVector<RowVector<Ref, AT>> : std::true_type {};

// Gives a numeric container the shape of an expression container: fixed sizes stay, a
// run-time size gets fresh zero-filled storage (Ref: a fresh block, lda = rows).
template <class C, class N> inline void shapeLike(const C &e, N &r) {
  if constexpr (std::is_same_v<C, SymbolicExpression>) {
    (void)e;
    (void)r;
  } else if constexpr (IsFixedStorage<typename N::row_type>::value && IsFixedStorage<typename N::col_type>::value) {
    (void)e;
    (void)r;
  } else if constexpr (IsLinear<C>::value) {
    r.resize(e.size());
  } else {
    r.resize(e.rows(), e.cols());
  }
}

// f(expression element, result element) in the result's storage order: row by row, or
// column by column for Ref storage. A Ref row vector of expressions must be contiguous.
template <class C, class N, class F> inline void visitPairs(const C &e, N &r, F &&f) {
  if constexpr (std::is_same_v<C, SymbolicExpression>) {
    f(e, r);
  } else if constexpr (IsRefRowVector<C>::value) {
    const SymbolicExpression *first = e.begin();
    const SymbolicExpression *last = e.end();
    for (int j = 0; first + j != last; ++j) f(first[j], r(j));
  } else {
    forEach(r, r.rows(), r.cols(), [&](int i, int j) { f(e(i, j), r(i, j)); });
  }
}

// f(result element) in the same order as visitPairs.
template <class N, class F> inline void visitResult(N &r, F &&f) {
  if constexpr (std::is_same_v<N, double>)
    f(r);
  else
    forEach(r, r.rows(), r.cols(), [&](int i, int j) { f(r(i, j)); });
}

// The value slot of a variable, which the steps of compiled expressions read: a plain store,
// no check (a variable always holds a symbol node).
inline double &symbolValue(const IndependentVariable &v) { return static_cast<const AST::Symbol &>(*v.get()).value(); }

// The k-th argument node of a node (arguments, then first and second directions of an
// external function), or null past the last.
inline const AST::Vertex *argumentNode(const AST::Vertex *v, std::size_t k) {
  if (auto op = dynamic_cast<const AST::Operation *>(v))
    return k < op->getArgs().size() ? op->getArgs()[k].get() : nullptr;
  if (auto nf = dynamic_cast<const AST::NativeFunction *>(v)) {
    for (auto list : {&nf->getArgs(), &nf->getDir1(), &nf->getDir2()}) {
      if (k < list->size()) return (*list)[k].get();
      k -= list->size();
    }
  }
  return nullptr;
}

// Calls f for each node of the graph below and including `root` that is not yet in
// `seen` (and enters it there), arguments before the nodes that use them. A node met
// again is skipped with everything below it, so shared sub-graphs cost nothing twice;
// the order of first meeting is that of a full post-order walk. Iterative: deep graphs
// do not exhaust the stack.
template <class F>
inline void forEachNewNode(const AST::Vertex *root, std::unordered_set<const AST::Vertex *> &seen, F &&f) {
  if (!seen.insert(root).second) return;
  std::vector<std::pair<const AST::Vertex *, std::size_t>> stack{{root, 0}};
  while (!stack.empty()) {
    auto &top = stack.back();
    const AST::Vertex *child = argumentNode(top.first, top.second);
    if (child) {
      ++top.second;
      if (seen.insert(child).second) stack.emplace_back(child, 0);
    } else {
      const AST::Vertex *done = top.first;
      stack.pop_back();
      f(done);
    }
  }
}

} // namespace detail

template <class... T> class Eval {
  static_assert(sizeof...(T) >= 1, "an evaluator compiles at least one container");

public:
  typedef std::tuple<typename detail::NumericOf<T>::type...> Result;
  typedef std::tuple<const T &...> Expressions;
  template <std::size_t I> using ExpressionAt = std::tuple_element_t<I, std::tuple<T...>>;
  typedef std::function<void(const SymbolicExpression &, double &)> ElementFunction;

  // Compiles the containers; the evaluator is then ready to run.
  explicit Eval(const T &...exprs) : resultValue(), heldSymbols(), steps() { ctorByteCode(exprs...); }

  // Takes over the program (its step buffer stays where it is) and re-points the copy
  // steps at this object's result storage. The source is left without steps.
  Eval(Eval &&src)
      : resultValue(std::move(src.resultValue)), heldSymbols(std::move(src.heldSymbols)), steps(std::move(src.steps)),
        planValues(std::move(src.planValues)), symbolLoads(std::move(src.symbolLoads)),
        operationSteps(std::move(src.operationSteps)), operationRuns(std::move(src.operationRuns)),
        resultCopies(std::move(src.resultCopies)), firstCopyStep(src.firstCopyStep), inputs(std::move(src.inputs)),
        hasRun(src.hasRun) {
    src.hasRun = false;
    src.inputs.clear();
    src.steps.clear();
    src.planValues.clear();
    src.symbolLoads.clear();
    src.operationSteps.clear();
    src.operationRuns.clear();
    src.resultCopies.clear();
    src.firstCopyStep = 0;
    repointCopySteps();
  }
  Eval(const Eval &) = delete;
  Eval &operator=(const Eval &) = delete;
  Eval &operator=(Eval &&) = delete;

  // Compiles the containers into a new program and result storage. When compilation fails,
  // the evaluator keeps its previous program (or none, if only the result storage could not
  // be made).
  void ctorByteCode(const T &...exprs) {
    const Expressions e(exprs...);
    Result scratch{};  // shaped by the first three walks only
    std::set<std::shared_ptr<const AST::Symbol>> symbols;
    std::vector<AST::ByteCode> program;
    constexpr auto all = std::index_sequence_for<T...>{};

    // 1. Count: one step per distinct node, the symbols counted twice, one copy step per element.
    std::size_t count = 0;
    {
      std::unordered_set<const AST::Vertex *> seen;
      walkAll(e, scratch, all, [&](const SymbolicExpression &x, double &) {
        if (!x) throw std::invalid_argument("Eval: an element of the container holds no expression.");
        detail::forEachNewNode(x.get(), seen, [&](const AST::Vertex *v) {
          count += dynamic_cast<const AST::Symbol *>(v) ? 2 : 1;
        });
        ++count;
      });
    }
    program.reserve(count);
    const AST::ByteCode *const buffer = program.data();

    // 2. Symbols first, in the order the walks first meet them.
    AST::ByteCodeMap positions;
    {
      std::unordered_set<const AST::Vertex *> seen;
      walkAll(e, scratch, all, [&](const SymbolicExpression &x, double &) {
        detail::forEachNewNode(x.get(), seen, [&](const AST::Vertex *v) {
          if (auto s = dynamic_cast<const AST::Symbol *>(v)) {
            symbols.insert(s->shared_from_this());
            s->dumpByteCode(program, positions);
          }
        });
      });
    }

    // 3. The graphs of the elements; shared sub-expressions get one step.
    std::vector<std::ptrdiff_t> roots;
    walkAll(e, scratch, all,
            [&](const SymbolicExpression &x, double &) { roots.push_back(x->dumpByteCode(program, positions)); });

    if (program.data() != buffer) throw std::logic_error("Eval: the byte code outgrew its reserved storage.");
    detail::EvalPlan plan = detail::planEvaluation(program, positions, roots);

    // 4. One copy step per element, writing into the result storage that this walk shapes.
    // The old program points into the old storage: drop it first.
    steps.clear();
    planValues.clear();
    symbolLoads.clear();
    operationSteps.clear();
    operationRuns.clear();
    resultCopies.clear();
    firstCopyStep = 0;
    const std::size_t copyStart = program.size();
    std::vector<std::pair<double *, const double *>> copies;
    copies.reserve(plan.rootValues.size());
    std::size_t k = 0;
    walkAll(e, resultValue, all, [&](const SymbolicExpression &, double &slot) {
      program.emplace_back(1);
      AST::ByteCode &step = program.back();
      step.func = copyValue;
      step.arg[0] = const_cast<double *>(plan.rootSteps[k]);  // read only
      step.ret = &slot;
      copies.emplace_back(&slot, plan.rootValues[k++]);
    });

    if (program.data() != buffer) throw std::logic_error("Eval: the byte code outgrew its reserved storage.");
    heldSymbols = std::move(symbols);
    steps = std::move(program);  // the buffer moves with it: the pointers into it stay valid
    planValues = std::move(plan.values);  // the same
    symbolLoads = std::move(plan.symbolLoads);
    operationSteps = std::move(plan.instructions);
    operationRuns = std::move(plan.runs);
    resultCopies = std::move(copies);
    firstCopyStep = copyStart;
    hasRun = false;
    inputs.clear();
    for (const auto &s : heldSymbols) inputs.emplace_back(&s->value(), 0.0);
  }

  // Gives the I-th numeric container the shape of the I-th expression container and calls
  // f for each pair of expression element and result element, in storage order.
  template <std::size_t I> static void walkAT(const Expressions &e, Result &r, const ElementFunction &f) {
    auto &expr = std::get<I>(e);
    auto &num = std::get<I>(r);
    detail::shapeLike(expr, num);
    detail::visitPairs(expr, num, f);
  }

  // Runs the program and returns the numeric container (the tuple of them for several).
  // The caller has written the value of every variable into its symbol's value slot.
  // Allocates nothing.
  decltype(auto) evaluate() {
    run();
    return results();
  }

  // The results of the last run, when every variable the program reads holds the value it
  // held then (compared bit for bit, so NaN equals NaN and -0 differs from +0); otherwise
  // evaluate(). Allocates nothing.
  decltype(auto) evaluateIfChanged() {
    bool changed = !hasRun;
    for (std::size_t k = 0; !changed && k < inputs.size(); ++k)
      changed = std::memcmp(&inputs[k].second, inputs[k].first, sizeof(double)) != 0;
    if (changed) run();
    return results();
  }

  const std::vector<AST::ByteCode> &byteCode() const { return steps; }
  const std::set<std::shared_ptr<const AST::Symbol>> &symbols() const { return heldSymbols; }

private:
  void run() {
    hasRun = true;
    for (auto &[slot, last] : inputs) last = *slot;
    for (const auto &[target, slot] : symbolLoads) *target = *slot;
    typedef detail::EvalInstruction I;
    const I *const first = operationSteps.data();
    for (const detail::EvalRun &run : operationRuns) {
      const I *const end = first + run.end;
      // A run that writes consecutive values walks an output pointer; the others write
      // through each instruction's result address.
#define TALVIX_EVAL_RUN(value)                                                 \
  if (run.firstResult >= 0) {                                                  \
    double *out = planValues.data() + run.firstResult;                         \
    for (const I *i = first + run.begin; i != end; ++i) *out++ = value;        \
  } else {                                                                     \
    for (const I *i = first + run.begin; i != end; ++i) *i->result = value;    \
  }                                                                            \
  break
      switch (run.code) {
      case I::Plus: TALVIX_EVAL_RUN(*i->a + *i->b);
      case I::Minus: TALVIX_EVAL_RUN(*i->a - *i->b);
      case I::Mult: TALVIX_EVAL_RUN(*i->a * *i->b);
      case I::Div: TALVIX_EVAL_RUN(*i->a / *i->b);
      case I::Neg: TALVIX_EVAL_RUN(-*i->a);
      case I::NegMult: TALVIX_EVAL_RUN(-(*i->a * *i->b));
      case I::NegDiv: TALVIX_EVAL_RUN(-(*i->a / *i->b));
      case I::MultPlusMult: TALVIX_EVAL_RUN(*i->a * *i->b + *i->c * *i->d);
      case I::MultMinusMult: TALVIX_EVAL_RUN(*i->a * *i->b - *i->c * *i->d);
      case I::Sin: TALVIX_EVAL_RUN(std::sin(*i->a));
      case I::Cos: TALVIX_EVAL_RUN(std::cos(*i->a));
      case I::SinCos:
        if (run.firstResult >= 0) {
          double *out = planValues.data() + run.firstResult;
          for (const I *i = first + run.begin; i != end; ++i, out += 2) ::sincos(*i->a, out, out + 1);
        } else {
          for (const I *i = first + run.begin; i != end; ++i) ::sincos(*i->a, i->result, i->result2);
        }
        break;
      case I::Copy:
        for (const I *i = first + run.begin; i != end; ++i) *i->result = *i->a;
        break;
      case I::Call:
        for (const I *i = first + run.begin; i != end; ++i) i->step->func(i->step->ret, i->step->arg);
        break;
      }
#undef TALVIX_EVAL_RUN
    }
    for (const auto &[target, source] : resultCopies) *target = *source;
  }

  decltype(auto) results() const {
    if constexpr (sizeof...(T) == 1)
      return static_cast<const std::tuple_element_t<0, Result> &>(std::get<0>(resultValue));
    else
      return static_cast<const Result &>(resultValue);
  }

  static void copyValue(double *r, const AST::ByteCode::Arg &a) { *r = *a[0]; }

  template <class F, std::size_t... I>
  static void walkAll(const Expressions &e, Result &r, std::index_sequence<I...>, const F &f) {
    const ElementFunction g(std::cref(f));
    (walkAT<I>(e, r, g), ...);
  }

  // Points the copy steps, in element order, at the elements of resultValue.
  void repointCopySteps() {
    std::size_t k = firstCopyStep, c = 0;
    std::apply(
        [&](auto &...num) {
          (detail::visitResult(num,
                               [&](double &slot) {
                                 steps[k++].ret = &slot;
                                 resultCopies[c++].first = &slot;
                               }),
           ...);
        },
        resultValue);
  }

  Result resultValue;
  std::set<std::shared_ptr<const AST::Symbol>> heldSymbols;
  std::vector<AST::ByteCode> steps;
  std::vector<double> planValues;  // intermediate values and constants of a run, side by side
  std::vector<std::pair<double *, const double *>> symbolLoads;  // (symbol step's value, symbol's slot)
  std::vector<detail::EvalInstruction> operationSteps;           // the run's instructions, by depth and kind
  std::vector<detail::EvalRun> operationRuns;                    // the same in runs of one kind
  std::vector<std::pair<double *, const double *>> resultCopies;  // (result element, root value): the copy steps
  std::size_t firstCopyStep{0};
  std::vector<std::pair<const double *, double>> inputs;  // (symbol's slot, its value at the last run)
  bool hasRun{false};  // the results hold a run of the current program
};

} // namespace talvix

#endif
