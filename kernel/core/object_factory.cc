#include "kernel/core/object_factory.h"
#include "kernel/core/jorvak_error.h"
#include <memory>
#include <new>
#include <stdexcept>

using namespace std;

namespace Jorvak {

AllocateBase::~AllocateBase() = default;
DeallocateBase::~DeallocateBase() = default;

namespace {
// Function-local so that registrations made while other files of the library are
// initialised find it built.
string &errorMsgBuffer() {
  static string errorMsg;
  return errorMsg;
}
}

ObjectFactory &ObjectFactory::instance() {
  static ObjectFactory factory;
  return factory;
}

ObjectFactory::~ObjectFactory() {
  // Registrations still present belong to libraries unloaded without their destructors;
  // only the map itself goes.
}

void ObjectFactory::registerClass_internal(const Plexary::FQN &name, const AllocateBase *alloc,
                                           const DeallocateBase *dealloc) {
  unique_ptr<const AllocateBase> a(alloc);
  unique_ptr<const DeallocateBase> d(dealloc);
  Candidates &candidates = instance().registeredType[name];
  for (auto &c : candidates)
    if (c.first->isEqual(*alloc)) {
      if (candidates.empty())
        instance().registeredType.erase(name);
      throw runtime_error("Internal error: Redundant registration of a class in the XML object factory.");
    }
  candidates.emplace_back(a.get(), d.get());
  a.release();
  d.release();
}

void ObjectFactory::deregisterClass_internal(const Plexary::FQN &name, const AllocateBase *alloc) {
  unique_ptr<const AllocateBase> probe(alloc);
  auto &map = instance().registeredType;
  auto it = map.find(name);
  if (it == map.end())
    return;
  Candidates &candidates = it->second;
  for (auto c = candidates.begin(); c != candidates.end(); ++c)
    if (c->first->isEqual(*probe)) {
      delete c->first;
      delete c->second;
      candidates.erase(c);
      break;
    }
  if (candidates.empty())
    map.erase(it);
}

void ObjectFactory::addErrorMsg(const string &msg) { errorMsgBuffer() += msg + "\n"; }

string ObjectFactory::getAndClearErrorMsg() {
  string ret;
  swap(ret, errorMsgBuffer());
  return ret;
}

string ObjectFactory::fixXMLLocalName(string name) {
  size_t lt = name.find('<');
  if (lt != string::npos)
    name.resize(lt);
  size_t colon = name.rfind(':');
  if (colon != string::npos)
    return name.substr(colon + 1);
  return name;
}

talvix::Atom *ObjectFactory::create(const xercesc::DOMElement *element, const type_info &wantedType,
                                    CastAndInit castAndInit) {
  if (!element)
    throw runtime_error("Internal error: NULL argument specified.");
  Plexary::FQN name = Plexary::wrapElement(element)->getTagName();
  auto &map = instance().registeredType;
  auto it = map.find(name);
  if (it == map.end())
    throw Plexary::DOMEvalException("Internal error: No objects of name {" + name.first + "}" + name.second +
                                      " registred",
                                    element);

  auto *mutableElement = const_cast<xercesc::DOMElement *>(element);
  // The stack of failures is made at the first failure: its location (file, line, XPath of
  // the parent) costs a walk over the ancestors and their siblings, too much for every
  // element of a large model that is read without error.
  unique_ptr<DOMEvalExceptionStack> allErrors;
  auto errors = [&]() -> DOMEvalExceptionStack & {
    if (!allErrors) {
      allErrors = make_unique<DOMEvalExceptionStack>(element->getParentNode());
      allErrors->setElement(element);
    }
    return *allErrors;
  };
  for (auto &[alloc, dealloc] : it->second) {
    talvix::Atom *obj = (*alloc)();
    // A class's name is a demangling, read only where the class failed.
    auto className = [obj] { return obj ? demangledTypeName(typeid(*obj)) : string(); };
    try {
      if (obj && castAndInit(obj, mutableElement))
        return obj;
      errors().add(className(), make_shared<DOMEvalExceptionWrongType>(demangledTypeName(wantedType), element));
    } catch (const DOMEvalExceptionStack &ex) {
      errors().add(className(), make_shared<DOMEvalExceptionStack>(ex));
    } catch (const Plexary::DOMEvalException &ex) {
      errors().add(className(), make_shared<Plexary::DOMEvalException>(ex));
    } catch (const JorvakError &ex) {
      // Located already: its what() put at the element again would name the place twice.
      if (ex.getLocation().getLocationStack().empty())
        errors().add(className(), make_shared<Plexary::DOMEvalException>(ex.what(), element));
      else {
        auto located = make_shared<Plexary::DOMEvalException>(ex.getLocation());
        located->setMessage(ex.getPath().empty() ? ex.getErrorMessage()
                                                 : ex.getErrorMessage() + "\n(At Jorvak element " + ex.getPath() + ")");
        errors().add(className(), located);
      }
    } catch (const bad_alloc &) {
      // Out of memory is no refusal of this element: the run ends saying what it was doing and
      // how much it held (put at the element, it read "std::bad_alloc").
      (*dealloc)(obj);
      throw;
    } catch (const exception &ex) {
      errors().add(className(), make_shared<Plexary::DOMEvalException>(ex.what(), element));
    } catch (...) {
      errors().add(className(), make_shared<Plexary::DOMEvalException>("Unknwon exception", element));
    }
    (*dealloc)(obj);
  }
  throw errors();
}

}
