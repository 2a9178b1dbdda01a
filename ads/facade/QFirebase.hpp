// SPDX-License-Identifier: MIT
// The analytics events of the game: the start-up batch, ad clicks and interstitial shows.
#pragma once
#include <string>

class QFirebase {
  public:
    QFirebase() = default;
    static void Init();  // the start-up batch, once per run
    static void BannerClick();
    static void InterClick();
    static void InterShow(std::string _result);  // "true" shown, "false" due but nothing ready
};
