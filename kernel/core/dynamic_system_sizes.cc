// Sizes and index ranges of the container's parts of the system quantities, and the
// binding of its views and its children's to the system solver's storage.
#include "kernel/core/views.h"
#include "kernel/bodies/object.h"
#include "kernel/constraints/constraint.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/links/link.h"
#include "kernel/observers/observer.h"

using namespace talvix;

namespace Jorvak {

// ---- State and smooth forces: absolute indices handed down the tree -------------------

void DynamicSystem::calcqSize() {
  // The total restarts at zero, so repeating the pass gives the same result. Each child must
  // compute its own size before it is read, which also brings the whole subtree up to date.
  qSize = 0;
  for (auto *sys : dynamicsystem) {
    sys->calcqSize();
    qSize += sys->getqSize();
  }
  for (auto *obj : object) {
    obj->calcqSize();
    qSize += obj->getqSize();
  }
}

// Needs the sizes from calcqSize. Ranges lie back to back, sub-systems first, then objects: with
// qInd_ = 4, two sub-systems of sizes 3 and 2 and one object, the children get 4, 7 and 9. A
// sub-system passes its own start on in the same way, so each index counts from the start of the
// solver's vector and not from this container's range.
void DynamicSystem::setqInd(int qInd_) {
  qInd = qInd_;
  int running = qInd_;
  for (auto *sys : dynamicsystem) {
    sys->setqInd(running);
    running += sys->getqSize();
  }
  for (auto *obj : object) {
    obj->setqInd(running);
    running += obj->getqSize();
  }
}

// Sizes are kept per level j, so a pass for one level leaves the other level's total untouched.
// Both levels must be computed before code that reads both, such as the views of W.
void DynamicSystem::calcuSize(int j) {
  uSize[j] = 0;
  for (auto *sys : dynamicsystem) {
    sys->calcuSize(j);
    uSize[j] += sys->getuSize(j);
  }
  for (auto *obj : object) {
    obj->calcuSize(j);
    uSize[j] += obj->getuSize(j);
  }
}

// Reads the sizes of the same level j, so calcuSize(j) has to come first. The children are visited
// in the order used for summing, which makes their ranges fill exactly uInd[j] to uInd[j] +
// uSize[j].
void DynamicSystem::setuInd(int uInd_, int j) {
  uInd[j] = uInd_;
  int running = uInd_;
  for (auto *sys : dynamicsystem) {
    sys->setuInd(running, j);
    running += sys->getuSize(j);
  }
  for (auto *obj : object) {
    obj->setuInd(running, j);
    running += obj->getuSize(j);
  }
}

// A child's smooth-force range equals its velocity range.
void DynamicSystem::sethSize(int hSize_, int j) {
  // Only this container takes the size passed in. The children are given their own velocity sizes,
  // so calcuSize(j) must have run before this call.
  hSize[j] = hSize_;
  for (auto *sys : dynamicsystem) sys->sethSize(sys->getuSize(j), j);
  for (auto *obj : object) obj->sethSize(obj->getuSize(j), j);
}

// No running sum is needed here: the children's velocity indices are already absolute, so they are
// copied as they stand. setuInd(j) must therefore run first, and hInd_ affects only this
// container's own range.
void DynamicSystem::sethInd(int hInd_, int j) {
  hInd[j] = hInd_;
  for (auto *sys : dynamicsystem) sys->sethInd(sys->getuInd(j), j);
  for (auto *obj : object) obj->sethInd(obj->getuInd(j), j);
}

// Objects add nothing to x; its entries come from sub-systems, links and constraints. The same
// three groups reappear in setxInd and in the three x views, and a group added to one must be
// added to all of them.
void DynamicSystem::calcxSize() {
  xSize = 0;
  for (auto *sys : dynamicsystem) {
    sys->calcxSize();
    xSize += sys->getxSize();
  }
  for (auto *lnk : link) {
    lnk->calcxSize();
    xSize += lnk->getxSize();
  }
  for (auto *con : constraint) {
    con->calcxSize();
    xSize += con->getxSize();
  }
}

// The order is sub-systems, links, constraints. A child of size 0 gets the same index as its
// successor, which is harmless to the layout because its range is empty.
void DynamicSystem::setxInd(int xInd_) {
  xInd = xInd_;
  int running = xInd_;
  for (auto *sys : dynamicsystem) {
    sys->setxInd(running);
    running += sys->getxSize();
  }
  for (auto *lnk : link) {
    lnk->setxInd(running);
    running += lnk->getxSize();
  }
  for (auto *con : constraint) {
    con->setxInd(running);
    running += con->getxSize();
  }
}

// Constraints have no share in the stop vector, unlike in x, so the sums here and in setsvInd run
// over sub-systems and links only.
void DynamicSystem::calcsvSize() {
  svSize = 0;
  for (auto *sys : dynamicsystem) {
    sys->calcsvSize();
    svSize += sys->getsvSize();
  }
  for (auto *lnk : link) {
    lnk->calcsvSize();
    svSize += lnk->getsvSize();
  }
}

void DynamicSystem::setsvInd(int svInd_) {
  svInd = svInd_;
  int running = svInd_;
  for (auto *sys : dynamicsystem) {
    sys->setsvInd(running);
    running += sys->getsvSize();
  }
  for (auto *lnk : link) {
    lnk->setsvInd(running);
    running += lnk->getsvSize();
  }
}

// ---- Internal state and status vectors: the size pass assigns the indices --------------

void DynamicSystem::calcisSize() {
  // Here the index is handed out in the same loop: the total before a child's size is added is
  // that child's start. Sizes 2, 0 and 3 give the indices 0, 2 and 2 and a total of 5. Counting
  // starts at 0 in this container and not at an offset passed from above.
  isSize = 0;
  for (auto *sys : dynamicsystem) {
    sys->calcisSize();
    sys->isInd = isSize;
    isSize += sys->isSize;
  }
  for (auto *lnk : link) {
    lnk->calcisSize();
    lnk->setisInd(isSize);
    isSize += lnk->getisSize();
  }
  for (auto *con : constraint) {
    con->calcisSize();
    con->setisInd(isSize);
    isSize += con->getisSize();
  }
  // Observers come last, so their number and sizes do not shift the indices of the sub-systems,
  // links and constraints before them.
  for (auto *obs : observer) {
    obs->calcisSize();
    obs->setisInd(isSize);
    isSize += obs->getisSize();
  }
}

// Only set-valued links carry an entry here; the single-valued ones are counted separately in
// calcLinkStatusRegSize, so the two status vectors have independent indices.
void DynamicSystem::calcLinkStatusSize() {
  LinkStatusSize = 0;
  for (auto *sys : dynamicsystem) {
    sys->calcLinkStatusSize();
    sys->LinkStatusInd = LinkStatusSize;
    LinkStatusSize += sys->LinkStatusSize;
  }
  for (auto *lnk : linkSetValued) {
    lnk->calcLinkStatusSize();
    lnk->setLinkStatusInd(LinkStatusSize);
    LinkStatusSize += lnk->getLinkStatusSize();
  }
}

void DynamicSystem::calcLinkStatusRegSize() {
  LinkStatusRegSize = 0;
  for (auto *sys : dynamicsystem) {
    sys->calcLinkStatusRegSize();
    sys->LinkStatusRegInd = LinkStatusRegSize;
    LinkStatusRegSize += sys->LinkStatusRegSize;
  }
  for (auto *lnk : linkSingleValued) {
    lnk->calcLinkStatusRegSize();
    lnk->setLinkStatusRegInd(LinkStatusRegSize);
    LinkStatusRegSize += lnk->getLinkStatusRegSize();
  }
}

// ---- Constraint quantities: the container's own set-valued links only -----------------

namespace {

// One size pass over links: each link computes its size for the level, takes the running
// index and adds its size.
int linkSizePass(const std::vector<Link *> &links, int level, void (Link::*calc)(int), void (Link::*setInd)(int),
                 int (Link::*get)() const) {
  // The pointers to members let one loop serve g, gd, la, rFactor and corr. Links of sizes 3, 0
  // and 1 get the indices 0, 3 and 3, and 4 is returned. An empty list returns 0.
  int size = 0;
  for (auto *lnk : links) {
    (lnk->*calc)(level);
    (lnk->*setInd)(size);
    size += (lnk->*get)();
  }
  return size;
}

} // namespace

// The result is a single size, not one per level, so the latest call decides which level the
// container and its links are laid out for. Views bound before that call still have the old layout
// until updategRef runs again.
void DynamicSystem::calcgSize(int j) {
  gSize = linkSizePass(linkSetValued, j, &Link::calcgSize, &Link::setgInd, &Link::getgSize);
}

void DynamicSystem::calcgdSize(int j) {
  gdSize = linkSizePass(linkSetValued, j, &Link::calcgdSize, &Link::setgdInd, &Link::getgdSize);
}

// This size does more than measure la: La, wb and res use the same range, and Jrla, W and V use it
// for their columns. After a change all of them have to be bound again.
void DynamicSystem::calclaSize(int j) {
  laSize = linkSizePass(linkSetValued, j, &Link::calclaSize, &Link::setlaInd, &Link::getlaSize);
}

void DynamicSystem::calcrFactorSize(int j) {
  rFactorSize = linkSizePass(linkSetValued, j, &Link::calcrFactorSize, &Link::setrFactorInd, &Link::getrFactorSize);
}

void DynamicSystem::calccorrSize(int j) {
  corrSize = linkSizePass(linkSetValued, j, &Link::calccorrSize, &Link::setcorrInd, &Link::getcorrSize);
}

// Calls the same Link functions as calclaSize, but over the inverse kinetics links and at the
// fixed level 0. The indices count from 0 in a vector of their own.
void DynamicSystem::calclaInverseKineticsSize() {
  laInverseKineticsSize = linkSizePass(inverseKineticsLink, 0, &Link::calclaSize, &Link::setlaInd, &Link::getlaSize);
}

// Written out as a loop because calcbSize takes no level and so does not fit the signature
// linkSizePass expects.
void DynamicSystem::calcbInverseKineticsSize() {
  bInverseKineticsSize = 0;
  for (auto *lnk : inverseKineticsLink) {
    lnk->calcbSize();
    lnk->setbInd(bInverseKineticsSize);
    bInverseKineticsSize += lnk->getbSize();
  }
}

// ---- Views ----------------------------------------------------------------------------

void DynamicSystem::updateqRef(Vec &ref) {
  // Children receive the whole vector and not the view just bound, because their indices are
  // absolute. With qInd = 4 and qSize = 6, an object at index 9 finds its entry at 9 in ref,
  // whereas in the view that entry is number 5. The views below follow the same rule, and sizes
  // and indices must be final before binding.
  bindView(q, ref, qInd, qSize);
  for (auto *sys : dynamicsystem) sys->updateqRef(ref);
  for (auto *obj : object) obj->updateqRef(ref);
}

// Position derivatives and increments have no indices of their own; both use the range of q.
void DynamicSystem::updateqdRef(Vec &ref) {
  bindView(qd, ref, qInd, qSize);
  for (auto *sys : dynamicsystem) sys->updateqdRef(ref);
  for (auto *obj : object) obj->updateqdRef(ref);
}

void DynamicSystem::updatedqRef(Vec &ref) {
  bindView(dq, ref, qInd, qSize);
  for (auto *sys : dynamicsystem) sys->updatedqRef(ref);
  for (auto *obj : object) obj->updatedqRef(ref);
}

// Velocity, its derivative and its increment are always bound to the level 0 range.
void DynamicSystem::updateuRef(Vec &ref) {
  bindView(u, ref, uInd[0], uSize[0]);
  for (auto *sys : dynamicsystem) sys->updateuRef(ref);
  for (auto *obj : object) obj->updateuRef(ref);
}

void DynamicSystem::updateudRef(Vec &ref) {
  bindView(ud, ref, uInd[0], uSize[0]);
  for (auto *sys : dynamicsystem) sys->updateudRef(ref);
  for (auto *obj : object) obj->updateudRef(ref);
}

void DynamicSystem::updateduRef(Vec &ref) {
  bindView(du, ref, uInd[0], uSize[0]);
  for (auto *sys : dynamicsystem) sys->updateduRef(ref);
  for (auto *obj : object) obj->updateduRef(ref);
}

// The container keeps no view of its own here and merely passes the vector on to its children.
void DynamicSystem::updateuallRef(Vec &ref) {
  for (auto *sys : dynamicsystem) sys->updateuallRef(ref);
  for (auto *obj : object) obj->updateuallRef(ref);
}

void DynamicSystem::updateudallRef(Vec &ref) {
  for (auto *sys : dynamicsystem) sys->updateudallRef(ref);
  for (auto *obj : object) obj->updateudallRef(ref);
}

void DynamicSystem::updatexRef(Vec &ref) {
  bindView(x, ref, xInd, xSize);
  for (auto *sys : dynamicsystem) sys->updatexRef(ref);
  for (auto *lnk : link) lnk->updatexRef(ref);
  for (auto *con : constraint) con->updatexRef(ref);
}

void DynamicSystem::updatexdRef(Vec &ref) {
  bindView(xd, ref, xInd, xSize);
  for (auto *sys : dynamicsystem) sys->updatexdRef(ref);
  for (auto *lnk : link) lnk->updatexdRef(ref);
  for (auto *con : constraint) con->updatexdRef(ref);
}

void DynamicSystem::updatedxRef(Vec &ref) {
  bindView(dx, ref, xInd, xSize);
  for (auto *sys : dynamicsystem) sys->updatedxRef(ref);
  for (auto *lnk : link) lnk->updatedxRef(ref);
  for (auto *con : constraint) con->updatedxRef(ref);
}

// Single-valued links are given the vector too, though no range in h is assigned to them in
// sethInd.
void DynamicSystem::updatehRef(Vec &ref, int j) {
  bindView(h[j], ref, hInd[j], hSize[j]);
  for (auto *sys : dynamicsystem) sys->updatehRef(ref, j);
  for (auto *obj : object) obj->updatehRef(ref, j);
  for (auto *lnk : linkSingleValued) lnk->updatehRef(ref, j);
}

// Only links in the active list at the time of the call are bound, so a link that joins the list
// later needs another call.
void DynamicSystem::updaterRef(Vec &ref, int j) {
  bindView(r[j], ref, hInd[j], hSize[j]);
  for (auto *sys : dynamicsystem) sys->updaterRef(ref, j);
  for (auto *obj : object) obj->updaterRef(ref, j);
  for (auto *lnk : linkSetValuedActive) lnk->updaterRef(ref, j);
}

void DynamicSystem::updaterdtRef(Vec &ref) {
  bindView(rdt, ref, hInd[0], hSize[0]);
  for (auto *sys : dynamicsystem) sys->updaterdtRef(ref);
  for (auto *obj : object) obj->updaterdtRef(ref);
}

// Rows follow the positions and columns the velocities, and the two sizes may differ: qSize = 7
// and uSize[0] = 6 give a block of 7 by 6.
void DynamicSystem::updateTRef(Mat &ref) {
  bindView(T, ref, qInd, qSize, uInd[0], uSize[0]);
  for (auto *sys : dynamicsystem) sys->updateTRef(ref);
  for (auto *obj : object) obj->updateTRef(ref);
}

// One range serves for rows and columns because the matrix is symmetric. LLM uses the same block
// position.
void DynamicSystem::updateMRef(SymMat &ref) {
  bindView(M, ref, hInd[0], hSize[0]);
  for (auto *sys : dynamicsystem) sys->updateMRef(ref);
  for (auto *obj : object) obj->updateMRef(ref);
}

void DynamicSystem::updateLLMRef(SymMat &ref) {
  bindView(LLM, ref, hInd[0], hSize[0]);
  for (auto *sys : dynamicsystem) sys->updateLLMRef(ref);
  for (auto *obj : object) obj->updateLLMRef(ref);
}

// Rows follow the forces of level j and columns the la range. Unlike W and V below, this one
// reaches the sub-systems and visits only the active links.
void DynamicSystem::updateJrlaRef(Mat &ref, int j) {
  bindView(Jrla[j], ref, hInd[j], hSize[j], laInd, laSize);
  for (auto *sys : dynamicsystem) sys->updateJrlaRef(ref, j);
  for (auto *lnk : linkSetValuedActive) lnk->updateJrlaRef(ref, j);
}

// The rows depend on j, but the column range is the same for both levels, since laInd and laSize
// exist once. Inactive set-valued links are bound as well.
void DynamicSystem::updateWRef(Mat &ref, int j) {
  bindView(W[j], ref, hInd[j], hSize[j], laInd, laSize);
  for (auto *lnk : linkSetValued) lnk->updateWRef(ref, j);
}

void DynamicSystem::updateVRef(Mat &ref, int j) {
  bindView(V[j], ref, hInd[j], hSize[j], laInd, laSize);
  for (auto *lnk : linkSetValued) lnk->updateVRef(ref, j);
}

void DynamicSystem::updategRef(Vec &ref) {
  bindView(g, ref, gInd, gSize);
  for (auto *lnk : linkSetValued) lnk->updategRef(ref);
}

void DynamicSystem::updategdRef(Vec &ref) {
  bindView(gd, ref, gdInd, gdSize);
  for (auto *lnk : linkSetValued) lnk->updategdRef(ref);
}

void DynamicSystem::updatelaRef(Vec &ref) {
  bindView(la, ref, laInd, laSize);
  for (auto *lnk : linkSetValued) lnk->updatelaRef(ref);
}

// Shares the range of la, so entry i of either vector belongs to the same link direction; wb and
// res below do likewise.
void DynamicSystem::updateLaRef(Vec &ref) {
  bindView(La, ref, laInd, laSize);
  for (auto *lnk : linkSetValued) lnk->updateLaRef(ref);
}

void DynamicSystem::updatewbRef(Vec &ref) {
  bindView(wb, ref, laInd, laSize);
  for (auto *lnk : linkSetValued) lnk->updatewbRef(ref);
}

void DynamicSystem::updateresRef(Vec &ref) {
  bindView(res, ref, laInd, laSize);
  for (auto *lnk : linkSetValued) lnk->updateresRef(ref);
}

// Has its own index and size, computed by calcrFactorSize, and so need not match la entry by
// entry.
void DynamicSystem::updaterFactorRef(Vec &ref) {
  bindView(rFactor, ref, rFactorInd, rFactorSize);
  for (auto *lnk : linkSetValued) lnk->updaterFactorRef(ref);
}

void DynamicSystem::updatecorrRef(Vec &ref) {
  bindView(corr, ref, corrInd, corrSize);
  for (auto *lnk : linkSetValued) lnk->updatecorrRef(ref);
}

void DynamicSystem::updatesvRef(Vec &ref) {
  bindView(sv, ref, svInd, svSize);
  for (auto *sys : dynamicsystem) sys->updatesvRef(ref);
  for (auto *lnk : link) lnk->updatesvRef(ref);
}

void DynamicSystem::updatesvRateRef(Vec &ref) {
  for (auto *sys : dynamicsystem) sys->updatesvRateRef(ref);
  for (auto *lnk : link) lnk->updatesvRateRef(ref);
}

// An integer vector that runs parallel to sv and reuses its range, so a change in svSize requires
// both to be bound again.
void DynamicSystem::updatejsvRef(VecInt &ref) {
  bindView(jsv, ref, svInd, svSize);
  for (auto *sys : dynamicsystem) sys->updatejsvRef(ref);
  for (auto *lnk : link) lnk->updatejsvRef(ref);
}

void DynamicSystem::updateLinkStatusRef(VecInt &ref) {
  bindView(LinkStatus, ref, LinkStatusInd, LinkStatusSize);
  for (auto *sys : dynamicsystem) sys->updateLinkStatusRef(ref);
  for (auto *lnk : linkSetValued) lnk->updateLinkStatusRef(ref);
}

void DynamicSystem::updateLinkStatusRegRef(VecInt &ref) {
  bindView(LinkStatusReg, ref, LinkStatusRegInd, LinkStatusRegSize);
  for (auto *sys : dynamicsystem) sys->updateLinkStatusRegRef(ref);
  for (auto *lnk : linkSingleValued) lnk->updateLinkStatusRegRef(ref);
}

// Current and next state are bound together over one range, so an entry has the same position in
// both. The groups visited are those that calcisSize assigned indices to.
void DynamicSystem::updateInternalStateRef(Vec &curisParent, Vec &nextisParent) {
  bindView(curis, curisParent, isInd, isSize);
  bindView(nextis, nextisParent, isInd, isSize);
  for (auto *sys : dynamicsystem) sys->updateInternalStateRef(curisParent, nextisParent);
  for (auto *lnk : link) lnk->updateInternalStateRef(curisParent, nextisParent);
  for (auto *con : constraint) con->updateInternalStateRef(curisParent, nextisParent);
  for (auto *obs : observer) obs->updateInternalStateRef(curisParent, nextisParent);
}

// The offset is a fixed 0 because calclaInverseKineticsSize numbers these links from 0, and
// sub-systems are not visited.
void DynamicSystem::updatelaInverseKineticsRef(Vec &ref) {
  bindView(laInverseKinetics, ref, 0, laInverseKineticsSize);
  for (auto *lnk : inverseKineticsLink) lnk->updatelaRef(ref);
}

// Rows are the level 1 force range and columns the inverse kinetics la range, so the fixed 1
// passed to the links must match the level used for the rows.
void DynamicSystem::updateWInverseKineticsRef(Mat &ref) {
  bindView(WInverseKinetics, ref, hInd[1], hSize[1], 0, laInverseKineticsSize);
  for (auto *lnk : inverseKineticsLink) lnk->updateWRef(ref, 1);
}

// Rows count the b entries and columns the la entries: two links with b sizes 2 and 1 and la sizes
// 3 and 1 give a matrix of 3 by 4. Both size passes must have run before.
void DynamicSystem::updatebInverseKineticsRef(Mat &ref) {
  bindView(bInverseKinetics, ref, 0, bInverseKineticsSize, 0, laInverseKineticsSize);
  for (auto *lnk : inverseKineticsLink) lnk->updatebRef(ref);
}

} // namespace Jorvak
