// jorvak.registerClass: a Python class becomes a class of the object factory.
%inline %{
void _registerClass(PyObject *cls, const std::string &ns, const std::string &localName) {
  jorvak_binding::registerPythonClass(cls, ns, localName, SWIGTYPE_p_talvix__Atom);
}
%}
