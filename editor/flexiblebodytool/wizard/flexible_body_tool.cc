/*
 * Builds the wizard and turns its visited pages into an XML settings tree, which either feeds the
 * numeric core or goes to a settings file. create calls readPages, which lets the visited pages
 * write into a fresh document, derives source and reduction from the path walked and hands the
 * tree on for evaluation; save builds the same kind of tree and serializes it. load goes the other
 * way: the pages read from a parsed root, then the radio buttons are set from what was found. The
 * wizard's page history is the shared state behind all of this.
 */
#include "editor/flexiblebodytool/wizard/flexible_body_tool.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/namespaces.h"
#include "editor/core/plain_parser.h"
#include "editor/core/project.h"
#include "editor/flexiblebodytool/wizard/pages.h"
#include "editor/flexiblebodytool/wizard/settings_input.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/whole_file.h"
#include <cstring>
#include <iostream>
#include <memory>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRadioButton>
#include <QStatusBar>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

const char *title = "Flexible body tool";

// Xerces documents are ended with release, which also frees their nodes, so element pointers taken
// from a Document die with it.
struct DocumentDeleter {
    void operator()(DOMDocument *d) const { d->release(); }
};
using Document = std::unique_ptr<DOMDocument, DocumentDeleter>;

Document newSettingsDocument() {
  Plexary::X x;
  DOMImplementation *impl = DOMImplementationRegistry::getDOMImplementation(x % "");
  return Document(impl->createDocument(x % Plexary::jorvakFlexibleBodyURI, x % "InputData", nullptr));
}

}

FlexibleBodyTool::FlexibleBodyTool(QWidget *parent) : Wizard(parent) {
  setWindowTitle(title);
  setPage(pageIds::first, new FirstPage(this));
  setPage(pageIds::externalFiniteElements, new ExternalFiniteElementsPage(this));
  setPage(pageIds::calculix, new CalculixPage(this));
  setPage(pageIds::flexibleBeam, new FlexibleBeamPage(this));
  setPage(pageIds::finiteElements, new FiniteElementsPage(this));
  setPage(pageIds::reductionMethods, new ReductionMethodsPage(this));
  setPage(pageIds::boundaryConditions, new BoundaryConditionsPage(this));
  setPage(pageIds::componentModeSynthesis, new ComponentModeSynthesisPage(this));
  setPage(pageIds::modeShapes, new ModeShapesPage(this));
  setPage(pageIds::removeRigidBodyModes, new RemoveRigidBodyModesPage(this));
  setPage(pageIds::glimra, new GlimraPage(this));
  setPage(pageIds::damping, new DampingPage(this));
  setPage(pageIds::last, new LastPage(this));

  setButtonText(CustomButton1, "&Load");
  setOption(HaveCustomButton1, true);
  setButtonText(CustomButton2, "&Save");
  setOption(HaveCustomButton2, true);
  button(CustomButton2)->setEnabled(false);

  connect(button(FinishButton), &QAbstractButton::clicked, this, [this] { create(); });
  connect(this, &QWizard::customButtonClicked, this, [this](int which) {
    if (which == CustomButton1)
      load();
    else
      save();
  });
  connect(this, &QWizard::currentIdChanged, this, &FlexibleBodyTool::currentPageChanged);
}

FlexibleBodyTool::~FlexibleBodyTool() = default;

// Runs on each change of page. Save is enabled only while the last page is in the history, when
// the whole path has been walked and the visited pages form a complete set of settings.
void FlexibleBodyTool::currentPageChanged() { button(CustomButton2)->setEnabled(hasVisitedPage(pageIds::last)); }

QString FlexibleBodyTool::getInputDataFile() const {
  const auto *last = static_cast<const LastPage *>(page(pageIds::last));
  // With the field at its default and the project in /home/p, the result is
  // "/home/p/input_data.h5", quotes included.
  const std::string name = normalizedInputDataFileName(last->getFile().toStdString(),
                                                       mw->getProjectDir().absolutePath().toStdString());
  return "\"" + QString::fromStdString(name) + "\"";
}

PipelineInput FlexibleBodyTool::readPages() const {
  // The fields are evaluated with the project's parameters.
  mw->updateParameters(mw->getProject(), false);
  const std::shared_ptr<Plexary::Eval> eval = mw->getEvaluator();

  // root belongs to doc, which is released when this method returns, so pipelineInputOf has to
  // read the tree before that.
  Document doc = newSettingsDocument();
  DOMElement *root = doc->getDocumentElement();
  // Unvisited pages hold default values too; skipping them keeps, say, the beam's numbers out of a
  // run on external matrices.
  for (int id = 0; id < pageIds::count; ++id)
    if (hasVisitedPage(id))
      getPage(id)->writeXMLFile(root);

  using Source = PipelineInput::Source;
  // The sources are tested in page order and the first visited one wins. With none visited the
  // throw leaves the method, so source is set in any case below.
  Source source;
  if (hasVisitedPage(pageIds::externalFiniteElements))
    source = Source::externalFE;
  else if (hasVisitedPage(pageIds::calculix))
    source = Source::calculix;
  else if (hasVisitedPage(pageIds::flexibleBeam))
    source = Source::beam;
  else if (hasVisitedPage(pageIds::finiteElements))
    source = Source::finiteElement;
  else
    throw std::runtime_error("No source of the finite element data was chosen: go through the pages to the last one.");
  // False only when the mode shapes page was visited and the synthesis page was not. The CalculiX
  // path goes from its page straight to damping and visits neither, so it gets true.
  const bool synthesis = hasVisitedPage(pageIds::componentModeSynthesis) || !hasVisitedPage(pageIds::modeShapes);
  return pipelineInputOf(root, source, synthesis, eval, mw->getProjectDir().absolutePath().toStdString());
}

bool FlexibleBodyTool::create() {
  QWidget *boxParent = parentWidget() ? parentWidget() : this;
  try {
    const PipelineInput in = readPages();
    FlexibleBodyToolCore core;
    core.setWarningCallback([](const std::string &w) { std::cerr << "Warning: " << w << std::endl; });
    // Assigned only once run has returned, so after a failure lastWritten still names the file of
    // the last good run.
    lastWritten = QString::fromStdString(core.run(in));
    lastError.clear();
    if (QStatusBar *bar = mw->getStatusBar())
      bar->showMessage("Flexible body tool: " + lastWritten + " written");
    return true;
  } catch (const std::exception &e) {
    lastError = QString::fromStdString(e.what());
  } catch (...) {
    // Xerces exceptions such as DOMException do not derive from std::exception and end up here.
    lastError = "An unknown error stopped the flexible body tool.";
  }
  std::cerr << "Error: " << lastError.toStdString() << std::endl;
  QMessageBox::warning(boxParent, title, lastError);
  return false;
}

void FlexibleBodyTool::save(const QString &fileName) {
  QString name = fileName;
  if (name.isEmpty()) {
    QString out = static_cast<const LastPage *>(page(pageIds::last))->getFile();
    // Cuts the first and last character, which are the field's quotes. The default field then
    // gives input_data.h5, and the proposal is input_data.xml in the project file's directory.
    out = out.mid(1, out.size() - 2);
    const QString proposal =
      QFileInfo(mw->getProjectFilePath()).absolutePath() + "/" + QFileInfo(out).baseName() + ".xml";
    name = QFileDialog::getSaveFileName(this, "Save finite elements input data file", proposal, "XML files (*.xml)");
    if (name.isEmpty())
      return;
  }
  if (!name.endsWith(".xml"))
    name += ".xml";

  Document doc = newSettingsDocument();
  for (int id = 0; id < pageIds::count; ++id)
    if (hasVisitedPage(id))
      getPage(id)->writeXMLFile(doc->getDocumentElement());

  // Serialized in memory, then written whole over the target (the old file stays on a failure).
  Plexary::X x;
  MemBufFormatTarget target;
  DOMLSOutput *output = DOMImplementationRegistry::getDOMImplementation(x % "")->createLSOutput();
  output->setByteStream(&target);
  output->setEncoding(x % "UTF-8");
  // Stays false both when write returns false and when it throws. err is then 0 because no file
  // was touched, so success needs written as well as err == 0.
  bool written = false;
  try {
    written = mw->getSerializer()->write(doc.get(), output);
  } catch (...) {
  }
  output->release();
  const int err = written ? Plexary::Detail::replaceWholeFile(QFile::encodeName(name).toStdString(), target.getRawBuffer(),
                                                              static_cast<std::size_t>(target.getLen()))
                          : 0;
  if (written && err == 0)
    return;
  const QString message = "Unable to write the settings file " + name +
                          (written ? ": " + QString::fromLocal8Bit(std::strerror(err)) + "; the file is left as it was" : "");
  std::cerr << "Error: " << message.toStdString() << std::endl;
  QMessageBox::warning(this, title, message);
}

void FlexibleBodyTool::load(const QString &fileName) {
  restart();
  QString name = fileName;
  if (name.isEmpty()) {
    name = QFileDialog::getOpenFileName(this, "Open finite elements input data file",
                                        QFileInfo(mw->getProjectFilePath()).absolutePath(),
                                        "XML files (*.xml);;All files (*.*)");
    if (name.isEmpty())
      return;
  }
  if (name.startsWith("//"))
    name.replace('/', '\\');

  PlainParser &parser = mw->getParser();
  DOMDocument *doc = parser.parseFile(name.toStdString());
  DOMElement *root = doc ? doc->getDocumentElement() : nullptr;
  // A file that did not parse and one with another root are refused alike, before any page has
  // read from it; a parsed document still has to be given back to the parser.
  if (!root || Plexary::wrapElement(root)->getTagName() != JORVAKFLEX % "InputData") {
    if (doc)
      parser.releaseDocument(doc);
    if (QStatusBar *bar = mw->getStatusBar())
      bar->showMessage("Unable to load or parse XML file: " + name);
    return;
  }
  bool found[pageIds::count];
  // The lists rebuild their entries: the events the new entries post are delivered page by
  // page (every widget that goes searches all that are pending).
  for (int id = 0; id < pageIds::count; ++id) {
    found[id] = getPage(id)->initializeUsingXML(root) != nullptr;
    QCoreApplication::sendPostedEvents();
  }
  parser.releaseDocument(doc);

  auto *first = static_cast<FirstPage *>(page(pageIds::first));
  // Choices are numbered from the first source page: beam data sets found[3] and checks choice 3 -
  // 1 = 2. Should a file hold several sources, the last one checked stays, since radio buttons of
  // one page exclude each other.
  for (int id = pageIds::externalFiniteElements; id <= pageIds::finiteElements; ++id)
    if (found[id])
      first->getChoice(id - pageIds::externalFiniteElements)->setChecked(true);
  auto *reduction = static_cast<ReductionMethodsPage *>(page(pageIds::reductionMethods));
  // With neither kind of data the reduction choice stays as it was; with both, the mode shape
  // matrix is checked last and stays.
  if (found[pageIds::componentModeSynthesis])
    reduction->getChoice(0)->setChecked(true);
  if (found[pageIds::modeShapes])
    reduction->getChoice(1)->setChecked(true);
}

}
