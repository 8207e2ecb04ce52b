#pragma once
// Creates the persistent objects before the first scene loads: one copy of the resource
// template "Quillane". Registered as an engine start-up hook.
class Resources_Loader {
 public:
  static constexpr const char* kTemplateName = "Quillane";

  // Loads the "Quillane" template and creates one copy of it (logged when it cannot).
  static void Execute();
};
