#pragma once
// Pick and drop steps of a carryable or placing interactable.
class IActions {
 public:
  virtual ~IActions() = default;
  // True: once picked, the object is carried by physics; false: it stays a child of the camera
  // and animates itself. Set once when the component starts.
  virtual bool CanReposObject() const = 0;
  virtual void SetCanReposObject(bool v) = 0;
  // The pick step of the interactable.
  virtual void PICK() = 0;
  // The drop (or place) step of the interactable.
  virtual void DROP() = 0;
};
