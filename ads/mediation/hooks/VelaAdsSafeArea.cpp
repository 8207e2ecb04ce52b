/*
 * Registers a marker component without behaviour, under its name without namespace.
 */
#include "ads/mediation/hooks/VelaAdsSafeArea.h"

#include "platform/data/Registry.h"

[[maybe_unused]] static auto kVelaAdsSafeArea = ::eng::data::RegisterComponent<VelaAds::VelaAdsSafeArea>("VelaAdsSafeArea");
