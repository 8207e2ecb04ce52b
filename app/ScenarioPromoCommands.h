#pragma once
// The in-house full-screen ad for the runner's ad-close: a player closes it like a network's ad.

enum class PromoFullScreen { None, Waiting, Closed };

// None when the in-house full-screen ad is neither up nor about to show; Waiting while it is on
// its way or its close button is still locked; Closed after pressing that button.
PromoFullScreen ClosePromoFullScreen();
