// Property widgets on large XML. Text and reference lists of n rows, read and written, beside
// filling a bare QTreeWidget with the same rows and creating the same DOM elements (the least
// any list editor does); the fallback widget over a 1 MB element, read and written, beside
// serialising the element, setting the text into a QTextEdit and parsing it back.
#include "bench/editor/editor_bench.h"
#include "editor/core/plain_parser.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/text_list_widget.h"
#include "editor/widgets/widget_kinds.h"
#include "editor/widgets/xml_text.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <QTextEdit>
#include <QTreeWidget>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using xercesc::DOMDocument;
using xercesc::DOMElement;

namespace editor_bench {

namespace {

const Plexary::FQN entry = GLIMRA % "columnLabel";

// A document whose root holds n entries: texts, or (references) empty elements with ref.
DOMDocument *listDocument(int n, bool references) {
  std::string text = std::string("<v xmlns='") + Plexary::glimraURI + "'>";
  for (int i = 0; i < n; ++i)
    text += references ? "<columnLabel ref='../Object[b" + std::to_string(i) + "]'/>"
                       : "<columnLabel>\"label " + std::to_string(i) + "\"</columnLabel>";
  text += "</v>";
  return mw->getParser().parseString(text, "");
}

void BM_BareTreeAndDom(benchmark::State &state) {
  window();
  const int n = static_cast<int>(state.range(0));
  DOMDocument *doc = listDocument(0, false);
  for (auto _ : state) {
    QTreeWidget tree;
    for (int i = 0; i < n; ++i) {
      auto *item = new QTreeWidgetItem(&tree);
      item->setText(0, "\"label " + QString::number(i) + "\"");
    }
    DOMElement *out = Plexary::wrapDocument(doc)->createElement(entry);
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
      DOMElement *e = Plexary::wrapDocument(doc)->createElement(entry);
      appendText(e, tree.topLevelItem(i)->text(0));
      out->appendChild(e);
    }
    out->release();
  }
  mw->getParser().releaseDocument(doc);
  state.SetComplexityN(n);
}

// Reads n entries into a new list made by `make` and writes them into a new element.
template<class Make>
void listReadWrite(benchmark::State &state, bool references, Make make) {
  window();
  const int n = static_cast<int>(state.range(0));
  DOMDocument *doc = listDocument(n, references);
  for (auto _ : state) {
    QWidget dialog; // owns what the list needs beside itself (a reference list's browser)
    auto list = make(&dialog);
    list->initializeUsingXML(doc->getDocumentElement());
    DOMElement *out = Plexary::wrapDocument(doc)->createElement(entry);
    list->writeXMLFile(out, nullptr);
    out->release();
  }
  mw->getParser().releaseDocument(doc);
  state.SetComplexityN(n);
}

void BM_TextListReadWrite(benchmark::State &state) {
  listReadWrite(state, false, [](QWidget *) { return std::make_unique<TextListWidget>("Type", entry, true); });
}

void BM_ReferenceListReadWrite(benchmark::State &state) {
  listReadWrite(state, true, [](QWidget *dialog) {
    return std::make_unique<ElementsOfReferenceWidget<Element>>(entry, nullptr, 0, 100, dialog);
  });
}

// An unknown law of about 1 MB: 23000 children with an attribute and a text each.
DOMDocument *largeElement() {
  std::string text = std::string("<law xmlns='") + Plexary::jorvakURI + "'><Custom a='1'>";
  for (int i = 0; i < 23000; ++i)
    text += "<k index='" + std::to_string(i) + "'>value " + std::to_string(i) + " of the law</k>";
  text += "</Custom></law>";
  return mw->getParser().parseString(text, "");
}

void BM_SerialiseShowParse(benchmark::State &state) {
  window();
  DOMDocument *doc = largeElement();
  DOMElement *custom = doc->getDocumentElement()->getFirstElementChild();
  state.counters["bytes"] = static_cast<double>(serializeElement(custom).toUtf8().size());
  QTextEdit editor;
  for (auto _ : state) {
    editor.setPlainText(serializeElement(custom));
    parseElement(editor.toPlainText(), doc)->release();
  }
  mw->getParser().releaseDocument(doc);
}

void BM_UnknownWidgetReadWrite(benchmark::State &state) {
  window();
  DOMDocument *doc = largeElement();
  DOMElement *law = doc->getDocumentElement();
  for (auto _ : state) {
    UnknownWidget<GeneralizedImpactLawWidget> fallback;
    fallback.initializeUsingXML(law->getFirstElementChild());
    DOMElement *out = Plexary::wrapDocument(doc)->createElement(JORVAK % "law");
    fallback.writeXMLFile(out, nullptr);
    out->release();
  }
  mw->getParser().releaseDocument(doc);
}

}

BENCHMARK(BM_BareTreeAndDom)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextListReadWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceListReadWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialiseShowParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnknownWidgetReadWrite)->Unit(benchmark::kMillisecond);

}
