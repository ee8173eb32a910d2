// The dialogs layer of libjorvakgui; its classes join this object library as they are written.
namespace JorvakGUI {
}
