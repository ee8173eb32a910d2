#include "xmlhelper/content_model_refusal.h"
#include <algorithm>
#include <cctype>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>

namespace Plexary {

namespace {

// One place of a sequence: the names it takes, whether it may be left out, and whether it
// may stand more than once.
struct Slot {
    std::vector<std::string> names;
    bool optional = false;
    bool repeats = false;
    bool takes(const std::string &name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
};

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':'; }

// The element names in a piece of a printed model ("(a|b)*", "{uri}c?"), without namespaces.
std::vector<std::string> namesIn(const std::string &piece) {
  std::vector<std::string> names;
  std::string name;
  bool inUri = false;
  for (char c : piece + " ") {
    if (c == '{')
      inUri = true;
    else if (c == '}')
      inUri = false;
    else if (!inUri && isNameChar(c))
      name += c;
    else if (!name.empty()) {
      const std::size_t colon = name.rfind(':');
      names.push_back(colon == std::string::npos ? name : name.substr(colon + 1));
      name.clear();
    }
  }
  return names;
}

// The places of a printed sequence model "(p1,p2,...)"; empty where it is no sequence.
std::vector<Slot> slotsOf(const std::string &model) {
  std::string body = model;
  while (!body.empty() && (body.back() == '?' || body.back() == '*' || body.back() == '+'))
    body.pop_back();
  if (body.size() < 2 || body.front() != '(' || body.back() != ')')
    return {};
  body = body.substr(1, body.size() - 2);
  std::vector<std::string> pieces(1);
  int depth = 0;
  for (char c : body) {
    if (c == '(' || c == '{')
      ++depth;
    else if (c == ')' || c == '}')
      --depth;
    if (depth == 0 && c == '|')
      return {}; // a choice at the top: no order to tell
    if (depth == 0 && c == ',')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  std::vector<Slot> slots;
  for (const std::string &p : pieces) {
    Slot s;
    s.names = namesIn(p);
    if (s.names.empty())
      return {};
    const char last = p.empty() ? ' ' : p.back();
    const bool choice = p.find('|') != std::string::npos || p.find(',') != std::string::npos;
    s.optional = last == '?' || last == '*' || choice;
    s.repeats = last == '*' || last == '+' || choice;
    slots.push_back(std::move(s));
  }
  return slots;
}

// The first place at or after `from` that takes name, else the first anywhere; -1 for none.
int slotOf(const std::vector<Slot> &slots, const std::string &name, int from) {
  for (int i = std::max(from, 0); i < static_cast<int>(slots.size()); ++i)
    if (slots[i].takes(name))
      return i;
  for (int i = 0; i < static_cast<int>(slots.size()); ++i)
    if (slots[i].takes(name))
      return i;
  return -1;
}

std::string quoted(const std::string &s) { return "'" + s + "'"; }

// What may stand after place `after`: the names up to and with the first required place.
std::string expectedAfter(const std::vector<Slot> &slots, int after) {
  std::vector<std::string> names;
  bool required = false;
  for (int i = after + 1; i < static_cast<int>(slots.size()) && !required; ++i) {
    names.insert(names.end(), slots[i].names.begin(), slots[i].names.end());
    required = !slots[i].optional;
  }
  if (names.empty())
    return "nothing more";
  constexpr std::size_t shown = 8;
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < shown; ++i)
    list += (i ? ", " : "") + names[i];
  if (names.size() > shown)
    list += ", …";
  return (names.size() == 1 ? names[0] : "one of " + list) + (required ? "" : " or nothing more");
}

}

std::string explainContentModelRefusal(const std::string &message, const std::string &parent,
                                       const std::vector<std::string> &children) {
  static const std::string start = "element '", middle = "' is not allowed for content model '";
  if (message.compare(0, start.size(), start) != 0)
    return {};
  const std::size_t nameEnd = message.find('\'', start.size());
  if (nameEnd == std::string::npos || message.compare(nameEnd, middle.size(), middle) != 0 || message.back() != '\'')
    return {};
  const std::string refused = message.substr(start.size(), nameEnd - start.size());
  const std::size_t modelStart = nameEnd + middle.size();
  const std::vector<Slot> slots = slotsOf(message.substr(modelStart, message.size() - 1 - modelStart));
  if (slots.empty())
    return {};
  const std::string head = "element " + quoted(refused);
  // Walks the children as the model takes them, up to the refused one's first place that
  // the model cannot take.
  int current = -1;
  std::string before; // the child before the one looked at
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::string &child = children[i];
    const int slot = slotOf(slots, child, current);
    if (child == refused) {
      if (slot < 0)
        return head + " is not allowed in " + quoted(parent) +
               (before.empty() ? " at its start" : " after " + quoted(before)) + ": expected there is " +
               expectedAfter(slots, current) + ".";
      if (slot < current) {
        // It goes before the first child already placed in a later place.
        for (std::size_t j = 0; j < i; ++j)
          if (slotOf(slots, children[j], 0) > slot)
            return head + " is out of order in " + quoted(parent) + ": it goes before " + quoted(children[j]) + ".";
      }
      if (slot == current && !slots[slot].repeats)
        return head + " may appear only once in " + quoted(parent) + ".";
      for (int k = current + 1; k < slot; ++k)
        if (!slots[k].optional)
          return head + " is not allowed here in " + quoted(parent) + ": " + quoted(slots[k].names[0]) +
                 " is expected before it.";
    }
    if (slot >= 0)
      current = std::max(current, slot);
    before = child;
  }
  return {};
}

std::string explainContentModelRefusal(const std::string &message, const xercesc::DOMElement *parent) {
  if (!parent)
    return {};
  auto nameOf = [](const xercesc::DOMElement *e) {
    char *name = xercesc::XMLString::transcode(e->getLocalName() ? e->getLocalName() : e->getNodeName());
    std::string s = name;
    xercesc::XMLString::release(&name);
    return s;
  };
  std::vector<std::string> children;
  for (const xercesc::DOMElement *c = parent->getFirstElementChild(); c; c = c->getNextElementSibling())
    children.push_back(nameOf(c));
  return explainContentModelRefusal(message, nameOf(parent), children);
}

}
