#include "xmlhelper/xpath_position.h"

#include "xmlhelper/dom.h"
#include "xmlhelper/location_record.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/util/XMLString.hpp>

using namespace xercesc;

namespace Plexary::Detail {

namespace {

struct Position {
    int pos;
    bool fromEmbed; // taken from the count of the nearest preceding Embed replacement
};

struct Last {
    const DOMElement *element;
    Position position;
    int embedXPathCount; // the element's own, read when it was remembered
};

// Bumped by every change of an embed XPath count and every release of location data, in
// any thread: a memo made before is stale.
std::atomic<unsigned long> embedGeneration{0};

// Per thread (one document is used by one thread at a time): the document the memo is of,
// the state it was made in, and per parent the last element of each name asked for.
// Documents may still be released after the thread's memo was destroyed (by the
// destructors of statics at exit): the state says whether the memo may be used.
enum class MemoState : unsigned char { unused, alive, destroyed };
thread_local MemoState memoState = MemoState::unused;
struct Memo {
    Memo() { memoState = MemoState::alive; }
    ~Memo() { memoState = MemoState::destroyed; }
    Memo(const Memo &) = delete;
    Memo &operator=(const Memo &) = delete;
    const DOMDocument *document = nullptr;
    int changes = 0;
    unsigned long generation = 0;
    std::unordered_map<const DOMNode *, std::vector<Last>> byParent;
    std::vector<RememberedXPath> xpaths;
};
thread_local Memo memo;

// Xerces-C counts every insertion and removal of a node in its document. Only a document
// whose release is announced (its own location record bumps the generation when it goes,
// as the parser's documents have) is remembered: another one built later at the same
// address with as many changes would otherwise be answered from this one's memo. A
// document of another implementation is never remembered.
bool structureCount(const DOMDocument *doc, int &changes) { return locationOf(doc) && documentChanges(doc, changes); }

bool sameName(const DOMElement *a, const DOMElement *b) {
  return XMLString::equals(a->getLocalName(), b->getLocalName()) &&
         XMLString::equals(a->getNamespaceURI(), b->getNamespaceURI());
}

int embedXPathCountOf(const DOMElement *e) {
  const LocationRecord *r = rememberedLocationOf(e);
  return r ? r->number(LocationField::embedXPathCount) : 0;
}

// The rule itself, walking back until a remembered sibling of the same name (last, may be
// null) or an Embed replacement.
Position count(const DOMElement *e, const Last *last) {
  int same = 0;
  for (const DOMElement *s = e->getPreviousElementSibling(); s; s = s->getPreviousElementSibling()) {
    const bool remembered = last && s == last->element;
    const int k = remembered ? last->embedXPathCount : embedXPathCountOf(s);
    if (k > 0)
      return {k + 1, true};
    if (remembered)
      return last->position.fromEmbed ? last->position : Position{last->position.pos + 1 + same, false};
    if (sameName(s, e))
      ++same;
  }
  return {1 + same, false};
}

} // namespace

void embedCountsChanged() {
  embedGeneration.fetch_add(1, std::memory_order_relaxed);
  // This thread's memo is stale: its memory goes now, not with the next question (a
  // released document would otherwise leave it behind, one entry per parent).
  if (memoState == MemoState::alive && !memo.byParent.empty())
    std::unordered_map<const DOMNode *, std::vector<Last>>().swap(memo.byParent);
  if (memoState == MemoState::alive)
    memo.xpaths.clear();
}

namespace {

// Whether the memo may answer for doc; a memo of another document or state is emptied first.
bool memoOf(const DOMDocument *doc) {
  if (memoState == MemoState::destroyed)
    return false;
  const unsigned long generation = embedGeneration.load(std::memory_order_relaxed);
  // The memo's document had its record when the memo was made, and no record went since.
  const bool known = memo.document == doc && memo.generation == generation;
  int changes = 0;
  if (!(known ? documentChanges(doc, changes) : structureCount(doc, changes))) {
    memo.xpaths.clear();
    return false;
  }
  if (!known || memo.changes != changes) {
    memo.byParent.clear();
    memo.xpaths.clear();
    memo.document = doc;
    memo.changes = changes;
    memo.generation = generation;
  }
  return true;
}

// A walk in document order goes on among the siblings of the element asked and of its
// ancestors: past a bound on the parents remembered, only their lists stay (a model of many
// bodies would otherwise keep a list for every body until the document goes).
constexpr std::size_t rememberedParents = 1024;

std::vector<Last> &lastsUnder(const DOMNode *parent) {
  auto at = memo.byParent.find(parent);
  if (at != memo.byParent.end())
    return at->second;
  if (memo.byParent.size() >= rememberedParents) {
    std::unordered_map<const DOMNode *, std::vector<Last>> kept;
    for (const DOMNode *a = parent; a; a = a->getParentNode()) {
      auto list = memo.byParent.find(a);
      if (list != memo.byParent.end())
        kept.emplace(a, std::move(list->second));
    }
    memo.byParent.swap(kept);
  }
  return memo.byParent[parent];
}

} // namespace

std::vector<RememberedXPath> *rememberedXPaths(const DOMDocument *doc) { return memoOf(doc) ? &memo.xpaths : nullptr; }

namespace {

// Direct-mapped by the element's address; an entry holds for the document and generation of
// the epoch it was made in (a new epoch forgets every entry at once).
struct RecordCache {
    static constexpr std::size_t size = 256;
    const DOMDocument *document = nullptr;
    bool announcesRelease = false;
    unsigned long generation = 0;
    unsigned long epoch = 1;
    struct Entry {
        const DOMElement *element;
        const LocationRecord *record;
        unsigned long epoch;
    } entries[size] = {};
};
thread_local RecordCache recordCache;

} // namespace

const LocationRecord *rememberedLocationOf(const DOMElement *e) {
  const DOMDocument *doc = e->getOwnerDocument();
  const unsigned long generation = embedGeneration.load(std::memory_order_relaxed);
  RecordCache &c = recordCache;
  if (c.document != doc || c.generation != generation) {
    ++c.epoch;
    c.document = doc;
    c.announcesRelease = doc && locationOf(doc);
    c.generation = generation;
  }
  if (!c.announcesRelease)
    return locationOf(e);
  // Elements of one document lie a few hundred bytes apart, in order.
  RecordCache::Entry &at = c.entries[(reinterpret_cast<std::uintptr_t>(e) >> 6) % RecordCache::size];
  if (at.element == e && at.epoch == c.epoch)
    return at.record;
  const LocationRecord *r = locationOf(e);
  // Only a record found: one made later for an element without would not show.
  if (r)
    at = {e, r, c.epoch};
  return r;
}

int xpathPosition(const DOMElement *e) {
  if (!memoOf(e->getOwnerDocument()))
    return count(e, nullptr).pos;
  std::vector<Last> &lasts = lastsUnder(e->getParentNode());
  Last *last = nullptr;
  for (Last &l : lasts)
    if (sameName(l.element, e)) {
      last = &l;
      break;
    }
  if (last && last->element == e)
    return last->position.pos;
  const Position p = count(e, last);
  if (last)
    *last = {e, p, embedXPathCountOf(e)};
  else
    lasts.push_back({e, p, embedXPathCountOf(e)});
  return p.pos;
}

} // namespace Plexary::Detail
