// The run plan of an evaluator: which computations a run of compiled steps really needs, in
// which form, and where each one reads its operands. The steps themselves stay as compiled.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "matrix/byte_code_eval.h"

namespace talvix {
namespace detail {

namespace {

using Code = EvalInstruction::Code;
constexpr std::ptrdiff_t none = -1;
const double one = 1.0;

// What a step becomes in the plan.
enum class StepKind : unsigned char {
  Symbol,    // read from the symbol's value slot
  Constant,  // read from the step's value, set at compilation
  Alias,     // the value of another step (pow(x, 1), -(-x))
  Inline,    // computed by an instruction of its own
  Paired,    // written by the sine-cosine instruction of its partner
  Call,      // the step's function object
};

struct Item {
  StepKind kind = StepKind::Call;
  Code code = Code::Call;
  std::ptrdiff_t a = none, b = none;  // operand steps (after aliases and folded negations)
  bool aIsOne = false;                // the dividend of 1/x
  std::ptrdiff_t partner = none;      // the other step of a sine-cosine pair
  bool firstIsSine = false;           // of a pair: this (earlier) step is the sine
  const double *slot = nullptr;       // a symbol's value slot
  bool live = false;
  bool materialize = false;  // a function object reads the step's own value
};

Code inlineCode(AST::Operation::Operator op) {
  switch (op) {
  case AST::Operation::Plus: return Code::Plus;
  case AST::Operation::Minus: return Code::Minus;
  case AST::Operation::Mult: return Code::Mult;
  case AST::Operation::Div: return Code::Div;
  case AST::Operation::Neg: return Code::Neg;
  case AST::Operation::Sin: return Code::Sin;
  case AST::Operation::Cos: return Code::Cos;
  default: return Code::Call;
  }
}

// The integer exponent of pow(x, k) with an integer-constant k, if the step can become
// multiplications or a division without a change in the result: k = 0 (1, also for NaN),
// 1 (x), 2 (x·x, correctly rounded) and -1 (1/x, correctly rounded).
bool exactPower(const AST::Operation &op, long &k) {
  if (op.getOp() != AST::Operation::Pow || op.getArgs().size() != 2 || !op.getArgs()[1]->isConstantInt()) return false;
  k = static_cast<const AST::Constant<long> &>(*op.getArgs()[1].get()).getValue();
  return k >= -1 && k <= 2;
}

// Joins a sum or difference of two products that nothing else reads into one instruction:
// a·b + c·d, a·b - c·d (also for -(a·b) + c·d as c·d - a·b, and a·b - (-(c·d)) as a·b + c·d;
// IEEE arithmetic gives these bit for bit). -(a·b) - c·d stays as it is: its sign at a zero
// sum differs from -(a·b + c·d). The products' instructions are dropped.
void fuseSumsOfProducts(EvalPlan &plan) {
  std::vector<EvalInstruction> &code = plan.instructions;
  std::unordered_map<const double *, std::size_t> producer, reads;
  for (std::size_t k = 0; k < code.size(); ++k) {
    const EvalInstruction &i = code[k];
    producer.emplace(i.result, k);
    if (i.code == Code::Call) {
      for (const double *arg : i.step->arg) ++reads[arg];
    } else {
      for (const double *p : {i.a, i.b}) ++reads[p];
    }
  }
  for (const double *p : plan.rootValues) ++reads[p];
  auto product = [&](const double *p) -> EvalInstruction * {
    auto w = producer.find(p);
    if (w == producer.end() || reads[p] != 1) return nullptr;
    EvalInstruction &i = code[w->second];
    return i.code == Code::Mult || i.code == Code::NegMult ? &i : nullptr;
  };
  std::vector<bool> dropped(code.size(), false);
  for (EvalInstruction &i : code) {
    if (i.code != Code::Plus && i.code != Code::Minus) continue;
    EvalInstruction *x = product(i.a), *y = product(i.b);
    if (!x || !y || x == y) continue;
    const bool negX = x->code == Code::NegMult, negY = y->code == Code::NegMult;
    // The sign each product enters the sum with.
    const bool minusX = negX, minusY = negY != (i.code == Code::Minus);
    if (minusX && minusY) continue;
    if (minusX) std::swap(x, y);
    i.code = minusX || minusY ? Code::MultMinusMult : Code::MultPlusMult;
    i.a = x->a;
    i.b = x->b;
    i.c = y->a;
    i.d = y->b;
    dropped[producer[x->result]] = dropped[producer[y->result]] = true;
  }
  std::size_t kept = 0;
  for (std::size_t k = 0; k < code.size(); ++k)
    if (!dropped[k]) code[kept++] = code[k];
  code.resize(kept);
}

// Whether an instruction writes only into the plan's array of values (the sine-cosine one both
// of its values).
bool writesValuesOnly(const EvalPlan &plan, const EvalInstruction &i) {
  auto inValues = [&](const double *p) { return p >= plan.values.data() && p < plan.values.data() + plan.values.size(); };
  return i.code != Code::Call && i.code != Code::Copy && inValues(i.result) && (i.code != Code::SinCos || inValues(i.result2));
}

// Renumbers the plan's values so that the runs whose instructions write only there write
// consecutive values in instruction order (the sine before the cosine): such a run then walks
// one output pointer instead of loading a result address per instruction. Constants and the
// other values follow. Every address into the values is moved along.
void writeResultsInRunOrder(EvalPlan &plan) {
  const double *const base = plan.values.data();
  const std::size_t count = plan.values.size();
  std::vector<std::size_t> newIndex(count, count);
  std::size_t next = 0;
  for (EvalRun &run : plan.runs) {
    bool sequential = true;
    for (unsigned k = run.begin; k != run.end && sequential; ++k) sequential = writesValuesOnly(plan, plan.instructions[k]);
    if (!sequential) continue;
    run.firstResult = static_cast<int>(next);
    for (unsigned k = run.begin; k != run.end; ++k) {
      const EvalInstruction &i = plan.instructions[k];
      newIndex[static_cast<std::size_t>(i.result - base)] = next++;
      if (i.code == Code::SinCos) newIndex[static_cast<std::size_t>(i.result2 - base)] = next++;
    }
  }
  for (std::size_t k = 0; k < count; ++k)
    if (newIndex[k] == count) newIndex[k] = next++;
  std::vector<double> values(count);
  for (std::size_t k = 0; k < count; ++k) values[newIndex[k]] = plan.values[k];
  auto move = [&](auto &p) {
    if (p >= base && p < base + count) p = &values[newIndex[static_cast<std::size_t>(p - base)]];
  };
  for (EvalInstruction &i : plan.instructions) {
    move(i.result);
    move(i.a);
    move(i.b);
    move(i.result2);
    move(i.c);
    move(i.d);
  }
  for (const double *&p : plan.rootValues) move(p);
  plan.values = std::move(values);
}

} // namespace

EvalPlan planEvaluation(std::vector<AST::ByteCode> &program, const AST::ByteCodeMap &positions,
                        const std::vector<std::ptrdiff_t> &roots) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(program.size());
  std::vector<const AST::Vertex *> nodeAt(program.size(), nullptr);
  for (const auto &[node, pos] : positions) nodeAt[pos] = node;
  std::unordered_map<const double *, std::ptrdiff_t> stepOf;
  for (std::ptrdiff_t p = 0; p < n; ++p) stepOf.emplace(program[p].ret, p);
  std::vector<Item> items(program.size());

  auto resolve = [&](std::ptrdiff_t p) {
    while (items[p].kind == StepKind::Alias) p = items[p].a;
    return p;
  };
  auto isNeg = [&](std::ptrdiff_t p) { return items[p].kind == StepKind::Inline && items[p].code == Code::Neg; };
  // (sine or cosine, argument step) -> step, for pairing them into one sincos call.
  std::unordered_map<std::ptrdiff_t, std::ptrdiff_t> sines, cosines;

  // Forward: the form of each step, negations folded into the operation that follows them.
  for (std::ptrdiff_t p = 0; p < n; ++p) {
    Item &it = items[p];
    const AST::Vertex *node = nodeAt[p];
    if (auto s = dynamic_cast<const AST::Symbol *>(node)) {
      it.kind = StepKind::Symbol;
      it.slot = &s->value();
      continue;
    }
    if (dynamic_cast<const AST::Constant<long> *>(node) || dynamic_cast<const AST::Constant<double> *>(node)) {
      it.kind = StepKind::Constant;
      continue;
    }
    auto op = dynamic_cast<const AST::Operation *>(node);
    long k = 0;
    const bool power = op && exactPower(*op, k);
    const Code code = op ? inlineCode(op->getOp()) : Code::Call;
    const std::size_t args = program[p].arg.size();
    if (!power && (code == Code::Call || args != (code == Code::Neg || code == Code::Sin || code == Code::Cos ? 1u : 2u))) {
      it.kind = StepKind::Call;
      for (double *arg : program[p].arg) items[stepOf.at(arg)].materialize = true;
      continue;
    }
    std::ptrdiff_t a = resolve(stepOf.at(program[p].arg[0]));
    if (power) {
      if (k == 0) {
        it.kind = StepKind::Constant;
        program[p].retValue = 1;
      } else if (k == 1) {
        it.kind = StepKind::Alias;
        it.a = a;
      } else {
        it.kind = StepKind::Inline;
        it.code = k == 2 ? Code::Mult : Code::Div;
        it.a = it.b = a;
        if (k == -1) it.aIsOne = true;
      }
      continue;
    }
    it.kind = StepKind::Inline;
    it.code = code;
    it.a = a;
    if (code == Code::Neg) {
      if (isNeg(a)) {  // -(-x) is x
        it.kind = StepKind::Alias;
        it.a = items[a].a;
      }
      continue;
    }
    if (code == Code::Sin || code == Code::Cos) {
      auto &mine = code == Code::Sin ? sines : cosines;
      auto &other = code == Code::Sin ? cosines : sines;
      mine.emplace(a, p);
      if (auto q = other.find(a); q != other.end() && items[q->second].partner == none) {
        // sin(x) and cos(x): the earlier step computes both with one call (glibc's sincos
        // gives sin's and cos's results bit for bit); this one is written by it.
        Item &first = items[q->second];
        first.code = Code::SinCos;
        first.partner = p;
        first.firstIsSine = code == Code::Cos;
        it.kind = StepKind::Paired;
        it.partner = q->second;
      }
      continue;
    }
    std::ptrdiff_t b = resolve(stepOf.at(program[p].arg[1]));
    // Negated operands: x + (-y) = x - y, (-x) + y = y - x, x - (-y) = x + y, and a product or
    // quotient with one negated factor is the negated product or quotient. IEEE arithmetic
    // gives these bit for bit, signed zeros included.
    const bool negA = isNeg(a), negB = isNeg(b);
    if (code == Code::Plus && negB) {
      it.code = Code::Minus;
      b = items[b].a;
    } else if (code == Code::Plus && negA) {
      it.code = Code::Minus;
      const std::ptrdiff_t x = items[a].a;
      a = b;
      b = x;
    } else if (code == Code::Minus && negB) {
      it.code = Code::Plus;
      b = items[b].a;
    } else if (code == Code::Mult || code == Code::Div) {
      if (negA) a = items[a].a;
      if (negB) b = items[b].a;
      if (negA != negB) it.code = code == Code::Mult ? Code::NegMult : Code::NegDiv;
    }
    it.a = a;
    it.b = b;
  }

  // Backward: a step is live when a root, a function object or a live instruction reads it.
  for (std::ptrdiff_t r : roots) items[resolve(r)].live = true;
  for (std::ptrdiff_t p = n - 1; p >= 0; --p) {
    Item &it = items[p];
    if (it.materialize) it.live = true;
    if (!it.live) continue;
    switch (it.kind) {
    case StepKind::Alias: items[resolve(p)].live = true; break;
    case StepKind::Paired: items[it.partner].live = true; break;
    case StepKind::Inline:
      items[it.a].live = true;
      if (it.b != none) items[it.b].live = true;
      break;
    case StepKind::Call:
      for (double *arg : program[p].arg) items[stepOf.at(arg)].live = true;
      break;
    default: break;
    }
  }
  // Where each live value is kept during a run. Constants and the results of instructions
  // that no function object reads go into one compact array of the plan (a few cache lines,
  // where the steps would spread them over one line each); a symbol is read from its slot,
  // everything else from its step.
  EvalPlan plan;
  std::vector<double *> where(program.size(), nullptr);
  {
    std::size_t count = 0;
    auto compact = [&](const Item &it) {
      return it.live && !it.materialize &&
             (it.kind == StepKind::Constant || it.kind == StepKind::Inline || it.kind == StepKind::Paired);
    };
    for (const Item &it : items) count += compact(it);
    plan.values.assign(count, 0.0);
    std::size_t k = 0;
    for (std::ptrdiff_t p = 0; p < n; ++p) {
      const Item &it = items[p];
      if (compact(it)) {
        where[p] = &plan.values[k++];
        if (it.kind == StepKind::Constant) *where[p] = program[p].retValue;
      } else {
        where[p] = program[p].ret;
      }
    }
  }
  auto value = [&](std::ptrdiff_t p) -> const double * {
    p = resolve(p);
    return items[p].kind == StepKind::Symbol ? items[p].slot : where[p];
  };
  for (std::ptrdiff_t p = 0; p < n; ++p) {
    const Item &it = items[p];
    if (!it.live) continue;
    switch (it.kind) {
    case StepKind::Symbol:
      if (it.materialize) plan.symbolLoads.emplace_back(program[p].ret, it.slot);
      break;
    case StepKind::Alias:
      if (it.materialize) plan.instructions.push_back({Code::Copy, program[p].ret, value(p), nullptr, nullptr, nullptr, nullptr, nullptr});
      break;
    case StepKind::Inline:
      if (it.code == Code::SinCos) {
        double *sine = where[it.firstIsSine ? p : it.partner];
        double *cosine = where[it.firstIsSine ? it.partner : p];
        plan.instructions.push_back({Code::SinCos, sine, value(it.a), nullptr, cosine, nullptr, nullptr, nullptr});
      } else {
        plan.instructions.push_back({it.code, where[p], it.aIsOne ? &one : value(it.a),
                                     it.b == none ? nullptr : value(it.b), nullptr, nullptr, nullptr, nullptr});
      }
      break;
    case StepKind::Call: plan.instructions.push_back({Code::Call, program[p].ret, nullptr, nullptr, nullptr, &program[p], nullptr, nullptr}); break;
    default: break;
    }
  }
  for (std::ptrdiff_t r : roots) {
    plan.rootValues.push_back(value(r));
    const std::ptrdiff_t p = resolve(r);
    plan.rootSteps.push_back(items[p].kind == StepKind::Symbol ? items[p].slot : program[p].ret);
  }

  fuseSumsOfProducts(plan);

  // Order by depth: an instruction goes one level above the deepest one whose result it
  // reads; within a level nothing depends on anything else, so instructions of one kind
  // are put together and run as one loop without a dispatch per instruction.
  std::unordered_map<const double *, int> levelOf;
  std::vector<int> level(plan.instructions.size(), 0);
  auto above = [&](const double *read) {
    auto w = levelOf.find(read);
    return w == levelOf.end() ? 0 : w->second + 1;
  };
  for (std::size_t k = 0; k < plan.instructions.size(); ++k) {
    const EvalInstruction &i = plan.instructions[k];
    int l = 0;
    if (i.code == Code::Call) {
      for (const double *arg : i.step->arg) l = std::max(l, above(arg));
    } else {
      for (const double *read : {i.a, i.b, i.c, i.d})
        if (read) l = std::max(l, above(read));
    }
    level[k] = l;
    levelOf[i.result] = l;
    if (i.result2) levelOf[i.result2] = l;
  }
  std::vector<std::size_t> order(plan.instructions.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return level[x] != level[y] ? level[x] < level[y] : plan.instructions[x].code < plan.instructions[y].code;
  });
  std::vector<EvalInstruction> sorted;
  sorted.reserve(order.size());
  for (std::size_t k : order) {
    sorted.push_back(plan.instructions[k]);
    if (plan.runs.empty() || plan.runs.back().code != sorted.back().code)
      plan.runs.push_back({sorted.back().code, static_cast<unsigned>(sorted.size() - 1), 0, -1});
    plan.runs.back().end = static_cast<unsigned>(sorted.size());
  }
  plan.instructions = std::move(sorted);
  writeResultsInRunOrder(plan);
  return plan;
}

} // namespace detail
} // namespace talvix
