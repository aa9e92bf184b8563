// Base of the framework's objects: destroy() shuts an object down before deleting it.
#pragma once

class TObject {
 public:
  virtual ~TObject() = default;
  // Releases what the object holds in others (a view leaves its owner, a group destroys its
  // subviews).
  virtual void shutDown() {}
  // Shuts o down and deletes it; a null pointer is ignored.
  static void destroy(TObject* o) {
    if (o != nullptr) {
      o->shutDown();
      delete o;
    }
  }
};
