#pragma once
// Marker: an object carrying an IAUTO_DROP component is addressed even while something is held,
// and never becomes the pickup's current body. AutoDrop is never called.
class IAUTO_DROP {
 public:
  virtual ~IAUTO_DROP() = default;
  virtual void AutoDrop() = 0;
};
