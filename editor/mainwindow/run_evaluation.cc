#include "editor/mainwindow/run_evaluation.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/namespaces.h"
#include "xmlhelper/dom.h"
#include <QThread>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

// The name attribute of the flat model's system (the root's first child of the kernel's
// vocabulary), evaluated by the preprocessing.
QString flatSystemName(DOMElement *root) {
  Plexary::X x;
  for (DOMElement *e = root->getFirstElementChild(); e; e = e->getNextElementSibling())
    if (x % e->getNamespaceURI() != PLEXARY.getNamespaceURI())
      return QString::fromStdString(x % e->getAttribute(x % "name"));
  return QString();
}

// The flat model's own evaluator and the files its parts came from, as the runner of flat
// files reads them.
void makeFlat(DOMDocument *flat) {
  DOMElement *root = flat->getDocumentElement();
  Plexary::X x;
  DOMElement *evaluator = Plexary::wrapElement(root)->getFirstElementChildNamed(PLEXARY % "evaluator");
  if (evaluator && evaluator->getFirstChild())
    evaluator->getFirstChild()->setNodeValue(x % "xmlflat");
  else {
    evaluator = Plexary::wrapDocument(flat)->createElement(PLEXARY % "evaluator");
    evaluator->appendChild(flat->createTextNode(x % "xmlflat"));
    root->insertBefore(evaluator, root->getFirstChild());
  }
  Plexary::wrapElement(root)->setOriginalFilename();
}

// An evaluator of that kind, on this thread, to lend its interpreter; none that can be had
// (the preprocessing then says why, at the element that names it): one without an interpreter.
std::shared_ptr<Plexary::Eval> lenderOf(const std::string &name) {
  try {
    return Plexary::Eval::createEvaluator(name);
  } catch (...) {
    return Plexary::Eval::createEvaluator("xmlflat");
  }
}

}

std::string evaluatorNamedIn(DOMDocument *document, const std::string &otherwise) {
  DOMElement *e = document->getDocumentElement();
  if (e && isEmbedElement(e)) {
    e = e->getFirstElementChild();
    if (e && Plexary::wrapElement(e)->getTagName() == PLEXARY % "Parameter")
      e = e->getNextElementSibling();
    if (!e)
      return otherwise;
  }
  const DOMElement *named =
    e ? Plexary::wrapElement(static_cast<const DOMElement *>(e))->getFirstElementChildNamed(PLEXARY % "evaluator") : nullptr;
  if (!named || !named->getFirstChild())
    return "octave";
  return Plexary::X() % named->getFirstChild()->getNodeValue();
}

RunEvaluation::RunEvaluation(std::shared_ptr<DOMDocument> copy_, const std::string &evaluator, std::string flatFile_)
  : copy(std::move(copy_)), lender(lenderOf(evaluatorNamedIn(copy.get(), evaluator))), flatFile(std::move(flatFile_)),
    worker(QThread::create([this] { run(); })) {}

RunEvaluation::~RunEvaluation() {
  if (!started)
    return;
  while (!wait(50))
    interrupt();
}

bool RunEvaluation::start(unsigned stackBytes) {
  // The interpreter belongs to the evaluation's thread until the loan ends (after its end).
  loan = lender->lendInterpreter();
  // Deep recursion in model code needs at least the stack of a main thread.
  worker->setStackSize(stackBytes);
  worker->start();
  // A thread that could not be made is neither running nor finished (Qt only warns).
  started = worker->isRunning() || worker->isFinished();
  if (!started)
    loan.reset();
  return started;
}

void RunEvaluation::run() {
  try {
    lender->runLent([this] {
      // Made, used and dropped here: its evaluator's values go with the lent interpreter.
      std::unique_ptr<Plexary::Preprocess> preprocess;
      struct Unlisted {
          RunEvaluation &r;
          ~Unlisted() {
            const std::lock_guard<std::mutex> lock(r.runningLock);
            r.running = nullptr;
          }
      } unlisted{*this};
      preprocess = std::make_unique<Plexary::Preprocess>(copy);
      {
        const std::lock_guard<std::mutex> lock(runningLock);
        running = preprocess.get();
      }
      try {
        preprocess->processAndGetDocument();
      } catch (...) {
        whereFailed = preprocess->getProgress();
        throw;
      }
      makeFlat(copy.get());
      system = flatSystemName(copy->getDocumentElement());
      Plexary::DOMParser::serialize(copy.get(), flatFile);
    });
  } catch (...) {
    failed = std::current_exception();
  }
  // The large flat document goes here, not on the window's thread.
  copy.reset();
  ended = true;
}

void RunEvaluation::interrupt() {
  if (!ended)
    lender->interruptLent();
}

bool RunEvaluation::wait(unsigned long ms) {
  if (started && !worker->wait(ms))
    return false;
  loan.reset();
  return true;
}

Plexary::Preprocess::Progress RunEvaluation::progress() const {
  const std::lock_guard<std::mutex> lock(runningLock);
  return running ? running->getProgress() : Plexary::Preprocess::Progress{0, 0};
}

}
