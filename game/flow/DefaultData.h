#pragma once
// The record written on the first start, kept as a data asset ("type": "DefaultData").
#include "game/flow/GameData.h"
#include "platform/data/Asset.h"

class DefaultData : public eng::Asset {
  VOSTREL_ASSET(DefaultData)

  GameData Default;

  // The default record (a copy: changing it leaves the asset alone).
  GameData Get_Default_Data() const { return Default; }
};
