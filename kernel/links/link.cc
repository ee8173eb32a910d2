#include "kernel/links/link.h"
#include "kernel/core/plot_group.h"
#include "kernel/core/views.h"

#include "timeseries/group.h"
#include "timeseries/simple_dataset.h"

using namespace talvix;

namespace Jorvak {

Link::Link(const std::string &name) : Element(name) {}

Link::~Link() = default;

void Link::createPlotGroup() {
  plotGroup = createPlotGroupIn(this, parent->getLinksPlotGroup());
  plotColumns.insert(plotColumns.begin(), "time");
}

void Link::updatexRef(Vec &ref) { bindView(x, ref, xInd, xSize); }
void Link::updatexdRef(Vec &ref) { bindView(xd, ref, xInd, xSize); }
void Link::updatedxRef(Vec &ref) { bindView(dx, ref, xInd, xSize); }
void Link::updatewbRef(Vec &ref) { bindView(wb, ref, laInd, laSize); }
void Link::updatelaRef(Vec &ref) { bindView(la, ref, laInd, laSize); }
void Link::updateLaRef(Vec &ref) { bindView(La, ref, laInd, laSize); }
void Link::updategRef(Vec &ref) { bindView(g, ref, gInd, gSize); }
void Link::updategdRef(Vec &ref) { bindView(gd, ref, gdInd, gdSize); }
void Link::updateresRef(Vec &ref) { bindView(res, ref, laInd, laSize); }
void Link::updaterFactorRef(Vec &ref) { bindView(rFactor, ref, rFactorInd, rFactorSize); }
void Link::updatecorrRef(Vec &ref) { bindView(corr, ref, corrInd, corrSize); }
void Link::updatesvRef(Vec &ref) { bindView(sv, ref, svInd, svSize); }
void Link::updatejsvRef(VecInt &ref) { bindView(jsv, ref, svInd, svSize); }
void Link::updateLinkStatusRef(VecInt &ref) { bindView(LinkStatus, ref, LinkStatusInd, LinkStatusSize); }
void Link::updateLinkStatusRegRef(VecInt &ref) {
  bindView(LinkStatusReg, ref, LinkStatusRegInd, LinkStatusRegSize);
}
void Link::updateInternalStateRef(Vec &curis_, Vec &nextis_) {
  bindView(curis, curis_, isInd, isSize);
  bindView(nextis, nextis_, isInd, isSize);
}
void Link::updatebRef(Mat &ref) { bindView(b, ref, bInd, bSize, laInd, laSize); }

void Link::updatecorr(int j) {
  (void)j;
  corr.init(0);
}

void Link::decreaserFactors() {
  for (int i = 0; i < rFactorUnsure.size(); ++i)
    if (rFactorUnsure(i)) rFactor(i) *= 0.9;
}

void Link::savela() { la0 <<= la; }
void Link::initla() {
  if (la0.size() == la.size())
    la = la0;
  else
    la.init(0);
}
void Link::saveLa() { La0 <<= La; }
void Link::initLa() {
  if (La0.size() == La.size())
    La = La0;
  else
    La.init(0);
}

void Link::initz() {
  if (x0.size() == x.size())
    x = x0;
  else
    x.init(0);
}

void Link::writez(H5::GroupBase *group) {
  if (xSize > 0) group->createChildObject<H5::SimpleDataset<std::vector<double>>>("x0")(x.size())->write(x);
}

void Link::readz0(H5::GroupBase *group) {
  if (xSize > 0) x0 <<= Vec(group->openChildObject<H5::SimpleDataset<std::vector<double>>>("x0")->read());
}

void Link::resetUpToDate() {
  updrrel = true;
  updvrel = true;
  updla = true;
}

} // namespace Jorvak
