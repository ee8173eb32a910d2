// Parameter evaluation in the editor's process: the parameters visible at an item, level by
// level (the Embed parents outermost first, then the item), and a text evaluated for every
// combination of the Array/Pattern counters.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/namespaces.h"
#include "editor/core/parameter.h"
#include "editor/core/plain_parser.h"
#include "editor/core/project.h"
#include "preprocessor/eval.h"
#include "xmlhelper/dom.h"
#include <functional>
#include <iostream>
#include <QStatusBar>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

// The evaluator named by the project, else by the document's root (skipping an Embed and its
// Parameter element), else "octave".
std::string evaluatorName(Project *project, DOMDocument *doc) {
  if (project)
    return project->getEvaluator();
  DOMElement *e = doc ? doc->getDocumentElement() : nullptr;
  if (e && isEmbedElement(e)) {
    e = e->getFirstElementChild();
    if (e && Plexary::wrapElement(e)->getTagName() == PLEXARY % "Parameter")
      e = e->getNextElementSibling();
  }
  if (e)
    if (const DOMElement *ev = Plexary::wrapElement(static_cast<const DOMElement *>(e))->getFirstElementChildNamed(PLEXARY % "evaluator"))
      if (ev->getFirstChild())
        return Plexary::X() % ev->getFirstChild()->getNodeValue();
  return "octave";
}

std::string attribute(DOMElement *e, const char *name) {
  return e ? Plexary::X() % e->getAttribute(Plexary::X() % name) : std::string();
}

}

std::vector<std::string> MainWindow::counterNames(const ParameterLevels &levels) {
  std::vector<std::string> names;
  for (const auto &l : levels)
    if (!l.counterName.empty())
      names.push_back(l.counterName);
  return names;
}

MainWindowInterface::ParameterLevels MainWindow::updateParameters(EmbedItemData *item, bool exceptLatestParameter) {
  Project *shown = getProject();
  const std::string name = evaluatorName(shown, loadingDoc ? loadingDoc : doc);
  try {
    evaluator = Plexary::Eval::createEvaluator(name, &dependencies);
  } catch (const std::exception &e) {
    // An evaluator that cannot be had (an unknown name, a plug-in that does not load) is
    // reported; the literal evaluator stands in, so that nothing that evaluates finds none.
    reportError("An exception occurred in updateParameters: " + QString::fromStdString(e.what()));
    evaluator = Plexary::Eval::createEvaluator("xmlflat", &dependencies);
  }
  ParameterLevels levels;
  if (!item)
    return levels;
  std::vector<EmbedItemData *> chain = item->getEmbedItemParents();
  chain.push_back(item);
  DOMDocument *projectDoc = loadingDoc ? loadingDoc : doc;
  for (EmbedItemData *member : chain) {
    std::shared_ptr<DOMDocument> levelDoc = parser->createDocument();
    levelDoc->setDocumentURI(projectDoc->getDocumentURI());
    DOMElement *root = Plexary::wrapDocument(levelDoc.get())->createElement(PLEXARY % "Parameter");
    levelDoc->appendChild(root);
    int n = member->getNumberOfParameters();
    if (exceptLatestParameter && member == item && n > 0)
      --n;
    std::vector<DOMElement *> sources;
    for (int i = 0; i < n; ++i) {
      DOMElement *source = member->getParameter(i)->getXMLElement();
      sources.push_back(source);
      auto *copy = static_cast<DOMElement *>(Plexary::wrapDocument(levelDoc.get())->importNode(source, true));
      root->appendChild(copy);
      PlainParser::copyLineNumbers(source, copy);
      Plexary::wrapElement(copy)->setOriginalFilename(Plexary::wrapElement(source)->sourceOfElement());
    }
    try {
      // Validation replaces the root by a typed copy.
      Plexary::wrapDocument(levelDoc.get())->validate();
      root = levelDoc->getDocumentElement();
      ParameterLevel level;
      level.item = member;
      level.document = levelDoc;
      level.parameterElement = root;
      levels.push_back(level);
      DOMElement *wrapper = member->getEmbedXMLElement();
      const std::string counter = attribute(wrapper, "counterName");
      if (!counter.empty()) {
        Plexary::Value one = evaluator->create(1.0);
        evaluator->convertIndex(one, false);
        evaluator->addParam(counter, one);
        evaluator->addParam(counter + "_count", evaluator->create(1.0));
        levels.back().counterName = counter;
        levels.back().count = attribute(wrapper, "count");
        levels.back().onlyif = attribute(wrapper, "onlyif");
      }
      // One by one, so that a failure is reported at the parameter as the user wrote it (its
      // file, its place in the project), not at the validated copy.
      size_t k = 0;
      for (DOMElement *p = root->getFirstElementChild(); p; p = p->getNextElementSibling(), ++k) {
        if (Plexary::wrapElement(p)->getTagName() == PLEXARY % "evaluator")
          continue;
        try {
          if (Plexary::wrapElement(p)->getTagName() == PLEXARY % "import")
            evaluator->addImport(Plexary::Detail::textOf(Plexary::wrapElement(p)->getFirstTextChild()), p);
          else
            evaluator->addParam(attribute(p, "name"), evaluator->eval(p));
        } catch (const Plexary::DOMEvalException &ex) {
          if (k < sources.size())
            throw Plexary::DOMEvalException(ex.getMessage(), sources[k]);
          throw;
        }
      }
    } catch (const std::exception &e) {
      reportError("An exception occurred in updateParameters: " + QString::fromStdString(e.what()));
    } catch (...) {
      reportError("An unknown exception occurred in updateParameters.");
    }
  }
  return levels;
}

MainWindowInterface::InstanceValues MainWindow::evaluateForAllArrayPattern(const ParameterLevels &levels,
                                                                          const std::string &code, DOMElement *element) {
  InstanceValues result;
  std::shared_ptr<Plexary::Eval> ev = getEvaluator();
  // Reports a guarded failure: the message (a located error without its location) in the
  // status bar, "<prefix>: <message>" on standard error.
  auto failed = [this](const std::string &prefix) {
    exitOK = false;
    try {
      throw;
    } catch (const Plexary::DOMEvalException &e) {
      statusBar()->showMessage(QString::fromStdString(e.getMessage()));
      std::cerr << prefix << ": " << e.getMessage() << std::endl;
    } catch (...) {
      statusBar()->showMessage("Unknown exception");
      std::cerr << prefix << ": Unknwon exception" << std::endl;
    }
  };
  if (levels.empty()) {
    result[{}] = ev->create(code);
    return result;
  }
  const std::size_t counters = counterNames(levels).size();
  std::function<void(std::size_t, std::size_t, std::vector<int>)> walk = [&](std::size_t l, std::size_t pos,
                                                                            std::vector<int> index) {
    const ParameterLevel &level = levels[l];
    const bool hasCounter = !level.counterName.empty();
    double count = 1.0;
    if (hasCounter)
      try {
        count = ev->cast<double>(ev->eval(level.count, element));
      } catch (...) {
        failed("Cannot evaluate Array/Pattern 'count' variable");
        count = 1.0;
      }
    int n = 1;
    try {
      n = ev->cast<int>(ev->create(count));
    } catch (...) {
      failed("The Array/Patttern 'count' variable is not of type int");
      n = 1;
    }
    for (int i = 1; i <= n; ++i) {
      Plexary::NewParamLevel scope(ev);
      if (hasCounter) {
        Plexary::Value value = ev->create(static_cast<double>(i));
        ev->convertIndex(value, false);
        ev->addParam(level.counterName, value);
        ev->addParam(level.counterName + "_count", ev->create(count));
        index[pos] = static_cast<int>(ev->cast<double>(value));
      }
      try {
        ev->addParamSet(level.parameterElement);
      } catch (...) {
        failed("Failed to add parameters");
      }
      if (hasCounter && !level.onlyif.empty())
        try {
          if (ev->cast<int>(ev->create(ev->cast<double>(ev->eval(level.onlyif, element)))) == 0)
            continue;
        } catch (...) {
          failed("Failed to evaluate Array/Pattern 'onlyif' variable, not skipping this counter");
        }
      if (l + 1 == levels.size()) {
        Plexary::Value value = ev->create(code);
        try {
          value = ev->stringToValue(code, element, false);
        } catch (...) {
          failed("Failed to evaluate parameter, adding a string value with the unevaluated code");
        }
        result.emplace(index, value);
      } else
        walk(l + 1, hasCounter ? pos + 1 : pos, index);
    }
  };
  walk(0, 0, std::vector<int>(counters, 0));
  return result;
}

}
