// Value widgets at size, each beside the bare toolkit doing the least the widget must: a
// 100 x 100 matrix set and grown by one row beside a plain grid of line edits built twice, the
// table form beside a plain QTableWidget filled twice, the highlighters over 10^4 lines beside
// the same patterns searched by a plain QRegExp loop, and 1000 scalars with units read by trial
// beside 1000 plain fields and unit boxes filled from the same elements; a composite function
// five levels deep read into a fresh choice of functions and written back.
#include "bench/editor/editor_bench.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/plain_parser.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/values/highlighters.h"
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/xml_text.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QRegExp>
#include <QTableWidget>
#include <QTextDocument>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;

namespace editor_bench {

namespace {

// Numbers the cells row by row, counting by the column count n. Matrices of equal width therefore
// agree in their common rows: numbers(101, 100) is numbers(100, 100), which ends in "9999", with
// one more row that starts at "10000".
QStringMatrix numbers(int m, int n) {
  QStringMatrix A(m, std::vector<QString>(n));
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      A[i][j] = QString::number(i * n + j);
  return A;
}

// Replaces the whole grid: the old edits are deleted, which also takes them out of their parent
// and the layout, and a new one is made for each cell. The caller keeps edits between calls; w
// owns the widgets, so whatever is left at the end goes with it.
void plainGrid(QWidget &w, QGridLayout *layout, std::vector<QLineEdit *> &edits, const QStringMatrix &A) {
  for (QLineEdit *e : edits)
    delete e;
  // The pointers are dangling after the loop above and must not reach the next call.
  edits.clear();
  for (std::size_t i = 0; i < A.size(); ++i)
    for (std::size_t j = 0; j < A[i].size(); ++j) {
      auto *e = new QLineEdit(&w);
      e->setPlaceholderText("0");
      e->setText(A[i][j]);
      layout->addWidget(e, static_cast<int>(i), static_cast<int>(j));
      edits.push_back(e);
    }
}

void BM_PlainLineEditGrid(benchmark::State &state) {
  window();
  const int n = static_cast<int>(state.range(0));
  // B has the row more that the matrix widget grows by. One pass builds 10000 + 10100 = 20100 line
  // edits for n = 100.
  const QStringMatrix A = numbers(n, n), B = numbers(n + 1, n);
  for (auto _ : state) {
    QWidget w;
    auto *layout = new QGridLayout(&w);
    std::vector<QLineEdit *> edits;
    plainGrid(w, layout, edits, A);
    plainGrid(w, layout, edits, B);
  }
}

// Starts from an empty widget, so setMat has to create all the cells; resize_ then asks for one
// row more at the same width. The widget's destruction is in the time, as it is for the plain
// grid.
void BM_MatWidgetSetAndGrow(benchmark::State &state) {
  window();
  const int n = static_cast<int>(state.range(0));
  const QStringMatrix A = numbers(n, n);
  for (auto _ : state) {
    MatWidget m(0, 0);
    m.setMat(A);
    m.resize_(n + 1, n);
  }
}

// The counts are set first, because setItem needs the cell to exist. On a second call each new
// item replaces the old one in its cell, and the table deletes the old one. The width is that of
// the first row, so A must not be empty.
void plainTable(QTableWidget &t, const QStringMatrix &A) {
  t.setRowCount(static_cast<int>(A.size()));
  t.setColumnCount(static_cast<int>(A[0].size()));
  for (std::size_t i = 0; i < A.size(); ++i)
    for (std::size_t j = 0; j < A[i].size(); ++j)
      t.setItem(static_cast<int>(i), static_cast<int>(j), new QTableWidgetItem(A[i][j]));
}

void BM_PlainTable(benchmark::State &state) {
  window();
  const int n = static_cast<int>(state.range(0));
  const QStringMatrix A = numbers(n, n), B = numbers(n + 1, n);
  for (auto _ : state) {
    QTableWidget t;
    plainTable(t, A);
    plainTable(t, B);
  }
}

// The same steps as for MatWidget, on the table form; its counterpart is BM_PlainTable.
void BM_MatTableWidgetSetAndGrow(benchmark::State &state) {
  window();
  const int n = static_cast<int>(state.range(0));
  const QStringMatrix A = numbers(n, n);
  for (auto _ : state) {
    MatTableWidget m(0, 0);
    m.setMat(A);
    m.resize_(n + 1, n);
  }
}

QString octaveLines(int n) {
  QString text;
  for (int i = 0; i < n; ++i)
    text += "x" + QString::number(i) + " = [1,2;3,4]*sin(a) + 'text' % comment " + QString::number(i) + "\n";
  return text;
}

// Each pattern is searched for on its own over the full line, so one place may count several
// times: the 3 in "comment 3" fits both number patterns and lies inside the comment match too. The
// 3 of "x3" fits neither, having no word boundary before it.
const QStringList octavePatterns = {
  "\\b[0-9]+\\.?[0-9]*[eE]?[0-9]*\\b", "\\b[0-9]*\\.?[0-9]+[eE]?[0-9]*\\b",
  "\\b(return|case|switch|else|elseif|end|if|otherwise|do|for|while|try|catch|global|persistent)\\b",
  "\\b(break|zeros|default|margin|round|ones|rand|ceil|floor|size|clear|zeros|eye|mean|std|cov|error|eval|function|"
  "abs|acos|atan|asin|cos|cosh|exp|log|prod|sum|log10|max|min|sign|sin|sinh|sqrt|tan|reshape)\\b",
  "[-+*/^=&~'();,[\\]]|\\.[-+*/^]|==|[<>]=|~=|<>|\\.{3}", "\"[^\"]*\"", "'[^']*'", "%.*"};

void BM_PlainRegExpLoop(benchmark::State &state) {
  const QStringList lines = octaveLines(static_cast<int>(state.range(0))).split('\n');
  // The expressions are constructed once, before the timing starts.
  std::vector<QRegExp> patterns;
  for (const QString &p : octavePatterns)
    patterns.emplace_back(p);
  for (auto _ : state) {
    long matches = 0;
    // Each search resumes behind the previous match, so matches of one pattern do not overlap. A
    // match of length zero would leave the offset where it is and repeat for ever, hence the test
    // of matchedLength.
    for (const QString &line : lines)
      for (QRegExp &re : patterns)
        for (int i = re.indexIn(line); i >= 0 && re.matchedLength() > 0; i = re.indexIn(line, i + re.matchedLength()))
          ++matches;
    benchmark::DoNotOptimize(matches);
  }
}

// H is the highlighter class, built without a parent and attached to the document afterwards. It
// is declared after doc and so is destroyed before it. Only rehighlight, which goes over the whole
// document again, is timed.
template<class H> void BM_Highlighter(benchmark::State &state) {
  window();
  QTextDocument doc;
  doc.setPlainText(octaveLines(static_cast<int>(state.range(0))));
  H h(nullptr);
  h.setDocument(&doc);
  for (auto _ : state)
    h.rehighlight();
}

// What the event loop would do before a dialog closes: the widgets' posted polish requests are
// delivered. Left pending, each widget's destruction searches the whole queue for its own,
// which makes tearing down n widgets cost n^2 and measures the queue, not the widgets.
void settle() { QCoreApplication::sendPostedEvents(); }

// Builds a root with n children such as <m unit='g'>3*a</m>: the value is an expression, not a
// plain number, and the unit is the second of the two offered. The children inherit the root's
// default namespace. It needs mw, so window() comes first, and the caller hands the document back
// through releaseDocument.
xercesc::DOMDocument *scalars(int n) {
  std::string text = std::string("<v xmlns='") + Plexary::jorvakURI + "'>";
  for (int i = 0; i < n; ++i)
    text += "<m unit='g'>" + std::to_string(i) + "*a</m>";
  return mw->getParser().parseString(text + "</v>", "");
}

void BM_PlainFieldsWithUnits(benchmark::State &state) {
  window();
  xercesc::DOMDocument *doc = scalars(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QWidget w;
    for (auto *e = doc->getDocumentElement()->getFirstElementChild(); e; e = e->getNextElementSibling()) {
      QString text;
      elementText(e, text);
      auto *edit = new QLineEdit(text.trimmed(), &w);
      auto *unit = new QComboBox(&w);
      unit->addItems({"kg", "g"});
      // "g" is found at index 1. A unit missing from the list would give -1, which leaves the box
      // without a selection.
      unit->setCurrentIndex(unit->findText(attribute(e, "unit")));
      benchmark::DoNotOptimize(edit);
    }
    // Has to run while w still exists: its children are destroyed at the closing brace.
    settle();
  }
  mw->getParser().releaseDocument(doc);
}

void BM_ScalarChoicesByTrial(benchmark::State &state) {
  window();
  xercesc::DOMDocument *doc = scalars(static_cast<int>(state.range(0)));
  // One factory serves all the choices of all passes. They keep using it through the pointer they
  // are given, so it is declared outside the loop and outlives them.
  ScalarWidgetFactory factory("0", {{"kg", "g"}, {"kg", "g"}}, {0, 0});
  for (auto _ : state) {
    QWidget w;
    for (auto *e = doc->getDocumentElement()->getFirstElementChild(); e; e = e->getNextElementSibling()) {
      auto *choice = new ChoiceWidget(&factory, QBoxLayout::RightToLeft, 5);
      // From here on w owns the choice and deletes it at the end of the pass.
      choice->setParent(&w);
      choice->initializeUsingXML(e);
    }
    settle();
  }
  mw->getParser().releaseDocument(doc);
}

void BM_FiveLevelCompositeReadWrite(benchmark::State &state) {
  window();
  // The text grows from the inside out: the sine is the innermost function, and each turn wraps
  // what is there as the inner function of a new composite. The linear function with a1 = 4 ends
  // up outermost, the one with 0 next to the sine.
  std::string level = "<SinusoidalFunction><amplitude>2</amplitude><frequency>a</frequency></SinusoidalFunction>";
  for (int i = 0; i < 5; ++i)
    level = "<CompositeFunction><outerFunction><LinearFunction><a1>" + std::to_string(i) +
            "</a1></LinearFunction></outerFunction><innerFunction>" + level + "</innerFunction></CompositeFunction>";
  xercesc::DOMDocument *doc =
    mw->getParser().parseString(std::string("<f xmlns='") + Plexary::jorvakURI + "'>" + level + "</f>", "");
  Function1ArgWidgetFactory factory(nullptr, "t", 1, FunctionWidget::scalar, 1, FunctionWidget::scalar, nullptr, 4);
  for (auto _ : state) {
    // A new choice in each pass, so that no pass finds the widgets of the one before already in
    // place.
    ChoiceWidget choice(&factory, QBoxLayout::TopToBottom, 0);
    choice.initializeUsingXML(doc->getDocumentElement());
    // An element with the root's name and namespace, made by the same document but never inserted
    // into it. The tree that is read thus stays the same from pass to pass, and release frees the
    // written copy.
    xercesc::DOMElement *out = doc->createElementNS(doc->getDocumentElement()->getNamespaceURI(),
                                                     doc->getDocumentElement()->getLocalName());
    choice.writeXMLFile(out);
    out->release();
  }
  // Only after the loop, since each pass reads from this document and creates its output element
  // with it.
  mw->getParser().releaseDocument(doc);
}

}

// The argument is the side of the matrix before it grows: 100 gives 10^4 cells, then 10100. The
// four matrix benchmarks share it, so each widget can be set against its plain counterpart.
BENCHMARK(BM_PlainLineEditGrid)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatWidgetSetAndGrow)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTable)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatTableWidgetSetAndGrow)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRegExpLoop)->Arg(10000)->Unit(benchmark::kMillisecond);
// Both highlighters get the same Octave lines as the plain loop, the Python one included.
BENCHMARK_TEMPLATE(BM_Highlighter, OctaveHighlighter)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Highlighter, PythonHighlighter)->Arg(10000)->Unit(benchmark::kMillisecond);
// The same 1000 elements for the plain fields and for the choices, so the two times compare
// directly.
BENCHMARK(BM_PlainFieldsWithUnits)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalarChoicesByTrial)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveLevelCompositeReadWrite)->Unit(benchmark::kMillisecond);

}
