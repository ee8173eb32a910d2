#ifndef JORVAKGUI_CORE_EMBED_H
#define JORVAKGUI_CORE_EMBED_H

// Turning an element found in the document (itself or an Embed wrapper of the Plexary
// namespace) into an item of the expected kind: the wrapper's parameter file and element
// file are registered with the window, the item is told its element, wrapper, files and
// parameters. Embed<T>::create owns the bare item until it is handed back, so no exception
// leaves it behind. A reference whose value holds '{' is an expression: the editor does not
// resolve it, and a fallback item of the kind holds the wrapper as it is. A referenced file
// that does not exist gives no item; its warning is shown once, after the load (the box is
// never opened while a model is half built).

#include "editor/core/dynamic_system_solver.h"
#include "editor/core/group.h"
#include "editor/core/kinds.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/object_factory.h"
#include "editor/core/solver.h"
#include <memory>
#include <optional>
#include <QFileInfo>
#include <QStringList>

namespace JorvakGUI {

class Project;

template<> struct FallbackOf<Group> { using type = UnknownGroup; };
template<> struct FallbackOf<Contour> { using type = UnknownContour; };
template<> struct FallbackOf<FixedRelativeFrame> { using type = UnknownFixedRelativeFrame; };
template<> struct FallbackOf<NodeFrame> { using type = UnknownNodeFrame; };
template<> struct FallbackOf<Object> { using type = UnknownObject; };
template<> struct FallbackOf<Link> { using type = UnknownLink; };
template<> struct FallbackOf<Constraint> { using type = UnknownConstraint; };
template<> struct FallbackOf<Observer> { using type = UnknownObserver; };
template<> struct FallbackOf<Solver> { using type = UnknownSolver; };

//! The file a reference attribute ("href" or "parameterHref") of a wrapper names, resolved
//! against the directory of the document holding the wrapper; absent for an expression. A
//! file that does not exist is returned too (its warning is queued, see EmbedWarnings).
JORVAKGUI_EXPORT std::optional<QFileInfo> getQFileInfoForEmbed(const xercesc::DOMElement *embed,
                                                              const std::string &attribute,
                                                              const MainWindowInterface::ParameterLevels &levels);

//! The warnings about referenced files that cannot be found, collected while models load and
//! shown in one box once control returns to the event loop.
class JORVAKGUI_EXPORT EmbedWarnings {
  public:
    static void add(const QString &text);
    //! The texts not yet shown (and forgets them).
    static QStringList take();
    //! Shows the pending texts in one modal box (nothing when none are pending or a box is
    //! open already).
    static void show();
};

namespace Detail {
//! The common part of every kind: finds the embedded element and registers the files.
//! Returns false when no item can be made; `fallbackForWrapper` is set for an expression.
struct EmbedParts {
    xercesc::DOMElement *element = nullptr;
    FileItemData *parameterFile = nullptr;
    FileItemData *file = nullptr;
    bool expression = false;
};
JORVAKGUI_EXPORT bool findEmbedParts(xercesc::DOMElement *wrapper, EmbedItemData *parent, EmbedParts &parts);
JORVAKGUI_EXPORT void bindEmbedded(EmbedItemData *item, xercesc::DOMElement *wrapper, const EmbedParts &parts);
}

template<class T>
class Embed {
  public:
    //! The bare item of kind T for the element (not told its element).
    static T *create(xercesc::DOMElement *element) {
      if constexpr (std::is_same_v<T, DynamicSystemSolver> || std::is_same_v<T, Project>) {
        (void)element;
        return new T;
      } else
        return ObjectFactory::getInstance()->create<T>(element);
    }

    //! The item for the element or wrapper found in the document, or null.
    static T *create(xercesc::DOMElement *element, EmbedItemData *parent) {
      if (!isEmbedElement(element)) {
        std::unique_ptr<T> item = bare(element);
        if (item)
          item->setXMLElement(element);
        return item.release();
      }
      Detail::EmbedParts parts;
      if (!Detail::findEmbedParts(element, parent, parts)) {
        if constexpr (std::is_same_v<T, DynamicSystemSolver> || std::is_same_v<T, Project>)
          return nullptr;
        else {
          if (!parts.expression)
            return nullptr;
          auto *fallback = new typename FallbackOf<T>::type;
          fallback->setXMLElement(element);
          return fallback;
        }
      }
      std::unique_ptr<T> item = bare(parts.element);
      if (!item)
        return nullptr;
      Detail::bindEmbedded(item.get(), element, parts);
      return item.release();
    }

  private:
    static std::unique_ptr<T> bare(xercesc::DOMElement *element) {
      try {
        return std::unique_ptr<T>(create(element));
      } catch (const std::bad_alloc &) {
        // Not a kind the factory lacks: the opening as a whole cannot go on.
        throw;
      } catch (const std::exception &) {
        return nullptr;
      }
    }
};

}

#endif
